#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/FilterBlocks.h"

// "Lowpass": a driven four-pole low-pass of two state-variable stages (the first resonant, with a
// saturated band state), whose cutoff jumps up on transients and falls back with Decay.
class AcidFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const AcidParams& params);

private:
    struct Channel
    {
        float stage1Band = 0.0f, stage1Low = 0.0f, stage2Band = 0.0f, stage2Low = 0.0f;
    };

    struct Settings;

    void followEnvelope (const juce::AudioBuffer<float>& a, int numChannels, int numSamples, const Settings& s);
    float processSample (Channel& ch, float x, int i, const Settings& s) const noexcept;

    std::vector<Channel> channels;
    // Per sample of the current block, shared by the channels: the two stages at the tracked cutoff
    // and the drive noise.
    std::vector<blocks::Svf> firstStages, secondStages;
    std::vector<float> noise;
    float envFast = 0.0f, envSlow = 0.0f;
    juce::Random random;
    StaleFlag stale;
};
