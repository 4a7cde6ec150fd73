#pragma once

#include "engine/BlendParams.h"
#include "engine/FftBank.h"
#include "engine/StaleFlag.h"
#include "engine/StftBank.h"

// Short-time Fourier banks of "Spectral Gate" and "Phase Swap". Each is marked stale when its mode
// is left, so a re-entered mode starts from silence; a change of order re-prepares it inside storage
// reserved in advance. The output lags the input by one frame (2^order samples), or by the longer
// lag the call asks for.
class SpectralGateBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void markStale();
    bool isStale() const noexcept { return stale.isStale(); }
    // latency: the output lag asked for; one frame when shorter.
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts, int latency = 0);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const SpectralGateParams& params);
    int activeOrder() const noexcept { return stft.activeOrder(); }

private:
    void processFrame (StftBank::Channel& state, float threshold, float tilt, bool keyIsInput) noexcept;

    StftBank stft;
    StaleFlag stale;
};

class PhaseSwapBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void markStale();
    bool isStale() const noexcept { return stale.isStale(); }
    // latency: the output lag asked for; one frame when shorter.
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts, int latency = 0);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const PhaseSwapParams& params);
    int activeOrder() const noexcept { return stft.activeOrder(); }

private:
    void processFrame (StftBank::Channel& state, float amount, float tilt, int keyDelay) noexcept;

    StftBank stft;
    StaleFlag stale;
};
