/*
 * Checks the delay, helix, resonator and scrub modes against sample positions, frequencies and
 * levels worked out by hand. Signals from the signals helpers go either through a complete
 * BlendProcessor, which covers mode choice and output trim, or straight into one family object
 * through renderFamily or renderScrub. The families keep their memory from one block to the next,
 * so prepare comes before the first render, and a test that needs a fresh start prepares again or
 * marks the family stale. The last group puts the four families through the same tests of reset,
 * repeatability, buffer sharing and bad input, using a common table of callbacks.
 */
#include <gtest/gtest.h>
#include "EngineRig.h"
#include "SignalTools.h"
#include "engine/BlendProcessor.h"
#include "engine/TimeModeParts.h"

#include <functional>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    // About 0.0316 as a linear gain. It is const and not constexpr because std::pow is not a
    // constant expression in standard C++ of this era.
    const float kQuiet = std::pow (10.0f, -30.0f / 20.0f); // -30 dBFS

    // Rounds to the nearest sample, where a plain cast would drop a whole sample whenever the
    // product lands just below an integer. 0.33 s at 48 kHz gives 15840.
    int samplesFor (double seconds, double sampleRate = kRate) { return (int) std::lround (seconds * sampleRate); }

    // A stereo signal at -30 dBFS rendered through the engine's chosen mode with a neutral chain.
    juce::AudioBuffer<float> renderEngine (BlendMode mode, juce::AudioBuffer<float> input, const BlendParams& params)
    {
        // A new engine for each call, so no tail from an earlier render can leak into this one.
        // The input arrives by value, which lets the in-place render overwrite it while the
        // caller's signal stays as it was.
        BlendProcessor engine;
        engine.prepare (input.getNumChannels(), kBlock, kRate, params);
        rig::renderInPlace (engine, mode, input, params, kRate, kBlock);
        return input;
    }

    // A view of samples start..start + n of every channel, as the processor hands blocks to the engine.
    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& b, int start, int n)
    {
        // This constructor refers to the given channel data and copies nothing, so the view must
        // not outlive b. The const_cast also makes a view of a const buffer writable: writing
        // through it changes b, so use it for output only when the underlying buffer may be
        // modified.
        return { const_cast<float* const*> (b.getArrayOfReadPointers()), b.getNumChannels(), start, n };
    }

    // Renders a block family over a whole buffer in blocks; `in` and `out` may be the same buffer.
    template <typename Family, typename Params>
    void renderFamily (Family& family, const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                       const Params& params, int blockSize = kBlock, double sampleRate = kRate)
    {
        // The last block is shorter when the length is no multiple of blockSize: 24000 samples in
        // blocks of 512 make 46 full blocks and one of 448. The family's state carries on from
        // block to block and from one call of this function to the next.
        for (int start = 0; start < in.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, in.getNumSamples() - start);
            auto outBlock = slice (out, start, n);
            family.run (slice (in, start, n), outBlock, n, sampleRate, params);
        }
    }

    // Renders the Scrub family over a whole buffer, one channel at a time per block as the engine calls it.
    void renderScrub (ScrubFamily& scrub, const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                      const ScrubParams& params, double sampleRate = kRate)
    {
        // Channels sit in the inner loop, so both finish a block before either starts the next
        // one. Swapping the loops would run one channel through the whole buffer first. The same
        // input pointer fills both input arguments, and in needs at least as many channels as out.
        for (int start = 0; start < in.getNumSamples(); start += kBlock)
            for (int c = 0; c < out.getNumChannels(); ++c)
                scrub.run (c, in.getReadPointer (c) + start, in.getReadPointer (c) + start, out.getWritePointer (c) + start,
                           std::min (kBlock, in.getNumSamples() - start), sampleRate, params);
    }

    // A sine that sounds from the start for the given seconds and is exact silence afterwards. The
    // buffer must be at least that long, or the count of samples to clear turns negative. The
    // length in seconds is taken at kRate.
    juce::AudioBuffer<float> burst (int channels, int samples, double hz, double seconds)
    {
        auto b = signals::sine (channels, samples, hz, kRate, kQuiet);
        for (int c = 0; c < channels; ++c)
            b.clear (c, samplesFor (seconds), samples - samplesFor (seconds));
        return b;
    }
}

// ---------------------------------------------------------------------------------------------------

