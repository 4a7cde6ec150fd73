/*
 * Tests the frame-based gate, phase swap and vocoder banks, and the band-based distorted vocoder,
 * first alone and then inside the engine. The factory helpers wrap a prepared bank in a MonoBank,
 * whose two closures run it or change its order, so the same checks can loop over banks with
 * different interfaces. Expected outputs rest on the delay: a frame bank answers one frame late,
 * or at a longer latency it is asked to hold, so results are compared with the input shifted by
 * that amount or measured at the tail, after the start has passed. The engine tests cover changes
 * of resolution while audio is running.
 */
#include <gtest/gtest.h>

#include "engine/BlendProcessor.h"
#include "EngineRig.h"

#include <functional>
#include <memory>

namespace
{
    constexpr double kRate = 48000.0;

    std::vector<float> samplesOf (const juce::AudioBuffer<float>& b)
    {
        return { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() };
    }

    // Takes x by value and adds into that copy. y must be at least as long as x.
    std::vector<float> sum (std::vector<float> x, const std::vector<float>& y)
    {
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += y[i];
        return x;
    }

    // Frame length in samples, a power of two: resolution 7 gives 128 and 12 gives 4096.
    // Resolutions outside the supported orders are clamped, so the lowest ones share a frame
    // length.
    int frameOf (int resolution) { return 1 << std::clamp (resolution, FftBank::kMinOrder, FftBank::kMaxOrder); }

    // One prepared bank driven as a mono signal path; `reorder` is the engine's audio-thread re-preparation.
    struct MonoBank
    {
        // Both closures hold the same shared bank, so copying a MonoBank does not copy its state,
        // and a reorder shows up in the next run.
        std::function<void (int)> reorder;
        std::function<void (const float*, const float*, float*, int)> run;

        // In place in blocks, as the engine calls it.
        std::vector<float> render (std::vector<float> x, int blockSize = 64) const
        {
            // Although render is const, it moves the bank's state forward: a second call continues
            // the stream where the first ended. Tests that need a clean start build a new bank.
            for (int start = 0; start < (int) x.size(); start += blockSize)
            {
                float* block = x.data() + start;
                run (block, block, block, std::min (blockSize, (int) x.size() - start));
            }
            return x;
        }
    };

    const FftBank& sharedFfts()
    {
        // Built on the first call and kept until the program ends, so the transforms are created
        // once and outlive the banks that the tests make.
        static const FftBank ffts = [] { FftBank f; f.createMissing(); return f; }();
        return ffts;
    }

    // latency: the output lag the bank is asked to hold (0: its own frame).
    template <typename Bank, typename Params>
    MonoBank stftBank (Params params, int resolution, double rate = kRate, int channels = 1, int latency = 0)
    {
        // The closures capture this pointer by value, which keeps the bank alive after the
        // function returns. Space is reserved before the first preparation, and a later reorder
        // repeats only the preparation, with the same channels, rate and latency.
        auto bank = std::make_shared<Bank>();
        bank->reserve (channels, rate);
        bank->prepareIfNeeded (resolution, channels, rate, sharedFfts(), latency);
        return { [=] (int r) { bank->prepareIfNeeded (r, channels, rate, sharedFfts(), latency); },
                 [=] (const float* a, const float* b, float* out, int n) { bank->run (0, a, b, out, n, params); } };
    }

    MonoBank gate (SpectralGateParams p, int resolution, double rate = kRate, int latency = 0)
    {
        return stftBank<SpectralGateBank> (p, resolution, rate, 1, latency);
    }
    MonoBank swap (PhaseSwapParams p, int resolution, double rate = kRate, int latency = 0)
    {
        return stftBank<PhaseSwapBank> (p, resolution, rate, 1, latency);
    }

    int peakIndex (const std::vector<float>& x)
    {
        // Compares magnitudes, so a negative peak counts too; on a tie the first one wins.
        return (int) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
    }

    // Energy of everything but sample `at`.
    double energyBesides (const std::vector<float>& x, int at)
    {
        double rest = 0;
        for (size_t i = 0; i < x.size(); ++i)
            rest += i == (size_t) at ? 0.0 : (double) x[i] * x[i];
        return rest;
    }

