#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// "Vowel": three parallel formant band-passes tuned along A, E, I, O, U, shifted by Throat,
// sharpened by Peak, plus an Air share of the input above 3.5 kHz.
class VowelFamily
{
public:
    static constexpr int kFormants = 3;

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const VowelParams& params);

private:
    struct Channel
    {
        std::array<float, kFormants> formantZ1 {}, formantZ2 {};
        float airLp = 0.0f;
    };

    std::vector<Channel> channels;
    StaleFlag stale;
};
