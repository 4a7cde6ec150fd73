#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// The drive shapes ("Soft", "Growl", "Fold", "Fuzz", "Roar"): one chain around a 2x oversampled
// shaper, with Fuzz's pre-emphasis and sag, a DC blocker for asymmetric shapes, a sample-and-hold
// crush and a tone low-pass. The shapes share one set of state.
class DriveFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const DriveParams& params);

private:
    struct ChannelState
    {
        float tone = 0, crushHeld = 0, dcPrevIn = 0, dcState = 0;
        float peakHold = 0, preEmphPrevIn = 0, preEmphState = 0, growlLow = 0;
    };
    struct BlockSettings;

    void clearAll();
    template <typename Shaper>
    void processBlock (const Shaper& shaper, const BlockSettings& s, const juce::AudioBuffer<float>& in,
                       juce::AudioBuffer<float>& out, int numChannels, int numSamples);
    void applyPreEmphasis (const BlockSettings& s, int numChannels, int numSamples);
    template <typename Shaper>
    void shapeOversampled (const Shaper& shaper, const BlockSettings& s, juce::dsp::AudioBlock<float>& block, int numChannels);
    template <typename Shaper>
    void shapeWithSag (const Shaper& shaper, const BlockSettings& s, juce::dsp::AudioBlock<float>& block, int numChannels);
    void writeOutput (const BlockSettings& s, juce::AudioBuffer<float>& out, int numChannels, int numSamples);

    juce::AudioBuffer<float> scratch;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::vector<ChannelState> channels;
    int preparedSamples = 0;

    float crushPhase = 1.0f;
    float fuzzEnv = 0.0f;
    bool dcPrimed = false;
    StaleFlag stale;
    int lastShape = -1;

    float peakDecay = 0.0f, envAttack = 0.0f, envRelease = 0.0f, preEmphCoef = 0.0f, splitCoef = 0.0f;
};