    MonoBank fftVocoder (VocoderParams p, int resolution, double rate = kRate)
    {
        auto bank = std::make_shared<VocoderFFTBank>();
        bank->reserve (1, rate);
        // This bank takes its parameters when it is prepared and not when it runs, so the reorder
        // closure has to pass them again.
        bank->prepareIfNeeded (resolution, 1, rate, p, sharedFfts());
        return { [=] (int r) { bank->prepareIfNeeded (r, 1, rate, p, sharedFfts()); },
                 [=] (const float* a, const float* b, float* out, int n) { bank->run (0, a, b, out, n); } };
    }

    MonoBank distortedVocoder (VocoderParams p, int resolution, double rate = kRate)
    {
        auto bank = std::make_shared<DistortedVocoderBank>();
        bank->prepare (1, rate, 512);
        bank->prepareIfNeeded (resolution, 1, rate, p);
        // Here the parameters go into both the preparation and the run, unlike the two other
        // factories, which pass them to one or the other.
        return { [=] (int r) { bank->prepareIfNeeded (r, 1, rate, p); },
                 [=] (const float* a, const float* b, float* out, int n) { bank->run (0, a, b, out, n, p); } };
    }

    // Neutral settings: threshold 0 lets the whole spectrum through and amount 0 leaves the phases
    // alone, so what remains is the delay and the window overlap.
    SpectralGateParams openGate() { SpectralGateParams p; p.sgThreshold = 0; return p; }
    PhaseSwapParams noSwap() { PhaseSwapParams p; p.psAmount = 0; return p; }

    // Correlation of out against the input delayed by `delay`, over the last `length` samples.
    float correlation (const std::vector<float>& in, const std::vector<float>& out, int delay, int length)
    {
        // Normalised to the range -1 to 1, so level does not matter. The window must start at or
        // after `delay`, or the input index would go negative: 16000 samples with a window of 4000
        // start at 12000, well past a delay of 1040.
        double xy = 0, xx = 0, yy = 0;
        for (int i = (int) out.size() - length; i < (int) out.size(); ++i)
        {
            const double x = in[(size_t) (i - delay)], y = out[(size_t) i];
            xy += x * y; xx += x * x; yy += y * y;
        }
        // The floor keeps silence from dividing 0 by 0; it then gives a correlation of 0.
        return (float) (xy / std::sqrt (std::max (xx * yy, 1e-30)));
    }

    // The signal must hold at least `length` samples.
    float tailRms (const std::vector<float>& x, int length) { return signals::rms (x.data() + x.size() - (size_t) length, length); }

    BlendParams neutralParams (int resolution)
    {
        BlendParams p;
        rig::neutralChain (p);
        // Sets the resolution in each of the three parameter groups, so one set of parameters
        // serves whichever spectral mode is run.
        p.vocoder.resolution = p.spectralGate.resolution = p.phaseSwap.resolution = resolution;
        return p;
    }

    // Feeds part of `audio` through the engine in place, chunk by chunk, as the processor does.
    void renderEngine (BlendProcessor& engine, BlendMode mode, juce::AudioBuffer<float>& audio, int start, int length,
                       int chunk, double rate, const BlendParams& p)
    {
        // This buffer refers to the caller's samples without owning them, so rendering it writes
        // straight into `audio` from `start` onwards.
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        rig::renderInPlace (engine, mode, part, p, rate, chunk);
    }

    struct ModeCase { BlendMode mode; const char* name; };
    const ModeCase kSpectralModes[] = { { BlendMode::VocoderFFT, "Vocoder" }, { BlendMode::VocoderDistorted, "Distorted Vocoder" },
                                        { BlendMode::SpectralGate, "Spectral Gate" }, { BlendMode::PhaseSwap, "Phase Swap" } };
}

TEST (SpectralGate, OpenGateAndZeroSwapPassAnImpulseExactlyOneFrameLate)
{
    const BlendProcessor engine;
    const int at = 300;
    for (int resolution = 0; resolution <= 12; ++resolution)
    {
        const int frame = frameOf (resolution);
        EXPECT_EQ (engine.getRealtimeLatencySamples (BlendMode::SpectralGate, resolution), frame);
        EXPECT_EQ (engine.getRealtimeLatencySamples (BlendMode::PhaseSwap, resolution), frame);

        // Leaves 500 samples after the expected output: at resolution 12 the impulse should appear
        // at 300 + 4096 = 4396 of 4896 samples.
        const auto input = samplesOf (signals::impulse (1, at + frame + 500, 1.0f, at));
        for (const auto& bank : { gate (openGate(), resolution), swap (noSwap(), resolution) })
        {
            const auto out = bank.render (input);
            const auto peakAt = peakIndex (out);
            ASSERT_EQ (peakAt, at + frame) << "resolution " << resolution;
            // The window overlap sums to about 1 (0.874 for the shortest frame).
            EXPECT_NEAR (out[(size_t) peakAt], 0.95f, 0.08f) << resolution;
            // Besides the delay, nothing may be smeared around the impulse: a single stray sample
            // of 1e-4 already uses up the whole allowance.
            EXPECT_LT (energyBesides (out, peakAt), 1e-8) << resolution;
        }
    }
}

