#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/TimeModeParts.h"

// Delay: a feedback delay with a tone-filtered, saturating loop and a reverb on the echoes ("Space").
// Sized in prepare, cleared when marked stale.
class DelayFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const DelayParams& params);

private:
    timemode::EchoLoop loop;
    float timeSmoothed = -1.0f; // samples; negative until the first call sets it
    float timeCoef = 0.0f;
    StaleFlag stale;
};
