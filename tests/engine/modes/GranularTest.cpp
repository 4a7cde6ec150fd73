/*
 * Tests the FallingStars and Granular families, called Rain and Cloud here, which build their
 * output from enveloped voices or grains that read a history of the input. Constant input lays the
 * envelopes bare, a sine shows the pitch, and noise compares whole renders sample by sample. The
 * families keep voices and history between blocks, so prepare has to come before the first run,
 * and either prepare or markStale separates one render from the next. Most renders overwrite their
 * input, so tests that need it later keep a copy.
 */
#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_FallingStars.h"
#include "engine/modes/BlendProcessor_Granular.h"
#include "EngineRig.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    // Runs a whole-block family over signal in place, in blocks.
    template <typename Family, typename Params>
    void renderFamily (Family& family, juce::AudioBuffer<float>& signal, const Params& params, int blockSize = kBlock)
    {
        rig::processInBlocks (signal, blockSize, [&] (juce::AudioBuffer<float>& block, int n)
        {
            family.run (block, block, block, n, kRate, params);
        });
    }

    // A single voice or grain of constant input, read clean and undelayed, shows the bare envelope.
    FallingStarsParams bareRain (float rate)
    {
        FallingStarsParams p;
        p.starsRate = rate;
        p.starsBias = -100.0f;
        p.starsSpread = 0.0f;
        p.starsFilter = 0.0f;
        p.starsDecay = 100.0f;
        return p;
    }

    // Onsets of constant input: only an attack makes the summed envelope rise.
    int countRisingRuns (const float* x, int n)
    {
        int runs = 0;
        bool rising = false;
        for (int i = 0; i < n; ++i)
        {
            // The level before sample 0 is taken as 0, so a voice that starts at once is counted.
            // The small margin keeps rounding noise on a flat stretch from looking like an attack.
            const bool up = x[i] > (i > 0 ? x[i - 1] : 0.0f) + 1.0e-6f;
            runs += up && ! rising ? 1 : 0;
            rising = up;
        }
        return runs;
    }
}

TEST (RainTiming, OnsetRateSpansItsRange)
{
    struct Case { float rate; double seconds; double lowest, highest; };
    // Rate 0 means 0.5 starts per second, Rate 100 forty.
    for (const Case c : { Case { 0.0f, 12.0, 0.25, 0.9 }, Case { 100.0f, 3.0, 30.0, 50.0 } })
    {
        FallingStarsFamily rain;
        const int n = (int) (c.seconds * kRate);
        rain.prepare (1, kRate, kBlock);
        auto signal = signals::constant (1, n, 0.5f);
        renderFamily (rain, signal, bareRain (c.rate));

        const double perSecond = countRisingRuns (signal.getReadPointer (0), n) / c.seconds;
        EXPECT_GE (perSecond, c.lowest) << "Rate " << c.rate;
        EXPECT_LE (perSecond, c.highest) << "Rate " << c.rate;
    }
}

TEST (RainVoice, AttackRisesAndFadeEndsOnTheLastSample)
{
    FallingStarsFamily rain;
    rain.prepare (1, kRate, kBlock);
    auto signal = signals::constant (1, 12000, 0.5f);
    renderFamily (rain, signal, bareRain (0.0f));
    const float* y = signal.getReadPointer (0);

    // 3 ms attack = 144 samples, 100 ms decay = 4800 samples; the first voice starts at sample 0.
    const int attack = 144, total = 144 + 4800;
    // The attack is linear and sample i has reached (i + 1) / 144 of full level, so indexes 0, 71
    // and 143 give 1/144, one half and 1. The output then passes through tanh, hence the expected
    // values.
    EXPECT_NEAR (y[0], std::tanh (0.5f / attack), 1.0e-6f);
    EXPECT_NEAR (y[attack / 2 - 1], std::tanh (0.25f), 1.0e-5f);
    EXPECT_NEAR (y[attack - 1], std::tanh (0.5f), 1.0e-5f);
    EXPECT_LT (y[attack + 2400], y[attack]);

    // The linear end fade runs over the last 144 samples and still sounds on the last one.
    EXPECT_GT (y[total - 1], 0.0f);
    // With total at 4944 the fade begins at index 4800, and index 4943 is the last that sounds.
    EXPECT_LT (y[total - 1], y[total - attack]);
    // Exact silence also needs the next voice to start later than this. At Rate 0 starts are about
    // 2 s apart on average, while this point is only 103 ms in.
    EXPECT_EQ (y[total], 0.0f);
}

