#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/TimeModeParts.h"

// Resonator: a tuned comb (a plucked-string style loop) whose length follows a musical pitch and whose
// feedback makes the ring-out last the chosen time. Sized in prepare, cleared when marked stale.
class ResonatorFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const ResonatorParams& params);

private:
    struct Channel
    {
        timemode::HistoryRing ring;
        timemode::LoopFilter filter;
        float delaySmoothed = -1.0f; // loop length, samples; negative until the first call sets it
        float targetDelay = 0.0f;
        float feedback = 0.0f;
    };

    void tuneChannels (int numChannels, int numSamples, double sampleRate, float lowCoef, float ringOutSeconds,
                       float pitchHz, float spread);

    std::vector<Channel> channels;
    int blockCapacity = 0;
    float smoothCoef = 0.0f, highCoef = 0.0f;
    StaleFlag stale;
};
