#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

// Converts a recording from one sample rate to another with a windowed-sinc kernel whose cutoff
// follows the lower of the two rates, so neither direction aliases or loses pitch. The recording is
// read as a cycle: a loop converted this way still joins without a click. It is read and converted
// a chunk at a time, so a conversion holds the converted copy and about one chunk besides. Going
// down by 4 or more it first halves the rate in steps with a short fixed filter: the kernel never
// grows past 256 taps and the work per input sample stays bounded, however far apart the rates.
// Allocates; never call it on the audio thread.
namespace Resampler
{
    // Rates further apart than this are not converted.
    constexpr double kMostRatio = 1024.0;
    // Frames read from the recording at a time.
    constexpr int kChunkFrames = 1 << 16;

    // Samples the recording has at the new rate; 0 for an empty one, an unusable rate, rates
    // further apart than kMostRatio, or more samples than an int counts.
    int convertedLength (int length, double fromRate, double toRate) noexcept;

    // Fills channels 0 .. into.getNumChannels() - 1 of `into`, from its sample 0, with `count`
    // frames of the recording from frame `start` on; false when they could not be read.
    using Reader = std::function<bool (int start, int count, juce::AudioBuffer<float>& into)>;

    // Converts a recording of `length` frames on `channels` channels, read through `read`, into
    // `into`, sized to the channels and convertedLength (equal lengths are copied). `keepGoing` is
    // asked before each chunk: when it says no, or a read fails, the conversion stops and returns
    // false, leaving `into` unfinished. Throws std::bad_alloc when memory runs out.
    bool convert (const Reader& read, int length, int channels, double fromRate,
                  juce::AudioBuffer<float>& into, double toRate, const std::function<bool()>& keepGoing);

    // The same for a recording in memory.
    void convert (const juce::AudioBuffer<float>& from, double fromRate, juce::AudioBuffer<float>& into, double toRate);
}