// A Dial modulator may move the order while the host was told the latency of the largest frame it
// can reach: every smaller frame holds its output back to that latency.
TEST (SpectralGate, HeldOutputPassesAnImpulseAtTheAskedLatencyAtEveryOrder)
{
    // 4096 is the frame at order 12. At order 3 the frame is 8 samples, so the bank must hold its
    // output back by another 4088.
    const int at = 300, latency = 4096;
    for (int resolution = 3; resolution <= 12; ++resolution)
    {
        const auto input = samplesOf (signals::impulse (1, at + latency + 500, 1.0f, at));
        for (const auto& bank : { gate (openGate(), resolution, kRate, latency), swap (noSwap(), resolution, kRate, latency) })
        {
            const auto out = bank.render (input);
            ASSERT_EQ (peakIndex (out), at + latency) << "resolution " << resolution;
            EXPECT_NEAR (out[(size_t) (at + latency)], 0.95f, 0.08f) << resolution;
            EXPECT_LT (energyBesides (out, at + latency), 1e-8) << resolution;
        }
    }
}

// The order moving under a held latency: impulses sent between the changes all come out at that
// latency, and a steady tone never swells where frames of two sizes meet.
TEST (VocoderAndSpectralEngine, OrderMovingUnderAHeldLatencyKeepsImpulsesInPlaceAndTheLevelSteady)
{
    constexpr int latency = 4096, span = 6000, spans = 8;
    const int orders[spans] = { 7, 12, 7, 3, 12, 9, 12, 5 };
    const auto paramsAt = [&] (int64_t sample) {
        // The order changes every 6000 samples. The clamp lets the last order cover the extra 4096
        // samples at the end, which are there so that the last impulse can come out.
        auto p = neutralParams (orders[(size_t) std::min<int64_t> (sample / span, spans - 1)]);
        p.spectralGate.sgThreshold = 0.0f;
        p.phaseSwap.psAmount = 0.0f;
        p.reportedLatency = latency;
        return p;
    };
    for (const auto mode : { BlendMode::SpectralGate, BlendMode::PhaseSwap })
    {
        auto impulses = signals::silence (1, span * spans + latency);
        // Each impulse sits in the middle of its span but leaves 4096 samples later, in the next
        // one: the impulse at 9000 enters under order 12 and is due at 13096, when the order is
        // already 7.
        for (int s = 0; s < spans; ++s)
            impulses.setSample (0, s * span + 3000, 0.1f);
        auto tone = signals::sine (1, span * spans + latency, 440.0, kRate, 0.25f);

        for (auto* audio : { &impulses, &tone })
        {
            rig::Settings settings;
            settings.channels = 1;
            // A new engine for each signal, so the impulses leave nothing behind in the tone.
            rig::EngineRig r (settings);
            r.prepare (paramsAt (0));
            r.process (mode, paramsAt (0), *audio, [&] (BlendParams& p, int64_t first) { p = paramsAt (first); });
        }
        for (int s = 1; s < spans; ++s)
        {
            const int expected = s * span + 3000 + latency;
            const auto* x = impulses.getReadPointer (0);
            EXPECT_GT (x[expected], 0.08f) << "span " << s;
            // The impulse itself is counted as 0, and its surroundings must stay below 2 % of it.
            // Impulses are 6000 samples apart, so a reach of 1500 to either side cannot touch a
            // neighbour.
            for (int i = expected - 1500; i < expected + 1500; ++i)
                ASSERT_LT (i == expected ? 0.0f : std::abs (x[i]), 0.02f * x[expected]) << "span " << s << " sample " << i - expected;
        }
        // Before the first change reaches the output (at the input's first change plus the new lead).
        const float steady = signals::peak (juce::AudioBuffer<float> (tone.getArrayOfWritePointers(), 1, latency + 400, span - latency - 400));
        const float overall = signals::peak (juce::AudioBuffer<float> (tone.getArrayOfWritePointers(), 1, latency, span * (spans - 1)));
        // A factor of 1.12 is about 1 dB. Overlapping frames of two sizes without matching their
        // weights would raise the peak beyond it.
        EXPECT_LT (overall, steady * 1.12f) << "a swell of " << signals::toDb (overall / steady) << " dB";
    }
}

