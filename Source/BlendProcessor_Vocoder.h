#pragma once

#include "BlendParams.h"
#include "FftBank.h"

// The FFT vocoder ("Vocoder"): a short-time Fourier bank that keeps its state across mode switches.
class VocoderFFTBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const VocoderParams& params, const FftBank& ffts);
    void run (int channel, const float* a, const float* b, float* out, int numSamples);
    int activeOrder() const noexcept { return order; }

private:
    int order = 0;
};

// The band-pass bank of the "Distorted Vocoder": up to 1024 bands, chosen by resolution 0..10.
class DistortedVocoderBank
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void prepareIfNeeded (int resolution, int numChannels, double sampleRate, const VocoderParams& params);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const VocoderParams& params);
    int activeResolution() const noexcept { return resolution; }

private:
    int resolution = -1;
};
