#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// "Bandpass": three resonant band-passes, each swept between 100 Hz and 8 kHz by its own triangle
// oscillator and panned by a slower sine.
class BandpassFamily
{
public:
    static constexpr int kBands = 3;

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const BandpassParams& params);

private:
    struct Channel
    {
        std::array<float, kBands> ic1 {}, ic2 {};
    };

    // Filters and pan gains (even and odd channels) of one group of samples.
    struct GroupSettings;

    GroupSettings settingsForGroup (float sampleRate, float sweepRatio, float stereo, bool panned) const noexcept;

    std::vector<Channel> channels;
    std::array<float, kBands> phase {}, panPhase {};
    StaleFlag stale;
};