TEST (SpectralGate, ThresholdFiftyRemovesAPartialTwentyDbDown)
{
    // At order 7 the bins are 375 Hz apart, which puts 1 kHz and 3 kHz more than five bins from
    // each other, so the gate can treat them separately.
    SpectralGateParams p;
    p.sgThreshold = 50;
    const int n = 24000, tail = 8192;
    const auto input = sum (samplesOf (signals::sine (1, n, 1000.0, kRate, 0.5f)), samplesOf (signals::sine (1, n, 3000.0, kRate, 0.05f)));
    const auto out = gate (p, 7).render (input);
    const float* end = out.data() + n - tail;
    // The levels are taken relative to each partial's own input: the weak one must lose more than
    // 40 dB while the strong one loses less than 3 dB.
    EXPECT_LT (signals::toDb (signals::amplitudeAt (end, tail, 3000.0, kRate) / 0.05f), -40.0f);
    EXPECT_GT (signals::toDb (signals::amplitudeAt (end, tail, 1000.0, kRate) / 0.5f), -3.0f);
}

TEST (SpectralGate, PositiveTiltOpensTheTopAndNegativeTiltClosesIt)
{
    // A partial at 22 kHz, 20 dB under the loudest: at threshold 50 a tilt of +100 brings the threshold
    // there down to about 8 % of the peak, a tilt of -100 raises it to about 92 %.
    struct Case { float tilt; bool passes; };
    const int n = 24000, tail = 8192;
    // 0.05 against 0.5 is 10 % of the peak, just above the lowered threshold of 8 % and far below
    // the raised one of 92 %.
    const auto input = sum (samplesOf (signals::sine (1, n, 1000.0, kRate, 0.5f)), samplesOf (signals::sine (1, n, 22000.0, kRate, 0.05f)));
    for (const Case c : { Case { 100, true }, Case { -100, false } })
    {
        SpectralGateParams p;
        p.sgThreshold = 50;
        p.sgTilt = c.tilt;
        const auto out = gate (p, 7).render (input);
        const float db = signals::toDb (signals::amplitudeAt (out.data() + n - tail, tail, 22000.0, kRate) / 0.05f);
        if (c.passes)
            EXPECT_GT (db, -6.0f);
        else
            EXPECT_LT (db, -40.0f);
    }
}

TEST (VocoderAndSpectralEngine, SeparateKeyMemoryMatchesSharedKey)
{
    // The banks skip the second analysis when both inputs are the same memory; with a copy as the key
    // (or carrier) the full path must give the same result.
    const auto input = samplesOf (signals::noise (1, 6000, 0.5f));
    const auto key = input;
    const std::function<MonoBank()> makers[] = { [] { return gate ({}, 8); }, [] { return fftVocoder ({}, 8); },
                                                 [] { return distortedVocoder ({}, 8); } };
    for (const auto& make : makers)
    {
        const auto shared = make().render (input);
        std::vector<float> out (input.size());
        // The key is equal in content but at another address. This run takes the whole input in
        // one call while the shared one used blocks of 64, so the comparison also relies on block
        // size not mattering.
        make().run (input.data(), key.data(), out.data(), (int) input.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], shared[i], 1e-6f) << i;
    }
}

TEST (SpectralGate, DistortionSaturatesTheGatedSignal)
{
    SpectralGateParams p = openGate();
    p.sgDistortion = 100;
    const auto input = samplesOf (signals::sine (1, 8000, 1000.0, kRate, 0.2f));
    // An undistorted sine at full scale has an RMS of 0.707, so a tail above 0.8 shows that the
    // wave has been flattened towards a square.
    const auto out = gate (p, 7).render (input);
    // 0.2 driven by 32 lands deep in the tanh: close to full scale, never beyond.
    EXPECT_GT (tailRms (out, 2000), 0.8f);
    EXPECT_LE (*std::max_element (out.begin(), out.end()), 1.0f);
}

