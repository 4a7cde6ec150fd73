/*
 * Two vocoder banks that copy input A to the output; one remembers a clamped FFT order, the other
 * a clamped resolution.
 */
#include "BlendProcessor_Vocoder.h"

#include <algorithm>

// Placeholders until the banks' processing lands: they pass input A through.

void VocoderFFTBank::reserve (int, double) {}

void VocoderFFTBank::reset() {}

void VocoderFFTBank::prepareIfNeeded (int newOrder, int, double, const VocoderParams&, const FftBank&)
{
    order = juce::jlimit (FftBank::kMinOrder, FftBank::kMaxOrder, newOrder);
}

void VocoderFFTBank::run (int, const float* a, const float*, float* out, int numSamples)
{
    std::copy (a, a + numSamples, out);
}

void DistortedVocoderBank::prepare (int, double, int)
{
    // The clamp below never yields -1, so activeResolution() shows that none has been chosen since
    // prepare.
    resolution = -1;
}

void DistortedVocoderBank::reset() {}

void DistortedVocoderBank::prepareIfNeeded (int newResolution, int, double, const VocoderParams&)
{
    // Out-of-range requests take the nearer end: 12 becomes 10.
    resolution = juce::jlimit (0, 10, newResolution);
}

void DistortedVocoderBank::run (int, const float* a, const float*, float* out, int numSamples, const VocoderParams&)
{
    std::copy (a, a + numSamples, out);
}
