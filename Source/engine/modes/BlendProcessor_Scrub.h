#pragma once

#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/TimeModeParts.h"

// Scrub: a delay whose read point the input's own envelope pushes back ("Scale") and which drifts
// forward or backward at a steady rate ("Bias"), wrapping with a crossfade. Runs per channel.
class ScrubFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (int channel, const float* a, const float* b, float* out, int numSamples,
              double sampleRate, const ScrubParams& params);
    // The delay the reader adds, in samples, as prepared.
    int latencySamples() const noexcept { return baseDelay; }

private:
    struct Channel
    {
        timemode::HistoryRing ring;
        float envelope = 0.0f;
        double modulation = 0.0; // extra delay from the envelope, samples
        double drift = 0.0;      // delay removed by the bias, samples
    };

    struct Settings;
    float read (const Channel& channel, double delay) const noexcept;

    std::vector<Channel> channels;
    int baseDelay = 0;
    StaleFlag stale;
};