TEST (PhaseSwap, AmountMovesThePhaseTowardTheDelayedKey)
{
    // A third of a period of 1 kHz at 48 kHz is 16 samples: a sine that takes a share of the key's
    // phase comes out delayed by that share of the key delay, on top of the frame.
    struct Case { float amount; int extraDelay; };
    const int frame = frameOf (10);
    const auto input = samplesOf (signals::sine (1, 16000, 1000.0, kRate, 0.5f));
    for (const Case c : { Case { 100, 16 }, Case { 50, 8 }, Case { 0, 0 } })
    {
        PhaseSwapParams p;
        p.psAmount = c.amount;
        p.psDelay = 1.0f / 3.0f;
        // The delays to match are 1040, 1032 and 1024 samples. One sample is 7.5 degrees of the
        // 48-sample period, and the cosine of that is 0.991, so the limit of 0.995 catches an
        // error of a single sample.
        EXPECT_GT (correlation (input, swap (p, 10).render (input), frame + c.extraDelay, 4000), 0.995f) << c.amount;
    }
}

TEST (SpectralGate, FrameBanksKeepRunningAfterAHopCarriedFromALargerFrame)
{
    const auto input = samplesOf (signals::noise (1, 4000, 0.5f));
    const MonoBank banks[] = { gate (openGate(), 12), swap (noSwap(), 12), fftVocoder ({}, 12) };
    for (const auto& bank : banks)
    {
        // 1000 samples into a 1024-sample hop, then down to a hop of 2.
        auto first = bank.render ({ input.begin(), input.begin() + 1000 });
        // The position reached in the old hop, 1000, is far beyond the new hop of 2. The bank must
        // still start its next frame, or the output would fall silent.
        bank.reorder (3);
        const auto after = bank.render ({ input.begin() + 1000, input.end() });
        EXPECT_GT (tailRms (after, 1000), 0.1f);
    }
}

TEST (Vocoder, SteadyInputSettlesToTheDelayedInput)
{
    for (const int resolution : { 7, 10, 12 })
    {
        // Partials centred on bins, a whole number of turns per hop: every frame sees the same spectrum.
        const int n = 48000, frame = frameOf (resolution);
        // 3000 Hz and 7500 Hz. In a frame of 128 samples they are bins 8 and 20, and in a hop of
        // 32 they make 2 and 5 whole turns.
        const auto input = sum (samplesOf (signals::sine (1, n, kRate / 16, kRate, 0.3f)),
                                samplesOf (signals::sine (1, n, kRate * 5 / 32, kRate, 0.2f)));
        const auto out = fftVocoder ({}, resolution).render (input);
        double err = 0;
        // The same signal is carrier and key, so the settled output should equal the input one
        // frame earlier; the RMS of the difference must stay under 2 % of the input's.
        for (int i = n - 8000; i < n; ++i)
            err += std::pow (out[(size_t) i] - input[(size_t) (i - frame)], 2.0);
        EXPECT_LT (std::sqrt (err / 8000) / tailRms (input, 8000), 0.02) << resolution;
    }
}

TEST (Vocoder, HfEmphasisTiltsLinearlyAcrossTheBins)
{
    struct Case { float hfEmphasis; double share; };
    const int n = 24000, tail = 8192;
    for (const Case c : { Case { 12, 0.125 }, Case { 12, 0.75 }, Case { -12, 0.75 }, Case { 6, 0.5 } })
    {
        // share: the partial's frequency as a share of Nyquist, centred on a bin.
        const double hz = c.share * kRate / 2;
        const auto input = samplesOf (signals::sine (1, n, hz, kRate, 0.25f));
        VocoderParams tilted;
        tilted.hfEmphasis = c.hfEmphasis;
        const auto flat = fftVocoder ({}, 7).render (input);
        const auto out = fftVocoder (tilted, 7).render (input);
        // Dividing by the flat render cancels the vocoder's own gain, leaving only the effect of
        // the tilt.
        const float ratio = signals::amplitudeAt (out.data() + n - tail, tail, hz, kRate)
                          / signals::amplitudeAt (flat.data() + n - tail, tail, hz, kRate);
        // The tilt is linear in gain, not in dB: 12 dB is a factor of 3.98, so at three quarters
        // of Nyquist the gain is 1 + 2.98 * 0.75 = 3.24, or 10.2 dB.
        const float expected = 1.0f + (std::pow (10.0f, c.hfEmphasis / 20.0f) - 1.0f) * (float) c.share;
        EXPECT_NEAR (signals::toDb (ratio), signals::toDb (expected), 0.3f) << c.hfEmphasis << " dB at " << hz << " Hz";
    }
}

