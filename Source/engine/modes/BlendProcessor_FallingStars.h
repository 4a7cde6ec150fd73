#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/GrainHistory.h"

// "Rain": at random moments a voice replays the recent input from a random point up to 450 ms back,
// with a 3 ms attack, an exponential decay and an optional resonant band-pass. Up to 64 voices sound at once.
class FallingStarsFamily
{
public:
    static constexpr int kVoiceCount = 64;

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const FallingStarsParams& params);

private:
    // Band-pass memory of one channel: the last two inputs and outputs.
    struct BandState
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    struct StarVoice
    {
        bool active = false;
        int source = 0;
        int offset = 0;
        int age = 0;
        int attackLength = 1;
        int totalLength = 1;
        int fadeLength = 1;
        float env = 1.0f;
        float decayFactor = 0.0f;
        bool filterOn = false;
        float b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        float filterMix = 0.0f;
        float filterGain = 1.0f;
        std::array<BandState, grain::kMaxChannels> filterState {};
    };

    struct CallSettings;

    void spawnVoice (const CallSettings& s);
    void renderVoices (const grain::Routing& io, int firstSlot, int from, int to);
    int renderGains (StarVoice& v, int from, int to);
    void renderSpan (StarVoice& v, const grain::Routing& io, int slotOffset, int from, int to) const;
    template <int FixedChannels>
    void filterSpan (StarVoice& v, const float* const* rings, const grain::Routing& io, int from, int to) const;

    grain::History history;
    int writeIndex = 0;
    int maxBlock = 0;
    std::array<StarVoice, kVoiceCount> voices {};
    std::vector<float> gains;
    juce::Random random;
    double counter = grain::kCounterAfterClear;
    double nextInterval = 0.0;
    StaleFlag stale;
};
