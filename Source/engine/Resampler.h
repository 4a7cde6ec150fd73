#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Converts a whole recording from one sample rate to another with a windowed-sinc kernel whose
// cutoff follows the lower of the two rates, so neither direction aliases or loses pitch. The
// recording is read as a cycle: a loop converted this way still joins without a click.
// Allocates; never call it on the audio thread.
namespace Resampler
{
    // Samples the recording has at the new rate; 0 for an empty one or an unusable rate.
    int convertedLength (int length, double fromRate, double toRate) noexcept;

    // Resizes `into` to the source's channels and the converted length and fills it. Equal rates copy.
    void convert (const juce::AudioBuffer<float>& from, double fromRate, juce::AudioBuffer<float>& into, double toRate);
}
