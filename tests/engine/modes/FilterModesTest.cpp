/*
 * Measures the Acid, Bandpass and Vowel filters by probing their gain at chosen frequencies, then
 * checks stability, restart and repeatability. A test wraps either a whole engine or a single
 * family in a BlockFn, and shared helpers push the signal through it block by block. Filter state
 * lives on between calls of the same BlockFn, so independent readings need a new object or another
 * prepare. Levels expected from the engine include an output trim on top of the filter's own gain.
 */
#include "ModeRender.h"

using namespace moderender;

namespace
{
    // Linear factors, not decibels: 0.42 is about -7.5 dB and 1.02 about +0.2 dB.
    constexpr float kLowpassTrim = 0.42f, kBandpassTrim = 1.02f;

    // The engine, prepared for the given channel count, with the given mode.
    BlockFn engineRun (std::shared_ptr<BlendProcessor> engine, BlendMode mode, const BlendParams& p)
    {
        // The lambda holds its own shared_ptr, which keeps the engine alive after freshEngine has
        // returned. Mode and parameters are copied, so later changes by the caller have no effect.
        return [engine, mode, p] (juce::AudioBuffer<float>& block, int)
        {
            // One buffer fills all four buffer arguments, so the mode runs in place.
            engine->processRealtime (mode, block, block, block, block, kRate, p);
        };
    }

    BlockFn freshEngine (BlendMode mode, const BlendParams& p, int channels)
    {
        auto engine = std::make_shared<BlendProcessor>();
        engine->prepare (channels, kBlock, kRate, p);
        return engineRun (engine, mode, p);
    }

    template <typename Family, typename Params>
    BlockFn familyRun (Family& family, const Params& p, double rate = kRate)
    {
        // The family is captured by reference, unlike the engine above: it must outlive the
        // BlockFn, and its state carries on from call to call. The parameters and the rate are
        // copies.
        return [&family, p, rate] (juce::AudioBuffer<float>& block, int n) { family.run (block, block, n, rate, p); };
    }

    float gainDb (double hz, const BlockFn& process, int channels = 2, int channel = 0)
    {
        return signals::toDb (gainAt (hz, channels, process, channel));
    }

    // At very low rates the frequency floors would pass half the rate and the filters would turn
    // unstable, unless every frequency stays below 0.45 x the rate.
    template <typename Family, typename Params>
    void expectStableAtAnyRate (const Params& p)
    {
        // The family is built anew for each rate, so an unstable run at one rate cannot spoil the
        // next.
        for (const double rate : { kRate, 100.0, 30.0 })
        {
            Family family;
            family.prepare (2, rate, kBlock);
            const auto run = familyRun (family, p, rate);
            // The non-finite input comes first on purpose: the noise render below then uses the
            // same family and would show a NaN left behind in its filter state.
            expectFiniteWithNonFiniteInput (run);
            // The limit of 50 is loose because it is there to catch runaway growth, not to check
            // the level.
            EXPECT_LT (signals::peak (renderInBlocks (signals::noise (2, 20 * kBlock, 1.0f), run)), 50.0f) << rate;
        }
    }

    template <typename Family, typename Params>
    void expectFamilyRestartsFromSilence (const Params& p)
    {
        Family family;
        family.prepare (2, kRate, kBlock);
        // The shared helper does not know the family's type, so it receives markStale as a
        // callback next to the run function.
        expectStaleRestartsFromSilence (familyRun (family, p), [&] { family.markStale(); });
    }

    // Resonance, drive and tracking would each alter the measured slope or level, so all three are
    // 0 and only the cutoff is left to choose.
    BlendParams plainLowpass (float cutoff)
    {
        BlendParams p;
        rig::neutralChain (p);
        p.acid.acdCutoff = cutoff;
        p.acid.acdReso = 0;
        p.acid.acdDrive = 0;
        p.acid.acdTrack = 0;
        return p;
    }
}

TEST (Lowpass, RollsOffAbout24DbPerOctaveAboveCutoff)
{
    // Far enough below Nyquist that the bilinear zero there does not steepen the slope.
    const auto p = plainLowpass (250);
    // Each call of run builds and prepares a new engine, so no filter tail from one probe reaches
    // the next.
    const auto run = [&] { return freshEngine (BlendMode::Acid, p, 2); };

    EXPECT_NEAR (gainDb (60, run()), signals::toDb (kLowpassTrim), 1.0f) << "pass band at unity before the trim";
    // The probes lie two, three and four octaves above the 250 Hz cutoff, where the slope is close
    // to its final value. Four poles at 6 dB each give 24 dB per octave, a factor of about 16.
    const float at1k = gainDb (1000, run()), at2k = gainDb (2000, run()), at4k = gainDb (4000, run());
    EXPECT_NEAR (at1k - at2k, 24.0f, 2.0f);
    EXPECT_NEAR (at2k - at4k, 24.0f, 2.0f);
}

