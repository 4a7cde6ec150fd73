#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "BlendParams.h"

// Mode family with time-domain state: sized in prepare, cleared when marked stale.
class FallingStarsFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const FallingStarsParams& params);

private:
    bool stale = true;
};
