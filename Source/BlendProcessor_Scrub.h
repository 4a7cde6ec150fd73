#pragma once

#include "BlendParams.h"

// Scrub: a push-and-drift reader over a short history; runs per channel.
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
    bool stale = true;
    int baseDelay = 0;
};
