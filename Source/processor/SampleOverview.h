#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The outline of a loaded sample that the player page draws: for each channel, the lowest and the
// highest sample of each of up to kMostStretches equal stretches of it. Made where the sample is
// loaded, so the page keeps no copy of the sample itself.
struct SampleOverview
{
    static constexpr int kMostStretches = 4096;

    int channels = 0;
    int stretches = 0;
    // Stretch s of channel c at c * stretches + s.
    std::vector<float> lows, highs;

    static SampleOverview of (const juce::AudioBuffer<float>& audio);

    // The lowest and highest sample of a channel over stretches [first, end); at least one stretch
    // is read, the last one when `first` is past it.
    juce::Range<float> span (int channel, int first, int end) const noexcept;
};
