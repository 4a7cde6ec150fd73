#include <gtest/gtest.h>
#include "SignalTools.h"

#include "engine/Resampler.h"

#include <cmath>

namespace
{
    // RMS of the difference between a converted tone and the ideal tone at the new rate.
    double errorAgainstIdeal (const juce::AudioBuffer<float>& converted, double hz, double rate, float amplitude)
    {
        double sum = 0.0;
        for (int i = 0; i < converted.getNumSamples(); ++i)
        {
            const double ideal = amplitude * std::sin (signals::kTwoPi * hz * i / rate);
            sum += std::pow (converted.getSample (0, i) - ideal, 2.0);
        }
        return std::sqrt (sum / converted.getNumSamples());
    }

    double rms (const juce::AudioBuffer<float>& b)
    {
        return b.getRMSLevel (0, 0, b.getNumSamples());
    }
}

TEST (Resampler, ConvertedLengths)
{
    struct Case { int length; double from, to; int expected; };
    for (const auto& c : { Case { 44100, 44100.0, 48000.0, 48000 }, Case { 48000, 48000.0, 44100.0, 44100 },
                           Case { 1, 96000.0, 8000.0, 1 }, Case { 0, 44100.0, 48000.0, 0 }, Case { 100, 0.0, 48000.0, 0 },
                           Case { 100, 44100.0, std::nan (""), 0 }, Case { 2000000000, 1.0, 2.0, 0 } })
        EXPECT_EQ (Resampler::convertedLength (c.length, c.from, c.to), c.expected) << c.length << " " << c.from << " " << c.to;
}

// A whole number of cycles converts to the same tone at the new rate, within the kernel's accuracy,
// up and down, and the loop's ends still meet.
TEST (Resampler, TonesKeepTheirPitchAndLevel)
{
    struct Case { double hz, from, to; };
    for (const auto& c : { Case { 1000.0, 44100.0, 48000.0 }, Case { 15000.0, 44100.0, 48000.0 },
                           Case { 1000.0, 48000.0, 44100.0 }, Case { 5000.0, 96000.0, 44100.0 } })
    {
        const auto tone = signals::sine (1, (int) c.from, c.hz, c.from, 0.5f);
        juce::AudioBuffer<float> converted;
        Resampler::convert (tone, c.from, converted, c.to);
        ASSERT_EQ (converted.getNumSamples(), (int) c.to);
        EXPECT_LT (errorAgainstIdeal (converted, c.hz, c.to, 0.5f), 0.5 * 0.002) << c.hz << " Hz " << c.from << " -> " << c.to;
    }
}

// Content above the lower rate's Nyquist frequency is removed instead of folding back.
TEST (Resampler, DownsamplingDoesNotAlias)
{
    const auto high = signals::sine (1, 96000, 30000.0, 96000.0, 0.5f);
    juce::AudioBuffer<float> converted;
    Resampler::convert (high, 96000.0, converted, 48000.0);
    EXPECT_LT (rms (converted), 0.5 * 0.001);
}

TEST (Resampler, EqualRatesCopyAndChannelsStaySeparate)
{
    auto stereo = signals::noise (2, 999, 0.7f);
    juce::AudioBuffer<float> converted;
    Resampler::convert (stereo, 48000.0, converted, 48000.0);
    ASSERT_EQ (converted.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 999; ++i)
            ASSERT_EQ (converted.getSample (c, i), stereo.getSample (c, i));

    auto leftOnly = signals::silence (2, 4410);
    for (int i = 0; i < 4410; ++i)
        leftOnly.setSample (0, i, 0.5f * (float) std::sin (signals::kTwoPi * 100.0 * i / 44100.0));
    Resampler::convert (leftOnly, 44100.0, converted, 48000.0);
    EXPECT_EQ (converted.getNumSamples(), 4800);
    EXPECT_GT (converted.getMagnitude (0, 0, 4800), 0.49f);
    EXPECT_EQ (converted.getMagnitude (1, 0, 4800), 0.0f);
}
