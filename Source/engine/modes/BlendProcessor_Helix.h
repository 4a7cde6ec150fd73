#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/TimeModeParts.h"

// Helix: a feedback delay with a two-tap pitch shifter inside the loop, so every repeat is transposed
// again, fixed damping and a larger reverb. Sized in prepare, cleared when marked stale.
class HelixFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const HelixParams& params);

private:
    timemode::EchoLoop loop;
    int window = 0;             // the shifter's window, samples
    float timeSmoothed = -1.0f; // samples; negative until the first call sets it
    float phase = 0.0f;         // the first tap's extra delay inside the window, samples
    float timeCoef = 0.0f, lowCoef = 0.0f, highCoef = 0.0f;
    StaleFlag stale;
};
