#pragma once

#include "BlendParams.h"

// The seven math combiners; never marked stale, so their state survives mode switches.
class MathFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void run (int channel, const float* a, const float* b, float* out, int numSamples,
              double sampleRate, const MathParams& params);
};