TEST (Lowpass, StaysFiniteAndBoundedAtFullResonanceWithHotInput)
{
    AcidFamily acid;
    acid.prepare (2, kRate, kBlock);
    AcidParams p;
    p.acdReso = 100;
    p.acdDrive = 100;
    p.acdTrack = 100;
    p.acdCutoff = 12000;
    p.acdDecay = 10; // the drive noise follows the envelope down quickly once the input stops

    // 10 to the power 0.6 is about 3.98, so the input peaks at almost four times full scale.
    const float plus12Dbfs = std::pow (10.0f, 12.0f / 20.0f);
    auto in = signals::noise (2, (int) kRate, plus12Dbfs, 11);
    in.applyGain ((int) kRate / 2, (int) kRate / 2, 0.0f); // then silence: the resonance must die away
    const auto out = renderInBlocks (in, familyRun (acid, p));

    EXPECT_TRUE (signals::allFinite (out));
    EXPECT_LE (signals::peak (out), 1.0f);
    // The last 4800 samples are the final 100 ms of a half second of silence. Staying below 0.001
    // there rules out both self-oscillation and lingering drive noise.
    EXPECT_LT (out.getMagnitude ((int) kRate - 4800, 4800), 1.0e-3f);
}

TEST (Lowpass, TrackRaisesTheCutoffOnAttacksOnly)
{
    // A loud 4 kHz tone against a 400 Hz cutoff: with Track its attack opens the filter, which then
    // closes again as the tone holds.
    const auto levels = [] (float track)
    {
        AcidFamily acid;
        acid.prepare (1, kRate, kBlock);
        AcidParams p;
        p.acdCutoff = 400;
        p.acdReso = 0;
        p.acdDrive = 0;
        p.acdTrack = track;
        // A quarter second of silence comes first so that the envelope is at rest and the tone's
        // start counts as an attack.
        const int onset = (int) kRate / 4, length = (int) kRate;
        auto in = signals::silence (1, onset + length);
        in.copyFrom (0, onset, signals::sine (1, length, 4000, kRate, 0.5f), 0, 0, length);
        const auto out = renderInBlocks (in, familyRun (acid, p));
        // Compares the first 10 ms of the tone with its last 10 ms; 480 samples hold 40 whole
        // cycles at 4 kHz.
        return std::make_pair (signals::rms (out.getReadPointer (0, onset), 480),
                               signals::rms (out.getReadPointer (0, onset + length - 480), 480));
    };
    const auto [attackStill, endStill] = levels (0);
    const auto [attackTracked, endTracked] = levels (100);
    // 4 kHz lies about 3.3 octaves above the cutoff, so a still filter settles near 80 dB down.
    // That leaves plenty of room for a tenfold rise when the cutoff moves up.
    EXPECT_GT (attackTracked, 10.0f * attackStill);
    EXPECT_LT (endTracked, 0.25f * attackTracked);
}

TEST (Lowpass, StaleModeRestartsFromSilence)
{
    expectFamilyRestartsFromSilence<AcidFamily> (AcidParams {});
}

TEST (Lowpass, RenderRepeatsAfterNewPrepare)
{
    BlendParams p;
    rig::neutralChain (p);
    p.acid.acdDrive = 100; // draws noise
    // Because of that noise, a repeat needs prepare to restart the random sequence as well as
    // clear the filters.
    expectRepeatsAfterPrepare (BlendMode::Acid, p);
}

TEST (Bandpass, AtRatesZeroShowsItsThreeFixedPeaks)
{
    BlendParams p;
    rig::neutralChain (p);
    p.bandpass.bpfRate1 = p.bandpass.bpfRate2 = p.bandpass.bpfRate3 = 0;
    p.bandpass.bpfDrive = 0;
    p.bandpass.bpfStereo = 0;

    // Start phases 0.075, 0.25, 0.575 on the triangle sweep from 100 Hz to 8 kHz.
    const double peaks[] = { 100.0 * std::pow (80.0, 0.15), 100.0 * std::pow (80.0, 0.5), 100.0 * std::pow (80.0, 0.85) };
    // A geometric mean is the midpoint on a logarithmic axis: about 415 Hz between the first two
    // peaks and 1926 Hz between the last two. The outer probes sit an octave beyond the end peaks.
    const double valleys[] = { peaks[0] / 2, std::sqrt (peaks[0] * peaks[1]), std::sqrt (peaks[1] * peaks[2]), peaks[2] * 2 };
    const auto run = [&] { return freshEngine (BlendMode::Bandpass, p, 2); };

    for (double hz : peaks)
        EXPECT_NEAR (gainDb (hz, run()), signals::toDb (2.0f * kBandpassTrim), 1.0f) << hz << " Hz";
    for (double hz : valleys)
        EXPECT_LT (gainDb (hz, run()), signals::toDb (2.0f * kBandpassTrim) - 8.0f) << hz << " Hz";
}

