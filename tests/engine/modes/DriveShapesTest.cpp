/*
 * Renders tones, noise and silence through the drive shapes and judges the output by harmonic
 * levels, exact sample values or peak. Most tests go through render, which builds and prepares a
 * new DriveFamily on each call, so no envelope or filter state leaks from one case into the next;
 * harmonicDb then reads levels from the second half. The engine test instead keeps one
 * BlendProcessor across several renders and picks the curve by BlendMode. The last test checks
 * fastTanh and its block form without any drive.
 */
#include <gtest/gtest.h>

#include "engine/BlendFamilyTools.h"
#include "engine/modes/BlendProcessor_Drive.h"
#include "EngineRig.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;

    // The values go straight into DriveParams::shape, and several loops run from Soft to Growl, so
    // a shape added outside that span would go untested.
    enum Shape { Soft = 0, Hard = 1, Fold = 2, Fuzz = 3, Roar = 4, Growl = 5 };

    DriveParams shaped (int shape, float amount)
    {
        DriveParams p;
        p.shape = shape;
        p.drvAmount = amount;
        return p;
    }

    juce::AudioBuffer<float> render (const DriveParams& p, const juce::AudioBuffer<float>& input)
    {
        DriveFamily drive;
        drive.prepare (input.getNumChannels(), kRate, 512);
        return rig::renderFamily (drive, input, p, kRate, 512);
    }

    // Level of harmonic k of f0 relative to the fundamental, in dB, over the settled second half.
    float harmonicDb (const juce::AudioBuffer<float>& out, double f0, double hz)
    {
        // For the 24000-sample sines used here, half is 12000 samples: 250 whole cycles at 1 kHz
        // and 1750 at 7 kHz. Whole cycles keep the fundamental from leaking into the weak
        // harmonics.
        const int half = out.getNumSamples() / 2;
        const float* x = out.getReadPointer (0) + half;
        return signals::toDb (signals::amplitudeAt (x, half, hz, kRate) / signals::amplitudeAt (x, half, f0, kRate));
    }
}

TEST (DriveShapes, AmountZeroPassesTheInputForEveryShape)
{
    const auto input = signals::noise (2, 3000, 0.9f);
    for (int shape = Soft; shape <= Growl; ++shape)
    {
        auto p = shaped (shape, 0);
        // Crush is turned fully up so that amount 0 has to bypass it as well as the curve.
        p.drvCrush = 100;
        p.drvTone = 0;
        const auto out = render (p, input);
        // The bytes are compared, so even a rounding error in the last bit fails.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (out.getReadPointer (c), input.getReadPointer (c), sizeof (float) * 3000), 0) << shape;
    }
}

TEST (DriveShapes, NeutralFourthDialGivesOddHarmonicsOnly)
{
    struct Case { int shape; float fourthDial; bool symmetric; };
    for (const Case c : { Case { Soft, 0, true }, Case { Fold, 0, true }, Case { Soft, 50, false }, Case { Fold, 40, false } })
    {
        auto p = shaped (c.shape, 60);
        // Both fields get the value, so a case need not know which of them its shape reads.
        p.drvBias = p.drvSymmetry = c.fourthDial;
        const auto out = render (p, signals::sine (1, 24000, 1000.0, kRate, 0.5f));

        // The third harmonic must be clearly present; otherwise an undistorted output would pass
        // the symmetric cases. A curve with f(-x) = -f(x) makes odd harmonics only.
        EXPECT_GT (harmonicDb (out, 1000, 3000), -30.0f) << c.shape;
        const float evenDb = std::max (harmonicDb (out, 1000, 2000), harmonicDb (out, 1000, 4000));
        if (c.symmetric)
            EXPECT_LT (evenDb, -100.0f) << c.shape;
        else
            EXPECT_GT (evenDb, -60.0f) << c.shape << " (the fourth dial makes the curve asymmetric)";
    }
}

TEST (DriveShapes, SilenceStaysSilentWhateverTheDials)
{
    for (int shape = Soft; shape <= Growl; ++shape)
    {
        auto p = shaped (shape, 80);
        // A curve shifted off centre maps 0 to a constant, so exact silence is a real demand once
        // these dials are up.
        p.drvBias = p.drvSymmetry = p.drvBuzz = p.drvBite = 65;
        p.drvCrush = 50;
        p.drvTone = 30;
        EXPECT_EQ (signals::peak (render (p, signals::silence (2, 4800))), 0.0f) << shape;
    }
}

