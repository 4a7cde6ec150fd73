#pragma once

#include "engine/BlendParams.h"
#include "engine/FftBank.h"
#include "engine/StftBank.h"

// Short-time Fourier banks of "Spectral Gate" and "Phase Swap". Each keeps its state across mode
// switches; a change of order re-prepares it inside storage reserved in advance. The output lags
// the input by exactly one frame (2^order samples).
class SpectralGateBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const SpectralGateParams& params);
    int activeOrder() const noexcept { return stft.activeOrder(); }

private:
    void processFrame (StftBank::Channel& state, float threshold, float tilt, bool keyIsInput) noexcept;

    StftBank stft;
};

class PhaseSwapBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const PhaseSwapParams& params);
    int activeOrder() const noexcept { return stft.activeOrder(); }

private:
    void processFrame (StftBank::Channel& state, float amount, float tilt, int keyDelay) noexcept;

    StftBank stft;
};