TEST (VocoderDistorted, HfEmphasisFollowsAResolutionChange)
{
    // The tilt spans the active bands: after a change of band count it must be recomputed even though
    // the emphasis itself did not change.
    VocoderParams p;
    p.hfEmphasis = 12;
    const auto input = samplesOf (signals::sine (1, 24000, 12000.0, kRate, 0.005f));
    const auto fresh = distortedVocoder (p, 3).render (input);
    const auto switched = distortedVocoder (p, 7);
    // Changes the order before any audio has run, so the two renders differ only in how the bank
    // reached order 3.
    switched.reorder (3);
    const auto out = switched.render (input);
    EXPECT_NEAR (signals::toDb (tailRms (out, 4000) / tailRms (fresh, 4000)), 0.0f, 0.1f);

    VocoderParams flat;
    const auto untilted = distortedVocoder (flat, 3).render (input);
    // Confirms that the emphasis is really audible at 12 kHz; otherwise the comparison above would
    // also hold with no tilt in either render.
    EXPECT_GT (signals::toDb (tailRms (fresh, 4000) / tailRms (untilted, 4000)), 9.0f);
}

TEST (VocoderDistorted, DriveScalesTheBandSumBeforeTheSaturator)
{
    // Quiet enough that ten times the level still stays in the nearly linear part of the
    // saturator; a louder input would be compressed and miss the factor of 10.
    const auto input = samplesOf (signals::sine (1, 12000, 1000.0, kRate, 0.002f));
    VocoderParams p;
    const float unity = tailRms (distortedVocoder (p, 7).render (input), 4000);
    // Guards the divisions below against a silent reference.
    ASSERT_GT (unity, 0.0f);
    p.vocDrive = 0.0f;
    // Compared with the default drive, 0 is 20 dB down and 1 is 20 dB up.
    EXPECT_NEAR (tailRms (distortedVocoder (p, 7).render (input), 4000) / unity, 0.1f, 0.005f);
    p.vocDrive = 1.0f;
    EXPECT_NEAR (tailRms (distortedVocoder (p, 7).render (input), 4000) / unity, 10.0f, 0.5f);
}

TEST (VocoderAndSpectralEngine, BlockSizeDoesNotChangeTheOutput)
{
    const auto input = samplesOf (signals::noise (1, 6000, 0.5f));
    const std::function<MonoBank()> makers[] = { [] { return gate ({}, 7); }, [] { return swap ({}, 7); },
                                                 [] { return fftVocoder ({}, 7); }, [] { return distortedVocoder ({}, 7); } };
    for (const auto& make : makers)
    {
        const auto even = make().render (input, 64);
        // 37 is odd and the frames are powers of two, so block edges fall at shifting places
        // within a frame. The match must be exact, with no tolerance.
        const auto odd = make().render (input, 37);
        for (size_t i = 0; i < even.size(); ++i)
            ASSERT_EQ (even[i], odd[i]) << i;
    }
}

TEST (VocoderAndSpectralEngine, NonFiniteInputActsAsSilence)
{
    const auto clean = samplesOf (signals::noise (1, 6000, 0.5f));
    auto dirty = clean, silenced = clean;
    for (int i : { 100, 1500, 1501, 3000 })
    {
        // Even positions get NaN and the odd one, 1501, gets infinity. The reference has 0 at the
        // same places, and since NaN equals nothing, one leaking through fails the exact
        // comparison.
        dirty[(size_t) i] = i % 2 == 0 ? std::nanf ("") : std::numeric_limits<float>::infinity();
        silenced[(size_t) i] = 0.0f;
    }
    VocoderParams vocoder;
    const std::function<MonoBank()> makers[] = { [] { return gate ({}, 7); }, [] { return swap ({}, 7); },
                                                 [=] { return fftVocoder (vocoder, 7); }, [=] { return distortedVocoder (vocoder, 10); } };
    for (const auto& make : makers)
    {
        const auto out = make().render (dirty);
        const auto expected = make().render (silenced);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], expected[i]) << i;
    }
}

