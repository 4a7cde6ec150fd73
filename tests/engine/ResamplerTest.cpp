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
                           Case { 100, 44100.0, std::nan (""), 0 }, Case { 2000000000, 1.0, 2.0, 0 },
                           Case { 1000, 48000.0 * 1024.0, 48000.0, 1 }, Case { 1000, 48000.0 * 1025.0, 48000.0, 0 },
                           Case { 10, 8000.0, 8000.0 * 1025.0, 0 }, Case { 2, 2147483647.0, 48000.0, 0 } })
        EXPECT_EQ (Resampler::convertedLength (c.length, c.from, c.to), c.expected) << c.length << " " << c.from << " " << c.to;
}

// A whole number of cycles converts to the same tone at the new rate, within the kernel's accuracy,
// up and down, and the loop's ends still meet.
TEST (Resampler, TonesKeepTheirPitchAndLevel)
{
    struct Case { double hz, from, to; };
    for (const auto& c : { Case { 1000.0, 44100.0, 48000.0 }, Case { 15000.0, 44100.0, 48000.0 },
                           Case { 1000.0, 48000.0, 44100.0 }, Case { 5000.0, 96000.0, 44100.0 },
                           // far apart: the rate is first halved (five times from 768 kHz), or raised 96 times
                           Case { 1000.0, 192000.0, 48000.0 }, Case { 15000.0, 192000.0, 44100.0 },
                           Case { 1000.0, 768000.0, 8000.0 }, Case { 3000.0, 768000.0, 8000.0 }, Case { 1000.0, 8000.0, 768000.0 } })
    {
        const auto tone = signals::sine (1, (int) c.from, c.hz, c.from, 0.5f);
        juce::AudioBuffer<float> converted;
        Resampler::convert (tone, c.from, converted, c.to);
        ASSERT_EQ (converted.getNumSamples(), (int) c.to);
        EXPECT_LT (errorAgainstIdeal (converted, c.hz, c.to, 0.5f), 0.5 * 0.002) << c.hz << " Hz " << c.from << " -> " << c.to;
    }
}

// Content above the lower rate's Nyquist frequency is removed instead of folding back: just above
// it, and far above, where the halvings must remove it.
TEST (Resampler, DownsamplingDoesNotAlias)
{
    struct Case { double hz, from, to; };
    for (const auto& c : { Case { 30000.0, 96000.0, 48000.0 }, Case { 5000.0, 768000.0, 8000.0 }, Case { 200000.0, 768000.0, 8000.0 },
                           Case { 30000.0, 192000.0, 48000.0 }, Case { 90000.0, 192000.0, 48000.0 } })
    {
        const auto high = signals::sine (1, (int) c.from, c.hz, c.from, 0.5f);
        juce::AudioBuffer<float> converted;
        Resampler::convert (high, c.from, converted, c.to);
        EXPECT_LT (rms (converted), 0.5 * 0.001) << c.hz << " Hz " << c.from << " -> " << c.to;
    }
}

// A held level passes unchanged at every ratio and length, down to a recording of one sample.
TEST (Resampler, HeldLevelsStayAtEveryLength)
{
    struct Case { int length; double from, to; };
    for (const auto& c : { Case { 1, 44100.0, 48000.0 }, Case { 2, 768000.0, 8000.0 }, Case { 3, 8000.0, 768000.0 },
                           Case { 7, 96000.0, 44100.0 }, Case { 70000, 192000.0, 48000.0 }, Case { 65537, 22050.0, 48000.0 } })
    {
        const auto held = signals::constant (2, c.length, 0.5f);
        juce::AudioBuffer<float> converted;
        Resampler::convert (held, c.from, converted, c.to);
        ASSERT_EQ (converted.getNumSamples(), Resampler::convertedLength (c.length, c.from, c.to)) << c.length;
        ASSERT_EQ (converted.getNumChannels(), 2);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < converted.getNumSamples(); ++i)
                ASSERT_NEAR (converted.getSample (ch, i), 0.5f, 1.0e-5f) << c.length << " " << c.from << " -> " << c.to << " at " << i;
    }
}

// The recording is read a chunk at a time, each frame about once, and only inside it; a
// conversion stops at the next chunk when asked or when a read fails.
TEST (Resampler, ReadsTheRecordingInChunksAndStopsWhenAsked)
{
    constexpr int length = 400000;
    const auto recording = signals::noise (2, length, 0.5f);
    juce::int64 framesRead = 0;
    int reads = 0, failAtRead = -1;
    const Resampler::Reader read = [&] (int start, int count, juce::AudioBuffer<float>& into)
    {
        EXPECT_TRUE (start >= 0 && count > 0 && start + count <= length && count <= Resampler::kChunkFrames) << start << " " << count;
        EXPECT_EQ (into.getNumChannels(), 2);
        for (int c = 0; c < 2; ++c)
            into.copyFrom (c, 0, recording, c, start, count);
        framesRead += count;
        return ++reads != failAtRead;
    };

    juce::AudioBuffer<float> converted;
    for (const double from : { 768000.0, 44100.0 })
    {
        framesRead = 0;
        ASSERT_TRUE (Resampler::convert (read, length, 2, from, converted, 48000.0, [] { return true; }));
        EXPECT_EQ (converted.getNumSamples(), Resampler::convertedLength (length, from, 48000.0));
        EXPECT_LT (framesRead, length + 2 * Resampler::kChunkFrames) << from;
    }

    int asked = 0;
    EXPECT_FALSE (Resampler::convert (read, length, 2, 44100.0, converted, 48000.0, [&] { return ++asked < 3; }));
    EXPECT_EQ (asked, 3);
    reads = 0;
    failAtRead = 2;
    EXPECT_FALSE (Resampler::convert (read, length, 2, 44100.0, converted, 48000.0, [] { return true; }));
    EXPECT_EQ (reads, 2);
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
