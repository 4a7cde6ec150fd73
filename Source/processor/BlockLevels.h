#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// The level the meters show: the largest absolute sample over every channel of a view; 0 for a
// view with no channels or samples, or marked clear.
inline float peakOf (const juce::AudioBuffer<float>& view) noexcept
{
    if (view.hasBeenCleared())
        return 0.0f;
    float peak = 0.0f;
    for (int c = 0; c < view.getNumChannels(); ++c)
        peak = std::max (peak, view.getMagnitude (c, 0, view.getNumSamples()));
    return peak;
}
