#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/GrainHistory.h"

// "Cloud": at a steady rate set by grain size and density, a Hann-windowed grain replays the input from
// up to 500 ms back, transposed by a random amount within Pitch. Up to 24 grains sound at once.
class GranularFamily
{
public:
    static constexpr int kGrainCount = 24;

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const GranularParams& params);

private:
    struct GranularGrain
    {
        bool active = false;
        int source = 0;
        int age = 0;
        int length = 1;
        double rate = 1.0;
        double position = 0.0;
        double twoCos = 2.0;
        double y1 = 1.0;
        double y2 = 1.0;
    };

    struct CallSettings;

    void startGrain (const CallSettings& s);
    void renderGrain (GranularGrain& g, const grain::Routing& io, int i, int writeSlot) const;

    grain::History history;
    int writeIndex = 0;
    int maxBlock = 0;
    std::array<GranularGrain, kGrainCount> grains {};
    juce::Random random;
    double counter = grain::kCounterAfterClear;
    StaleFlag stale;
};