TEST (VocoderAndSpectralEngine, OverflowingInputIsClearedAndTheBankRecovers)
{
    auto input = samplesOf (signals::noise (1, 12000, 0.5f));
    // These values are finite and so pass a test for NaN or infinity, but adding two of the same
    // sign already exceeds the float maximum of about 3.4e38.
    for (size_t i = 1000; i < 1100; ++i)
        input[i] = i % 2 ? 3.0e38f : -3.0e38f;
    const MonoBank banks[] = { gate ({}, 7), swap ({}, 7), fftVocoder ({}, 7), distortedVocoder ({}, 10) };
    for (const auto& bank : banks)
    {
        const auto out = bank.render (input);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); }));
        // The tail begins 8900 samples after the burst, far longer than a frame here, so a bank
        // that stayed silent or broken would show.
        EXPECT_GT (tailRms (out, 2000), 0.01f);
    }
}

TEST (VocoderAndSpectralEngine, ChannelsBeyondThePreparedCountAreLeftAlone)
{
    SpectralGateBank bank;
    bank.reserve (2, kRate);
    // Asks for three channels when only two were reserved. Channel 2 therefore has no state of its
    // own, and its run must not touch the buffer.
    bank.prepareIfNeeded (7, 3, kRate, sharedFfts());
    std::vector<float> x (256, 0.25f);
    bank.run (2, x.data(), x.data(), x.data(), 256, {});
    EXPECT_TRUE (std::all_of (x.begin(), x.end(), [] (float v) { return v == 0.25f; }));
    bank.run (1, x.data(), x.data(), x.data(), 256, {});
    // Channel 1 is prepared, so it does write: its first output is 0 because the answer comes one
    // frame late.
    EXPECT_EQ (x[0], 0.0f);
}

TEST (VocoderAndSpectralEngine, EveryResolutionAtEveryRateStaysFiniteBoundedAndAudible)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& m : kSpectralModes)
            for (int resolution = 0; resolution <= 12; ++resolution)
            {
                BlendProcessor engine;
                const auto p = neutralParams (resolution);
                engine.prepare (2, 512, rate, p);
                // Three of the longest frames, so the last 2048 samples that are checked for level
                // begin at 10240, well past the largest delay of 4096.
                const int n = 3 * 4096;
                auto audio = signals::noise (2, n, 0.3f);
                renderEngine (engine, m.mode, audio, 0, n, 512, rate, p);
                ASSERT_TRUE (signals::allFinite (audio)) << m.name << " " << resolution << " at " << rate;
                EXPECT_LE (signals::peak (audio), 1.0f);
                for (int c = 0; c < 2; ++c)
                    EXPECT_GT (signals::rms (audio.getReadPointer (c, n - 2048), 2048), 0.01f) << m.name << " " << resolution << " at " << rate;
            }
}

TEST (VocoderAndSpectralEngine, ResolutionChangeKeepsTheLevelAfterTheFade)
{
    struct Change { int from, to; };
    // The changes cover a small step up and the full range in both directions, between frames of 8
    // and 4096 samples.
    for (const auto& m : kSpectralModes)
        for (const Change change : { Change { 7, 9 }, Change { 12, 3 }, Change { 3, 12 } })
        {
            BlendProcessor engine;
            auto p = neutralParams (change.from);
            engine.prepare (2, 512, kRate, p);
            const int half = 24000, window = 4800;
            auto audio = signals::sine (2, 2 * half, 440.0, kRate, 0.25f);
            const auto upper = signals::sine (2, 2 * half, 2500.0, kRate, 0.15f);
            for (int c = 0; c < 2; ++c)
                audio.addFrom (c, 0, upper, c, 0, 2 * half);

            renderEngine (engine, m.mode, audio, 0, half, 64, kRate, p);
            p = neutralParams (change.to);
            // The same engine carries on with the second half, so the change of resolution meets
            // running audio.
            renderEngine (engine, m.mode, audio, half, half, 64, kRate, p);

            // By now the crossfade between the two resolutions must have ended; otherwise the
            // level measured below would still contain the old one.
            EXPECT_EQ (engine.resolutionFadeState, 0) << m.name;
            const float before = signals::rms (audio.getReadPointer (0, half - window), window);
            // Both windows are the last 0.1 s of their half. The later one starts 19200 samples
            // after the change, past the longest frame.
            const float after = signals::rms (audio.getReadPointer (0, 2 * half - window), window);
            EXPECT_NEAR (signals::toDb (after / before), 0.0f, 3.0f) << m.name << " " << change.from << " to " << change.to;
        }
}