TEST (CloudPitch, ZeroKeepsTheInputPitch)
{
    struct Case { float pitch; bool keepsPitch; };
    // The second case guards the first: if the pitch setting were ignored, the tone would still be
    // found at 440 Hz and the low limit would fail.
    for (const Case c : { Case { 0.0f, true }, Case { 12.0f, false } })
    {
        BlendProcessor engine;
        BlendParams params;
        rig::neutralChain (params);
        params.granular.granPitch = c.pitch;
        // The parameters go into prepare too, so the pitch has to be set before this call.
        engine.prepare (2, kBlock, kRate, params);
        auto signal = signals::sine (2, 96000, 440.0, kRate, 0.3f);
        rig::renderInPlace (engine, BlendMode::Granular, signal, params, kRate, kBlock);

        // Skip the first grains, which start on an empty history.
        const float share = signals::toneShare (signal.getReadPointer (0) + 24000, 72000, 440.0, kRate);
        if (c.keepsPitch)
            EXPECT_GT (share, 0.8f) << "Pitch " << c.pitch << " share " << share;
        else
            EXPECT_LT (share, 0.4f) << "Pitch " << c.pitch << " share " << share;
    }
}

// The engine marks a mode stale in every block it does not run; selected again, it must not replay old input.
template <typename Family, typename Params>
void expectStaleModeStartsFromSilence (const Params& params)
{
    Family family;
    family.prepare (2, kRate, kBlock);
    auto loud = signals::noise (2, 24000, 0.5f);
    renderFamily (family, loud, params);
    // If the first render had been silent, the silence demanded below would prove nothing.
    ASSERT_GT (signals::peak (loud), 0.1f);

    // Marking twice imitates an engine that stays on another mode for several blocks; the second
    // mark must not cancel the first.
    family.markStale();
    family.markStale();
    auto quiet = signals::silence (2, 24000);
    renderFamily (family, quiet, params);
    // Any old voice, grain or history sample that was still read would show here, since the new
    // input is exactly 0.
    EXPECT_EQ (signals::peak (quiet), 0.0f);
}

TEST (RainAndCloud, ReselectedStaleModeStartsFromSilence)
{
    FallingStarsParams rain;
    rain.starsSpread = 100.0f;
    // The highest rate keeps voices sounding at the moment the mode goes stale, which makes
    // leftovers more likely to show.
    rain.starsRate = 100.0f;
    expectStaleModeStartsFromSilence<FallingStarsFamily> (rain);

    GranularParams cloud;
    cloud.granSpread = 100.0f;
    expectStaleModeStartsFromSilence<GranularFamily> (cloud);
}

TEST (RainAndCloud, RenderRepeatsAfterNewPrepare)
{
    BlendParams params;
    rig::neutralChain (params);
    params.fallingStars.starsSpread = 60.0f;
    params.fallingStars.starsFilter = 50.0f;
    params.fallingStars.starsRate = 90.0f;
    params.granular.granPitch = 7.0f;
    params.granular.granSpread = 60.0f;
    for (const auto mode : { BlendMode::FallingStars, BlendMode::Granular })
    {
        BlendProcessor engine;
        const auto input = signals::noise (2, 48000, 0.5f);
        juce::AudioBuffer<float> renders[2];
        for (auto& render : renders)
        {
            // The same engine is prepared again before the second render, so whatever prepare
            // fails to reset, voices, history or random sequence, makes the renders differ.
            engine.prepare (2, kBlock, kRate, params);
            render.makeCopyOf (input);
            rig::renderInPlace (engine, mode, render, params, kRate, kBlock);
        }
        EXPECT_EQ (signals::firstDifference (renders[0], renders[1]), -1) << "mode " << (int) mode;
    }
}

