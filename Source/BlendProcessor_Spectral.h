#pragma once

#include "BlendParams.h"
#include "FftBank.h"

// Short-time Fourier banks of Spectral Gate and Phase Swap. Each keeps its state across mode
// switches; a change of order re-prepares it inside storage reserved in advance.
class SpectralGateBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const SpectralGateParams& params);
    int activeOrder() const noexcept { return order; }

private:
    int order = 0;
};

class PhaseSwapBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const PhaseSwapParams& params);
    int activeOrder() const noexcept { return order; }

private:
    int order = 0;
};