TEST (Bandpass, StereoPansEachBandToItsOwnSide)
{
    struct Case { float stereo; int channels; double hz; float leftOverRightDb; };
    // At rates 0 the pans hold their start phases: band 1 left, band 2 centre, band 3 right.
    const double band1 = 100.0 * std::pow (80.0, 0.15), band2 = 100.0 * std::pow (80.0, 0.5), band3 = 100.0 * std::pow (80.0, 0.85);
    // Bands 1 and 3 mirror each other, hence the change of sign. 19.5 dB is a ratio of about 9.4
    // to 1, so even at full Stereo the far side still gets a little of the band.
    for (const Case c : { Case { 100, 2, band1, 19.5f }, Case { 100, 2, band2, 0.0f }, Case { 100, 2, band3, -19.5f },
                          Case { 0, 2, band1, 0.0f }, Case { 0, 2, band3, 0.0f } })
    {
        BandpassParams p;
        p.bpfRate1 = p.bpfRate2 = p.bpfRate3 = 0;
        p.bpfDrive = 0;
        p.bpfStereo = c.stereo;
        BandpassFamily bandpass;
        bandpass.prepare (2, kRate, kBlock);
        const float left = gainDb (c.hz, familyRun (bandpass, p), 2, 0);
        // A gain reading returns one channel only, so the right side needs a second run. Preparing
        // again starts it from the same state as the left one.
        bandpass.prepare (2, kRate, kBlock);
        const float right = gainDb (c.hz, familyRun (bandpass, p), 2, 1);
        EXPECT_NEAR (left - right, c.leftOverRightDb, 1.5f) << c.stereo << " % at " << c.hz << " Hz";
    }

    BandpassParams p;
    p.bpfRate1 = p.bpfRate2 = p.bpfRate3 = 0;
    p.bpfDrive = 0;
    p.bpfStereo = 100;
    BandpassFamily mono;
    mono.prepare (1, kRate, kBlock);
    // With Stereo at 100 a panned band would lose level. The family runs without the engine's
    // trim, so the expected peak is plain 2, about 6 dB.
    EXPECT_NEAR (gainDb (band1, familyRun (mono, p), 1), signals::toDb (2.0f), 1.0f) << "one channel is never panned";
}

TEST (Bandpass, SweepMovesThePeak)
{
    BandpassParams p;
    p.bpfRate1 = p.bpfRate2 = p.bpfRate3 = 10;
    p.bpfStereo = 0;
    p.bpfDrive = 0;
    BandpassFamily moving, still;
    moving.prepare (1, kRate, kBlock);
    still.prepare (1, kRate, kBlock);
    // The rates are the only difference between the two runs, so any differing sample comes from
    // the sweep.
    auto stillParams = p;
    stillParams.bpfRate1 = stillParams.bpfRate2 = stillParams.bpfRate3 = 0;
    const auto in = signals::noise (1, (int) kRate / 2, kMinus30Dbfs);
    EXPECT_FALSE (signals::sameSamples (renderInBlocks (in, familyRun (moving, p)), renderInBlocks (in, familyRun (still, stillParams))));
}

TEST (Bandpass, StaleModeRestartsFromSilence)
{
    expectFamilyRestartsFromSilence<BandpassFamily> (BandpassParams {});
}

TEST (Bandpass, RenderRepeatsAfterNewPrepare)
{
    expectRepeatsAfterPrepare (BlendMode::Bandpass);
}

