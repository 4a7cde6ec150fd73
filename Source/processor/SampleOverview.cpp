/*
 * Reduces audio to a minimum and a maximum per stretch, which span() then combines, so a query
 * scans stretches rather than samples.
 */
#include "processor/SampleOverview.h"

SampleOverview SampleOverview::of (const juce::AudioBuffer<float>& audio)
{
    SampleOverview overview;
    const int length = audio.getNumSamples();
    overview.channels = audio.getNumChannels();
    // Audio shorter than the limit gets one stretch per sample, so no stretch is empty.
    overview.stretches = std::min (length, kMostStretches);
    overview.lows.resize ((size_t) (overview.channels * overview.stretches));
    overview.highs.resize (overview.lows.size());
    for (int c = 0; c < overview.channels; ++c)
    {
        for (int s = 0; s < overview.stretches; ++s)
        {
            // Multiplied in 64 bits because s * length can overflow an int. Each stretch ends
            // where the next starts: 10000 samples in 4096 stretches give 0-2, 2-4, 4-7.
            const auto from = (int) ((juce::int64) s * length / overview.stretches);
            const auto to = (int) ((juce::int64) (s + 1) * length / overview.stretches);
            const auto range = juce::FloatVectorOperations::findMinAndMax (audio.getReadPointer (c, from), to - from);
            const auto at = (size_t) (c * overview.stretches + s);
            overview.lows[at] = range.getStart();
            overview.highs[at] = range.getEnd();
        }
    }
    return overview;
}

juce::Range<float> SampleOverview::span (int channel, int first, int end) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, channels) || stretches == 0)
        return {};
    first = std::min (std::max (first, 0), stretches - 1);
    // A reversed or empty request still covers one stretch (first 10, end 3 reads stretch 10), so
    // min_element never dereferences an empty range.
    end = std::min (std::max (end, first + 1), stretches);
    const auto* lowest = lows.data() + channel * stretches;
    const auto* highest = highs.data() + channel * stretches;
    return { *std::min_element (lowest + first, lowest + end), *std::max_element (highest + first, highest + end) };
}
