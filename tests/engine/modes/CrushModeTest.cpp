#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_Crush.h"
#include "EngineRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;

    juce::AudioBuffer<float> render (const CrushParams& p, const juce::AudioBuffer<float>& input, double sampleRate = kRate)
    {
        CrushFamily crush;
        crush.prepare (input.getNumChannels(), sampleRate, 512);
        return rig::renderFamily (crush, input, p, sampleRate, 512);
    }

    CrushParams clean (float rate, float bits)
    {
        return { rate, bits, 0, 0, 0 };
    }

    float levelDb (const juce::AudioBuffer<float>& out, double hz, double sampleRate = kRate)
    {
        const int half = out.getNumSamples() / 2;
        return signals::toDb (signals::amplitudeAt (out.getReadPointer (0) + half, half, hz, sampleRate));
    }
}

TEST (CrushMode, HoldingMirrorsImagesAroundMultiplesOfTheRate)
{
    // Rate 6000 at 48 kHz holds every 8 samples: a 1 kHz tone gains images at 6k +- 1k and
    // 12k +- 1k, and nothing in between.
    const auto out = render (clean (6000, 16), signals::sine (1, 24000, 1000.0, kRate, 0.5f));
    const float fundamental = levelDb (out, 1000);
    for (double image : { 5000.0, 7000.0, 11000.0, 13000.0 })
        EXPECT_GT (levelDb (out, image) - fundamental, -30.0f) << image;
    for (double gap : { 3000.0, 9000.0 })
        EXPECT_LT (levelDb (out, gap) - fundamental, -70.0f) << gap;
}

TEST (CrushMode, EachAddedBitLowersTheNoiseBySixDb)
{
    // A rate at the sample rate holds every sample, so only the quantiser adds noise.
    constexpr double rate = 20000.0;
    const auto input = signals::sine (1, 20000, 997.0, rate, 0.6f);
    const auto reference = render (clean (20000, 16), input, rate);

    auto noiseDb = [&] (float bits)
    {
        auto out = render (clean (20000, bits), input, rate);
        out.addFrom (0, 0, reference, 0, 0, out.getNumSamples(), -1.0f);
        return signals::toDb (signals::rms (out.getReadPointer (0) + 2000, out.getNumSamples() - 2000));
    };

    float previous = noiseDb (5);
    for (float bits = 6; bits <= 11; ++bits)
    {
        const float current = noiseDb (bits);
        EXPECT_NEAR (previous - current, 6.02f, 1.2f) << bits;
        previous = current;
    }
}

TEST (CrushMode, ToneTiltsBetweenLowPassAndHighPass)
{
    auto input = signals::sine (1, 24000, 200.0, kRate, 0.2f);
    input.addFrom (0, 0, signals::sine (1, 24000, 5000.0, kRate, 0.2f), 0, 0, 24000);

    auto withTone = [&] (float tone)
    {
        auto p = clean (20000, 16);
        p.crsTone = tone;
        return render (p, input);
    };
    const auto flat = withTone (0), dark = withTone (-100), bright = withTone (100);

    EXPECT_LT (levelDb (dark, 5000) - levelDb (flat, 5000), -10.0f);
    EXPECT_NEAR (levelDb (dark, 200), levelDb (flat, 200), 1.0f);
    EXPECT_LT (levelDb (bright, 200) - levelDb (flat, 200), -10.0f);
    EXPECT_NEAR (levelDb (bright, 5000), levelDb (flat, 5000), 1.5f);
}

TEST (CrushMode, JitterVariesTheHoldPeriods)
{
    // Loud noise makes every hold a clear step, far above the slow drift of the 20 Hz high-pass;
    // a step too small to see only merges two periods, so spacings never come out short.
    const auto input = signals::noise (1, 9600, 1.0f, 11);
    auto stepSpacings = [&] (float jitter)
    {
        auto p = clean (6000, 16);
        p.crsJitter = jitter;
        const auto out = render (p, input);
        std::vector<int> spacings;
        int last = 0;
        for (int i = 1; i < 9600; ++i)
            if (std::abs (out.getSample (0, i) - out.getSample (0, i - 1)) > 0.01f)
            {
                spacings.push_back (i - last);
                last = i;
            }
        return spacings;
    };

    for (int spacing : stepSpacings (0))
        ASSERT_EQ (spacing % 8, 0);

    const auto jittered = stepSpacings (100); // increments 60 % either way: 5 to 20 samples
    EXPECT_GE (*std::min_element (jittered.begin(), jittered.end()), 5);
    EXPECT_LE (*std::min_element (jittered.begin(), jittered.end()), 6);
    EXPECT_GT (std::count_if (jittered.begin(), jittered.end(), [] (int s) { return s % 8 != 0; }), 300);
}