TEST (DriveShapes, OversamplingKeepsAliasesOfA7kHzSineDown)
{
    // Without oversampling the 5th and 7th harmonics (35 and 49 kHz) would fold to 13 and 1 kHz,
    // about 20 dB below the fundamental at full drive.
    for (int shape : { Soft, Fuzz })
    {
        const auto out = render (shaped (shape, 100), signals::sine (1, 24000, 7000.0, kRate, 0.5f));
        // The third harmonic lies below half the rate and must survive, which shows that the sine
        // is really being distorted.
        EXPECT_GT (harmonicDb (out, 7000, 21000), -20.0f) << shape;
        EXPECT_LT (harmonicDb (out, 7000, 13000), -50.0f) << shape;
        EXPECT_LT (harmonicDb (out, 7000, 1000), -50.0f) << shape;
    }
}

TEST (DriveShapes, FuzzSagNeverTurnsTheCurveOver)
{
    // +6 dBFS held for a second drives the sag envelope past the point where the sagged gain
    // would turn negative.
    const auto input = signals::sine (2, 48000, 1000.0, kRate, 2.0f);
    const auto out = render (shaped (Fuzz, 100), input);
    ASSERT_TRUE (signals::allFinite (out));
    EXPECT_LT (signals::peak (out), 1.5f);

    // Dividing by both energies makes the result independent of level: +1 for the same waveform,
    // -1 for its inverse. Only the second half counts, once the sag has built up.
    double correlation = 0, energyIn = 0, energyOut = 0;
    for (int i = 24000; i < 48000; ++i)
    {
        correlation += (double) input.getSample (0, i) * out.getSample (0, i);
        energyIn += (double) input.getSample (0, i) * input.getSample (0, i);
        energyOut += (double) out.getSample (0, i) * out.getSample (0, i);
    }
    EXPECT_GT (correlation / std::sqrt (energyIn * energyOut), 0.5) << "the output follows the input, not its inverse";
}

TEST (DriveShapes, FullCrushHoldsAndQuantises)
{
    // Amount 100 and Crush 100 at 48 kHz: each value held for about 26 samples, in steps of 1/4.
    auto p = shaped (Soft, 100);
    p.drvCrush = 100;
    const auto out = render (p, signals::sine (1, 4800, 110.0, kRate, 0.8f));
    // Starting at 4800 makes an output that never changes fail the upper bound. Neighbouring holds
    // that round to the same step merge into a longer one, so only the shortest hold is telling.
    int lastChange = 0, shortestHold = 4800;
    for (int i = 1; i < 4800; ++i)
    {
        const float v = out.getSample (0, i);
        // Quarter steps are exact in binary floating point, so this can test for equality.
        ASSERT_EQ (v * 4.0f, std::round (v * 4.0f)) << i;
        if (v != out.getSample (0, i - 1))
        {
            shortestHold = std::min (shortestHold, i - lastChange);
            lastChange = i;
        }
    }
    EXPECT_GE (shortestHold, 26);
    EXPECT_LE (shortestHold, 27);
}

TEST (DriveShapes, EngineSelectsShapesAndAmountZeroPassesThrough)
{
    BlendProcessor engine;
    BlendParams params;
    rig::neutralChain (params);
    engine.prepare (2, 256, kRate, params);
    const auto input = signals::sine (2, 9600, 1000.0, kRate, 0.5f);

    params.drive.drvAmount = 0;
    const auto clean = rig::renderEngine (engine, BlendMode::DriveFold, input, params);
    // The engine's output follows tanh of the input even with the drive at 0, so 0.5 comes out
    // near 0.462, unlike the bare family, which passes samples unchanged.
    for (int i = 4800; i < 9600; ++i)
        ASSERT_NEAR (clean.getSample (1, i), std::tanh (input.getSample (1, i)), 0.01f) << i;

    params.drive.drvAmount = 60;
    const auto soft = rig::renderEngine (engine, BlendMode::DriveSoft, input, params);
    const auto fold = rig::renderEngine (engine, BlendMode::DriveFold, input, params);
    EXPECT_GT (std::abs (harmonicDb (soft, 1000, 3000) - harmonicDb (fold, 1000, 3000)), 1.0f);
}

TEST (DriveShapes, FastTanhFollowsTanh)
{
    std::vector<float> inputs;
    // The range runs well past 9, where a float tanh has already rounded to 1, so the saturated
    // ends are covered too.
    for (float x = -12.0f; x <= 12.0f; x += 0.00037f)
        inputs.push_back (x);

    float worst = 0.0f;
    for (float x : inputs)
        worst = std::max (worst, std::abs (fastTanh (x) - std::tanh (x)));
    EXPECT_LT (worst, 1.0e-6f);

    auto block = inputs;
    fastTanhBlock (block.data(), (int) block.size());
    // The block form must agree bit for bit with the single call, not merely stay within the
    // tolerance above.
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ (block[i], fastTanh (inputs[i])) << inputs[i];
}
