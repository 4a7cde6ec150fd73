#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "BlendParams.h"

// Mode family with time-domain state: sized in prepare, cleared when marked stale.
class BandpassFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const BandpassParams& params);

private:
    bool stale = true;
};