TEST (DelayMode, EchoesLandExactlyAtTheTime)
{
    for (const float ms : { 20.0f, 375.0f, 1200.0f })
    {
        BlendParams params;
        rig::neutralChain (params);
        params.delay.dlyTime = ms;
        params.delay.dlySpace = 0;
        // 20 ms gives 960 samples, 375 ms gives 18000 and 1200 ms gives 57600. The buffer of twice
        // that plus 400 has room for two echoes and the search margin of 200 behind the second.
        const int echo = samplesFor (ms * 0.001);
        const auto out = renderEngine (BlendMode::Delay, signals::impulse (2, 2 * echo + 400, kQuiet), params);

        for (int c = 0; c < 2; ++c)
        {
            // The search starts at sample 8 to leave out the dry impulse, which is louder than its
            // echoes could be trusted to be. The next search starts 8 samples past the first echo
            // for the same reason.
            EXPECT_EQ (signals::peakIndex (out, c, 8, echo + 200), echo) << ms << " ms, channel " << c;
            EXPECT_EQ (signals::peakIndex (out, c, echo + 8, 2 * echo + 200), 2 * echo) << ms << " ms, channel " << c;
        }
    }
}

TEST (DelayMode, OverUnityFeedbackStaysBoundedUnderFullScaleNoise)
{
    // 60 s at 32 kHz in large blocks: the loop grows until the saturation holds it.
    constexpr double rate = 32000.0;
    constexpr int block = 8192;
    // The bound applies to the echo alone, without the dry noise. Without reverb the loop is held
    // to full scale, with 1.0e-5 to spare for float rounding; with full Space a peak of 8 is
    // allowed.
    struct Case { float space; float bound; };
    for (const Case test : { Case { 0.0f, 1.0f + 1.0e-5f }, Case { 100.0f, 8.0f } })
    {
        DelayParams params;
        params.dlyFeedback = 110;
        params.dlyDrive = 0;
        params.dlySpace = test.space;
        DelayFamily delay;
        // The families take channels, rate, block size, while the engine takes channels, block
        // size, rate. Both numbers convert implicitly, so a swapped pair would still compile.
        delay.prepare (2, rate, block);

        // Three seconds of noise played over and over: long enough not to line up with the echoes.
        const auto noise = signals::noise (2, 12 * block, 1.0f);
        float loudestEcho = 0.0f;
        bool finite = true;
        // Kept apart from the noise so that the dry signal is still there to subtract after the
        // render.
        juce::AudioBuffer<float> out (2, block);
        // The cast covers the product only, so this is an integer division: 1920000 / 8192 gives
        // 234 whole blocks, just under 60 s.
        for (int b = 0; b < (int) (60.0 * rate) / block; ++b)
        {
            // Walks through the twelve noise blocks and starts over, giving a loop of 98304
            // samples, or 3.072 s.
            const auto in = slice (noise, (b % 12) * block, block);
            // The block size passed here equals the length of the buffers, so this makes a single
            // run call.
            renderFamily (delay, in, out, params, block, rate);
            finite = finite && signals::allFinite (out);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    loudestEcho = std::max (loudestEcho, std::abs (out.getSample (c, i) - in.getSample (c, i)));
        }
        EXPECT_TRUE (finite) << "space " << test.space;
        EXPECT_LE (loudestEcho, test.bound) << "space " << test.space;
        // The lower limit proves that the loop did fill up; a delay with no echo at all would pass
        // the two checks above.
        EXPECT_GT (loudestEcho, 0.5f) << "space " << test.space;
    }
}

