#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// "Crush": samples the saturated input at a reduced, optionally jittered rate, quantises each
// held value to the chosen bits and tilts the result with a low-pass and a high-pass.
class CrushFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const CrushParams& params);

private:
    struct ChannelState
    {
        float held = 0, toneLp = 0, dcLp = 0;
    };
    struct CallSettings;

    void takeHold (const CallSettings& s, const juce::AudioBuffer<float>& in, int numChannels, int sample);

    std::vector<ChannelState> channels;
    int preparedSamples = 0;
    // Shared by all channels, so every channel holds at the same samples.
    float phase = 1.0f;
    float increment = 1.0f;
    juce::Random random;
    StaleFlag stale;
};