TEST (Vowel, ShowsTheTablesFormants)
{
    struct Case { float aeiou, throat; std::array<float, 3> hz, gain; };
    // The rows at 0, 25, 50, 75 and 100 give the five vowels. Throat 100 multiplies each frequency
    // by 1.5 (730 becomes 1095) and -100 brings it down to about two thirds. Between vowels,
    // frequencies blend geometrically, sqrt (730 x 530) = 622, while gains blend linearly, (0.5 +
    // 0.45) / 2 = 0.475.
    const Case cases[] = {
        { 0, 0, { 730, 1090, 2440 }, { 1.0f, 0.5f, 0.25f } },
        { 25, 0, { 530, 1840, 2480 }, { 1.0f, 0.45f, 0.3f } },
        { 50, 0, { 270, 2290, 3010 }, { 1.0f, 0.55f, 0.35f } },
        { 75, 0, { 570, 840, 2410 }, { 1.0f, 0.55f, 0.16f } },
        { 100, 0, { 300, 870, 2240 }, { 1.0f, 0.35f, 0.12f } },
        { 0, 100, { 1095, 1635, 3660 }, { 1.0f, 0.5f, 0.25f } },
        { 0, -100, { 486.9f, 727.6f, 1628.8f }, { 1.0f, 0.5f, 0.25f } },
        { 12.5f, 0, { 622.0f, 1416.2f, 2459.9f }, { 1.0f, 0.475f, 0.275f } }, // halfway between A and E
    };
    // The expected peak grows with the square root of Q. Here scale is about 4.15, so a formant of
    // gain 0.5 should read about 2.07, or 6.3 dB.
    const float q = 30.0f, scale = 2.2f * std::sqrt (q / 8.45f);

    for (const auto& c : cases)
    {
        VowelParams p;
        p.vowAEIOU = c.aeiou;
        p.vowThroat = c.throat;
        p.vowPeak = 100;
        p.vowAir = 0;
        p.vowDrive = 0;
        for (size_t k = 0; k < 3; ++k)
        {
            const auto gainOf = [&] (double hz)
            {
                VowelFamily vowel;
                vowel.prepare (1, kRate, kBlock);
                return gainDb (hz, familyRun (vowel, p), 1);
            };
            const float peak = gainOf (c.hz[k]);
            EXPECT_NEAR (peak, signals::toDb (scale * c.gain[k]), 1.5f) << c.aeiou << " % formant " << k + 1;
            // At Q 30 a band is about a thirtieth of its centre wide, 24 Hz at 730 Hz. A probe 12
            // % away is therefore far down the skirt, and a misplaced or too broad formant fails.
            EXPECT_LT (gainOf (c.hz[k] * 1.12f), peak - 6.0f) << c.aeiou << " % above formant " << k + 1;
            EXPECT_LT (gainOf (c.hz[k] / 1.12f), peak - 6.0f) << c.aeiou << " % below formant " << k + 1;
        }
    }
}

TEST (Vowel, AirAddsTheContentAbove3500Hz)
{
    for (const float air : { 0.0f, 100.0f })
    {
        VowelParams p;
        p.vowAir = air;
        p.vowDrive = 0;
        VowelFamily vowel;
        vowel.prepare (1, kRate, kBlock);
        // 14 kHz is two octaves above the 3500 Hz edge and far above the formants, so what passes
        // there comes almost entirely from Air.
        const float gain = gainAt (14000, 1, familyRun (vowel, p));
        if (air > 0)
            EXPECT_GT (gain, 0.7f);
        else
            EXPECT_LT (gain, 0.05f);
    }
}

TEST (Vowel, StaleModeRestartsFromSilence)
{
    expectFamilyRestartsFromSilence<VowelFamily> (VowelParams {});
}

TEST (Vowel, RenderRepeatsAfterNewPrepare)
{
    expectRepeatsAfterPrepare (BlendMode::Vowel);
}

TEST (Lowpass, StaysFiniteOnNonFiniteInputAndTinyRates)
{
    expectStableAtAnyRate<AcidFamily> (AcidParams {});
}

TEST (Bandpass, StaysFiniteOnNonFiniteInputAndTinyRates)
{
    expectStableAtAnyRate<BandpassFamily> (BandpassParams {});

    // At 150 Hz the 100 Hz sweep floor lies above half the rate: the bands then sit just below
    // 0.45 x the rate and still pass sound, rather than folding over to a closed filter.
    const double rate = 150.0;
    BandpassFamily bandpass;
    bandpass.prepare (1, rate, kBlock);
    BandpassParams p;
    p.bpfDrive = 0;
    const auto out = renderInBlocks (signals::noise (1, 4 * kBlock, 0.5f), familyRun (bandpass, p, rate));
    // A closed filter would also be finite and bounded, so this lower limit is what proves that
    // sound still passes.
    EXPECT_GT (signals::rms (out.getReadPointer (0), out.getNumSamples()), 0.1f);
}

TEST (Vowel, StaysFiniteOnNonFiniteInputAndTinyRates)
{
    VowelParams throatUp;
    // Raising the throat pushes the formants further past the limit: 730 x 1.5 = 1095 Hz has to be
    // held below 45 Hz when the rate is 100.
    throatUp.vowThroat = 100;
    expectStableAtAnyRate<VowelFamily> (throatUp);
}