TEST (DelayMode, TimeChangesGlideWithoutJumps)
{
    // A 100 Hz sine echoed once; Time jumps from 20 to 1200 ms. The read point may slide at most half a
    // sample per sample, so the echo bends down in pitch (to 50 Hz at most) but never steps.
    DelayParams params;
    params.dlyTime = 20;
    params.dlyFeedback = 0;
    params.dlyDrive = 0;
    params.dlyTone = 0;
    params.dlySpace = 0;
    DelayFamily delay;
    delay.prepare (1, kRate, kBlock);
    const auto in = signals::sine (1, samplesFor (1.5), 100.0, kRate, kQuiet);
    auto out = signals::silence (1, in.getNumSamples());
    // Splitting the render here, at sample 24000, lets the new time take effect exactly there, as
    // the dials are handed over once per run call. The same delay object goes on without a new
    // prepare, so its stored signal survives the change.
    const int change = samplesFor (0.5);
    auto beforeOut = slice (out, 0, change);
    renderFamily (delay, slice (in, 0, change), beforeOut, params);
    // The way from 20 to 1200 ms is 56640 samples. At half a sample per sample that takes 113280
    // samples, or 2.36 s, so the glide is still under way when the remaining second ends.
    params.dlyTime = 1200;
    auto afterOut = slice (out, change, in.getNumSamples() - change);
    renderFamily (delay, slice (in, change, in.getNumSamples() - change), afterOut, params);

    float steepest = 0.0f;
    // Starts at 0.1 s to skip the echo's entry at 20 ms. Subtracting the input leaves the echo
    // alone, as the dry signal passes at unity gain.
    for (int i = samplesFor (0.1); i < out.getNumSamples(); ++i)
    {
        const float echo = out.getSample (0, i) - in.getSample (0, i), previous = out.getSample (0, i - 1) - in.getSample (0, i - 1);
        steepest = std::max (steepest, std::abs (echo - previous));
    }
    // A sine changes by at most amplitude x 2 pi x frequency / rate per sample, here about 0.0131
    // x kQuiet. A jump in the read point would exceed that by far.
    EXPECT_LT (steepest, 1.1f * kQuiet * (float) (signals::kTwoPi * 100.0 / kRate));
    // Before the change the echo still runs at 100 Hz and full level, so the steepest step has to
    // come close to the limit. This fails if the echo is missing or too quiet.
    EXPECT_GT (steepest, 0.9f * kQuiet * (float) (signals::kTwoPi * 100.0 / kRate));
}

TEST (DelayMode, SpaceAtATenthOfAPercentAddsNoReverb)
{
    std::vector<juce::AudioBuffer<float>> renders;
    for (const float space : { 0.0f, 0.1f, 0.2f })
    {
        DelayParams params;
        params.dlySpace = space;
        DelayFamily delay;
        delay.prepare (2, kRate, kBlock);
        // The comparison below relies on the noise being the same samples on every call. The
        // buffer is then both input and output of the render.
        renders.push_back (signals::noise (2, samplesFor (0.5), kQuiet));
        renderFamily (delay, renders.back(), renders.back(), params);
    }
    const int bytes = (int) sizeof (float) * renders[0].getNumSamples();
    // Compares bits, so even a difference in the last place counts. Space at 0.1 must match 0
    // exactly, while 0.2 must already differ, which places the switch-on point between the two.
    EXPECT_EQ (std::memcmp (renders[0].getReadPointer (0), renders[1].getReadPointer (0), (size_t) bytes), 0);
    EXPECT_NE (std::memcmp (renders[0].getReadPointer (0), renders[2].getReadPointer (0), (size_t) bytes), 0);
}

// ---------------------------------------------------------------------------------------------------