// In place the engine hands the same memory as input and output; the result must match separate buffers.
template <typename Family, typename Params>
void expectInPlaceMatchesSeparate (const Params& params)
{
    const auto input = signals::noise (2, 20000, 0.5f);
    Family inPlace, separate;
    inPlace.prepare (2, kRate, kBlock);
    separate.prepare (2, kRate, kBlock);

    // With shared memory, a family that wrote an output sample before reading the input at that
    // place would take in its own output.
    auto shared = input;
    renderFamily (inPlace, shared, params);

    juce::AudioBuffer<float> out (2, input.getNumSamples());
    // The blocks have the same length as in the shared render, so the only difference between the
    // two runs is the memory layout.
    for (int start = 0; start < input.getNumSamples(); start += kBlock)
    {
        const int n = std::min (kBlock, input.getNumSamples() - start);
        // This buffer refers to the input's memory without copying it. The constructor takes
        // non-const pointers, hence the cast; the buffer itself is const, so it only serves for
        // reading.
        const juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, start, n);
        juce::AudioBuffer<float> o (out.getArrayOfWritePointers(), 2, start, n);
        separate.run (in, in, o, n, kRate, params);
    }
    EXPECT_EQ (signals::firstDifference (shared, out), -1);
}

TEST (RainAndCloud, InPlaceMatchesSeparateBuffers)
{
    FallingStarsParams rain;
    rain.starsSpread = 50.0f;
    rain.starsFilter = 40.0f;
    expectInPlaceMatchesSeparate<FallingStarsFamily> (rain);

    GranularParams cloud;
    cloud.granPitch = 5.0f;
    expectInPlaceMatchesSeparate<GranularFamily> (cloud);
}

// Extreme settings over several ring wraps, with odd block sizes and non-finite input, stay finite and bounded.
TEST (RainAndCloud, ExtremeSettingsStayFinite)
{
    auto input = signals::noise (2, 3 * 48000, 1.0f);
    // One bad sample per channel is enough: once stored in the history, it could be read again by
    // many voices or grains.
    input.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 2000, std::numeric_limits<float>::infinity());

    FallingStarsParams rainParams;
    rainParams.starsRate = 100.0f;
    rainParams.starsDecay = 2000.0f;
    rainParams.starsSpread = 100.0f;
    rainParams.starsFilter = 100.0f;
    rainParams.starsBias = 100.0f;
    FallingStarsFamily rain;
    // 511 does not divide the 144000 samples, so block edges keep shifting against the voices. The
    // same holds for 333 below.
    rain.prepare (2, kRate, 511);
    auto rained = input;
    renderFamily (rain, rained, rainParams, 511);
    // Checked apart from the peak, because comparisons with NaN are false and a maximum can miss
    // one.
    EXPECT_TRUE (signals::allFinite (rained));
    EXPECT_LE (signals::peak (rained), 1.0f);

    GranularParams cloudParams;
    cloudParams.granSize = 20.0f;
    cloudParams.granDensity = 100.0f;
    cloudParams.granPitch = 12.0f;
    cloudParams.granSpread = 100.0f;
    cloudParams.granBias = -100.0f;
    GranularFamily cloud;
    cloud.prepare (2, kRate, 333);
    auto clouded = input;
    renderFamily (cloud, clouded, cloudParams, 333);
    EXPECT_TRUE (signals::allFinite (clouded));
    EXPECT_LE (signals::peak (clouded), 1.0f);
}

// A block longer than prepared, a family never prepared or an unusable rate leaves the buffer as it was.
TEST (RainAndCloud, CallsThatDoNotFitWriteNothing)
{
    // The input is noise, not silence, so a family that merely cleared the buffer would be caught
    // as well.
    const auto input = signals::noise (2, 128, 0.5f);
    const auto expectUntouched = [&] (auto& family, const auto& params, const char* what, double rate = kRate)
    {
        auto signal = input;
        family.run (signal, signal, signal, signal.getNumSamples(), rate, params);
        EXPECT_EQ (signals::firstDifference (signal, input), -1) << what;
    };

    FallingStarsFamily rain;
    GranularFamily cloud;
    // The unprepared case has to come first, as the same objects are prepared further down.
    expectUntouched (rain, FallingStarsParams {}, "unprepared Rain");
    expectUntouched (cloud, GranularParams {}, "unprepared Cloud");
    rain.prepare (2, kRate, 64);
    cloud.prepare (2, kRate, 64);
    expectUntouched (rain, FallingStarsParams {}, "oversized Rain");
    expectUntouched (cloud, GranularParams {}, "oversized Cloud");
    // The 128-sample block now fits, so a refusal can only come from the rate.
    rain.prepare (2, kRate, 128);
    cloud.prepare (2, kRate, 128);
    expectUntouched (rain, FallingStarsParams {}, "Rain at rate 0", 0.0);
    // NaN makes every ordering comparison false, so a check written as rate <= 0 would let it
    // through.
    expectUntouched (cloud, GranularParams {}, "Cloud at a rate that is not a number", std::nan (""));
}