TEST (HelixMode, EachRepeatIsShiftedByThePitchDial)
{
    // A 500 Hz burst; the first repeat, 300 ms later, sounds at 500 Hz x 2^(pitch / 12).
    struct Case { float pitch; double hz; };
    const double candidates[] = { 250.0, 500.0, 1000.0, 2000.0 };
    for (const Case test : { Case { 0, 500.0 }, Case { 12, 1000.0 }, Case { -12, 250.0 }, Case { 24, 2000.0 } })
    {
        BlendParams params;
        rig::neutralChain (params);
        params.helix.hlxTime = 300;
        params.helix.hlxPitch = test.pitch;
        params.helix.hlxSpace = 0;
        const auto out = renderEngine (BlendMode::Helix, burst (2, samplesFor (0.5), 500.0, 0.15), params);

        // The burst lasts 0.15 s, so its first repeat fills 0.30 to 0.45 s. The window from 0.33
        // to 0.39 s stays clear of both edges and of the dry burst, and the second repeat would
        // fall beyond the buffer's end.
        const float* repeat = out.getReadPointer (0) + samplesFor (0.33);
        // 2880 samples hold whole cycles of all four candidates: 15 at 250 Hz, 30 at 500 Hz, 60 at
        // 1000 Hz and 120 at 2000 Hz. A tone at one of them therefore hardly registers at the
        // others.
        const int length = samplesFor (0.06);
        const float wanted = signals::amplitudeAt (repeat, length, test.hz, kRate);
        EXPECT_GT (wanted, 0.1f * kQuiet) << "pitch " << test.pitch;
        for (const double other : candidates)
        {
            if (other != test.hz)
            {
                // A factor of 4 is about 12 dB, so the expected pitch must clearly outweigh both
                // the unshifted tone and the other shifts.
                EXPECT_GT (wanted, 4.0f * signals::amplitudeAt (repeat, length, other, kRate))
                    << "pitch " << test.pitch << ", " << other << " Hz";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------

TEST (ResonatorMode, PeaksAtItsPitch)
{
    // Full spread detunes the left channel 10 cents down and the right one 10 cents up.
    for (const float note : { 24.0f, 33.0f, 45.0f, 57.0f, 69.0f, 81.0f })
    {
        BlendParams params;
        rig::neutralChain (params);
        params.resonator.rsnPitch = note;
        params.resonator.rsnSpread = 100;
        const int length = samplesFor (0.3);
        const auto out = renderEngine (BlendMode::Resonator, signals::impulse (2, length, kQuiet), params);

        for (int c = 0; c < 2; ++c)
        {
            // Note 69 is 440 Hz and 12 steps make an octave; 10 cents are a factor of about
            // 1.0058. For note 69 that gives about 437.5 Hz on the left and 442.5 Hz on the right.
            const double pitchHz = 440.0 * std::pow (2.0, (note - 69.0) / 12.0 + (c == 0 ? -10.0 : 10.0) / 1200.0);
            // Coarse scan of +-10 % in 1 % steps, then a fine one in 0.1 % steps around the best.
            auto loudest = [&] (double centre, double step, int steps)
            {
                // Levels are not negative, so the first candidate replaces -1. On a tie the lower
                // frequency stays, because the comparison is strict.
                double best = centre, bestLevel = -1.0;
                for (int k = -steps; k <= steps; ++k)
                {
                    const double hz = centre * (1.0 + k * step);
                    const double level = signals::amplitudeAt (out.getReadPointer (c), length, hz, kRate);
                    if (level > bestLevel)
                    {
                        bestLevel = level;
                        best = hz;
                    }
                }
                return best;
            };
            // The inner call finds the best of 21 coarse points and the outer one searches 1 % to
            // either side of it, which closes the gap to the neighbouring coarse points.
            const double peak = loudest (loudest (pitchHz, 0.01, 10), 0.001, 10);
            // Swapped channels would be 20 cents off, about 1.2 %, and so fail the 1 % tolerance.
            EXPECT_NEAR (peak / pitchHz, 1.0, 0.01) << "note " << note << ", channel " << c;
        }
    }
}

TEST (ResonatorMode, RingsOutAsDecaySays)
{
    // The tone at the pitch falls by 60 dB in 0.04 x 200^(Decay / 100) seconds.
    struct Case { float note, decay; double from, to; };
    // The formula gives 0.04 s for Decay 0, about 0.74 s for 55 and 8 s for 100. The measuring
    // spans follow from that: roughly 30, 41 and 9 dB of fall, enough to measure a slope while the
    // tone is still well present.
    for (const Case test : { Case { 69, 0, 0.005, 0.025 }, Case { 45, 55, 0.1, 0.6 }, Case { 45, 100, 0.2, 1.4 } })
    {
        ResonatorParams params;
        params.rsnPitch = test.note;
        params.rsnDecay = test.decay;
        ResonatorFamily resonator;
        resonator.prepare (1, kRate, kBlock);
        auto out = signals::impulse (1, samplesFor (test.to + 0.1), kQuiet);
        renderFamily (resonator, out, out, params);

        const double pitchHz = 440.0 * std::pow (2.0, (test.note - 69.0) / 12.0);
        // Four periods of the pitch, about 9 ms at 440 Hz and 36 ms at 110 Hz. The extra 0.1 s in
        // the buffer leaves room for this window after the later measuring point.
        const int window = samplesFor (4.0 / pitchHz);
        auto levelAt = [&] (double seconds)
        {
            return signals::toDb (signals::amplitudeAt (out.getReadPointer (0) + samplesFor (seconds), window, pitchHz, kRate));
        };
        // Scales the fall seen between the two points up to 60 dB. For example, 30 dB lost in 0.02
        // s means 0.04 s. Both windows have the same length, so their averaging cancels out of the
        // difference.
        const double measured = 60.0 * (test.to - test.from) / (levelAt (test.from) - levelAt (test.to));
        EXPECT_NEAR (measured / (0.04 * std::pow (200.0, test.decay / 100.0)), 1.0, 0.1) << "decay " << test.decay;
    }
}

// ---------------------------------------------------------------------------------------------------

TEST (ScrubMode, ScaleZeroBiasZeroIsAPureDelayOfItsLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ScrubFamily scrub;
        scrub.prepare (1, rate, kBlock);
        const int latency = scrub.latencySamples();
        // Rounded up, so 44.1 kHz gives 1103 samples from 1102.5, while 48 and 96 kHz give 1200
        // and 2400.
        EXPECT_EQ (latency, (int) std::ceil (0.025 * rate));

        ScrubParams params;
        params.scrubScale = 0;
        params.scrubBias = 0;
        const auto in = signals::noise (1, 4 * latency, kQuiet);
        auto out = in;
        renderScrub (scrub, out, out, params, rate);
        // Exact equality requires the resting read point to sit on a whole sample, since blending
        // two neighbours would alter the noise. ASSERT leaves the test at the first mismatch
        // instead of reporting thousands.
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), i < latency ? 0.0f : in.getSample (0, i - latency)) << rate << " Hz, sample " << i;
    }
}

TEST (ScrubMode, EngineReportsWhereTheSignalLands)
{
    BlendParams params;
    rig::neutralChain (params);
    params.scrub.scrubScale = 0;
    BlendProcessor engine;
    engine.prepare (2, kBlock, kRate, params);
    auto out = signals::impulse (2, samplesFor (0.1), kQuiet);
    rig::renderInPlace (engine, BlendMode::Scrub, out, params, kRate, kBlock);

    const int latency = engine.getRealtimeLatencySamples (BlendMode::Scrub, 7);
    // 25 ms at 48 kHz. The left channel then confirms that the impulse really lands there, and the
    // right one that it arrives with the mode's output trim and no other gain.
    EXPECT_EQ (latency, 1200);
    EXPECT_EQ (signals::peakIndex (out, 0, 0, out.getNumSamples()), latency);
    EXPECT_NEAR (out.getSample (1, latency), kQuiet * outputTrimFor (BlendMode::Scrub, params), 0.01f * kQuiet);
}

TEST (ScrubMode, BiasWrapsTheReadPointSmoothly)
{
    // A steady sine through a drifting read point: the wraps crossfade, so the output never steps.
    for (const float bias : { 100.0f, -100.0f, 37.0f })
    {
        ScrubParams params;
        params.scrubScale = 0;
        params.scrubBias = bias;
        ScrubFamily scrub;
        scrub.prepare (1, kRate, kBlock);
        auto out = signals::sine (1, samplesFor (1.0), 200.0, kRate, 0.5f);
        renderScrub (scrub, out, out, params);
        // The read point moves at most 3 samples per sample, so a 200 Hz sine changes by less than
        // 0.5 x 2 pi x 600 / rate per sample; a wrap without a crossfade would jump far more.
        const float limit = 0.5f * (float) (signals::kTwoPi * 600.0 / kRate) * 1.5f;
        float steepest = 0.0f;
        for (int i = samplesFor (0.05); i < out.getNumSamples(); ++i)
            steepest = std::max (steepest, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
        EXPECT_LT (steepest, limit) << "bias " << bias;
        // An undisturbed sine of amplitude 0.5 has an RMS of about 0.354. The floor of 0.25 is 3
        // dB lower, so a smooth output that has mostly faded away does not pass.
        EXPECT_GT (signals::rms (out.getReadPointer (0) + samplesFor (0.05), samplesFor (0.9)), 0.25f) << "bias " << bias;
    }
}

// ---------------------------------------------------------------------------------------------------

namespace
{
    // The four time families behind one face, each run on a whole stereo buffer in blocks.
    struct TimeFamilies
    {
        DelayFamily delay;
        HelixFamily helix;
        ResonatorFamily resonator;
        ScrubFamily scrub;

        // Type-erased calls, because the families share no base class here and Scrub is run per
        // channel through its own helper. render picks the family's own part out of the full
        // BlendParams.
        struct Face
        {
            const char* name;
            std::function<void()> prepare;
            std::function<void()> markStale;
            std::function<void (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, const BlendParams&)> render;
        };

        std::vector<Face> faces()
        {
            // The inner lambda refers to the member itself, not to the parameter, so it stays
            // valid after this helper returns. The faces therefore must not outlive the
            // TimeFamilies object they came from.
            auto prepareAll = [] (auto& family) { return [&family] { family.prepare (2, kRate, kBlock); }; };
            auto markAll = [] (auto& family) { return [&family] { family.markStale(); }; };
            return {
                { "Delay", prepareAll (delay), markAll (delay),
                  [this] (auto& in, auto& out, auto& p) { renderFamily (delay, in, out, p.delay); } },
                { "Helix", prepareAll (helix), markAll (helix),
                  [this] (auto& in, auto& out, auto& p) { renderFamily (helix, in, out, p.helix); } },
                { "Resonator", prepareAll (resonator), markAll (resonator),
                  [this] (auto& in, auto& out, auto& p) { renderFamily (resonator, in, out, p.resonator); } },
                { "Scrub", prepareAll (scrub), markAll (scrub),
                  [this] (auto& in, auto& out, auto& p) { renderScrub (scrub, in, out, p.scrub); } },
            };
        }
    };

    // Long feedback, reverb and ringing, so that memory left over from an earlier render would
    // show up in the tests below.
    BlendParams loudSettings()
    {
        BlendParams p;
        p.delay.dlyFeedback = 90;
        p.delay.dlySpace = 60;
        p.helix.hlxFeedback = 90;
        p.helix.hlxSpace = 60;
        p.resonator.rsnDecay = 100;
        p.scrub.scrubBias = 60;
        return p;
    }
}

TEST (DelayHelixResonatorScrub, ReselectedModeStartsFromSilence)
{
    TimeFamilies families;
    const auto params = loudSettings();
    for (auto& family : families.faces())
    {
        family.prepare();
        auto played = signals::noise (2, samplesFor (0.5), kQuiet);
        family.render (played, played, params);
        family.markStale();
        family.markStale(); // a second mark, as in every later block, changes nothing

        // The input is pure silence, so anything heard can only come from the earlier noise. With
        // Decay at 100 the resonator would otherwise ring for 8 s, far past this buffer, and the
        // check asks for exact zero.
        auto after = signals::silence (2, samplesFor (1.5));
        family.render (after, after, params);
        EXPECT_EQ (signals::peak (after), 0.0f) << family.name;
    }
}

TEST (DelayHelixResonatorScrub, RenderRepeatsAfterNewPrepare)
{
    const BlendMode modes[] = { BlendMode::Delay, BlendMode::Helix, BlendMode::Resonator, BlendMode::Scrub };
    auto params = loudSettings();
    rig::neutralChain (params);
    const auto input = signals::noise (2, samplesFor (0.75), kQuiet);
    for (const auto mode : modes)
    {
        // One engine serves both takes, so the second prepare has to clear what the first render
        // left behind. A new engine per take would not test that.
        BlendProcessor engine;
        std::vector<juce::AudioBuffer<float>> renders;
        for (int take = 0; take < 2; ++take)
        {
            engine.prepare (2, kBlock, kRate, params);
            renders.push_back (input);
            rig::renderInPlace (engine, mode, renders.back(), params, kRate, kBlock);
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (renders[0].getReadPointer (c), renders[1].getReadPointer (c),
                                    sizeof (float) * (size_t) input.getNumSamples()), 0)
                << (int) mode << ", channel " << c;
    }
}

TEST (DelayHelixResonatorScrub, InPlaceMatchesSeparateBuffers)
{
    TimeFamilies families;
    const auto params = loudSettings();
    const auto input = signals::noise (2, samplesFor (0.5), kQuiet);
    for (auto& family : families.faces())
    {
        family.prepare();
        auto separate = signals::silence (2, input.getNumSamples());
        family.render (input, separate, params);

        // Resets the family so that both renders start from the same state; without it the second
        // would carry the first one's tail and could not match bit for bit.
        family.prepare();
        auto inPlace = input;
        family.render (inPlace, inPlace, params);

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (separate.getReadPointer (c), inPlace.getReadPointer (c),
                                    sizeof (float) * (size_t) input.getNumSamples()), 0)
                << family.name << ", channel " << c;
    }
}

TEST (DelayHelixResonatorScrub, NonFiniteInputAndDialsLeaveTheOutputFinite)
{
    TimeFamilies families;
    BlendParams broken = loudSettings();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Spoils two dials per family with NaN, and Bias with minus infinity below. NaN fails ordinary
    // comparisons, so it can slip through a simple range limit.
    for (float* dial : { &broken.delay.dlyTime, &broken.delay.dlyTone, &broken.helix.hlxPitch, &broken.helix.hlxTime,
                         &broken.resonator.rsnPitch, &broken.resonator.rsnDamp, &broken.scrub.scrubScale, &broken.scrub.scrubSmoothing })
        *dial = nan;
    broken.scrub.scrubBias = -inf;

    for (auto& family : families.faces())
    {
        family.prepare();
        auto out = signals::noise (2, samplesFor (0.5), kQuiet);
        // These three samples fall into the first block of 512, leaving the rest of the render for
        // a bad value to spread through feedback or filters.
        out.setSample (0, 100, nan);
        out.setSample (1, 200, inf);
        out.setSample (1, 300, -inf);
        family.render (out, out, broken);
        EXPECT_TRUE (signals::allFinite (out)) << family.name;

        // There is no prepare in between, so this shows that the bad values did not stay in the
        // family's memory. The peak check rules out a family that stays finite by going silent.
        auto later = signals::noise (2, samplesFor (0.5), kQuiet, 7);
        family.render (later, later, loudSettings());
        EXPECT_TRUE (signals::allFinite (later)) << family.name;
        EXPECT_GT (signals::peak (later), 0.1f * kQuiet) << family.name;
    }
}

TEST (DelayHelixResonatorScrub, HistoryRingReadsStayInsideTheRing)
{
    // Eight slots holding 1..11 after eleven pushes: slot k holds the newest value written there.
    timemode::HistoryRing ring;
    ring.prepare (8);
    for (int v = 1; v <= 11; ++v)
        ring.push ((float) v);

    struct Case { float delay; float expected; };
    // After the pushes the ring holds 4 to 11, and a distance of 1 means the newest value.
    // Distances are held to 1 through 7, so 7.75 gives 5 and not a blend with the 4 still stored.
    // 2.5 lies halfway between 10 and 9, and NaN counts as the nearest distance.
    const Case cases[] = {
        { 1.0f, 11.0f },       // the newest sample
        { 3.0f, 9.0f },        // behind the head, wrapping below slot 0
        { 2.5f, 9.5f },        // a fraction blends the two neighbours
        { 7.0f, 5.0f },        // the oldest whole distance
        { 7.75f, 5.0f },       // beyond the ring: held at the oldest
        { 1.0e9f, 5.0f },
        { 0.25f, 11.0f },      // closer than one sample: the newest
        { -40.0f, 11.0f },
        { std::numeric_limits<float>::quiet_NaN(), 11.0f },
    };
    for (const auto& test : cases)
        EXPECT_FLOAT_EQ (ring.readBehind (test.delay), test.expected) << test.delay;
}

TEST (DelayHelixResonatorScrub, ExtremeDialsAtLowAndHighRatesStayFinite)
{
    BlendParams extreme;
    // These lists fill the members in their order of declaration, so reordering a params struct
    // would silently change which dial gets which extreme.
    extreme.delay = { 20, 110, 100, 100, 100 };
    extreme.helix = { 20, 95, -24, 100, 100 };
    extreme.resonator = { 96, 100, 100, 0, 100 };
    extreme.scrub = { 200, -100, 100 };
    for (const double rate : { 8000.0, 192000.0 })
    {
        for (const BlendMode mode : { BlendMode::Delay, BlendMode::Helix, BlendMode::Resonator, BlendMode::Scrub })
        {
            BlendProcessor engine;
            engine.prepare (2, 64, rate, extreme);
            auto out = signals::noise (2, (int) (0.4 * rate), 1.0f);
            // The same buffer passes through the same engine three times, each pass taking the
            // last one's output as input. The sizes cover a single sample, the prepared maximum of
            // 64 and an odd length.
            for (const int block : { 1, 64, 7 })
                rig::renderInPlace (engine, mode, out, extreme, rate, block);
            EXPECT_TRUE (signals::allFinite (out)) << rate << " Hz, mode " << (int) mode;
            EXPECT_LE (signals::peak (out), 1.0f) << rate << " Hz, mode " << (int) mode;
        }
    }
}
