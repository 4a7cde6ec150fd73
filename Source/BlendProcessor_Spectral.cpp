/*
 * Two alike banks that copy input A to the output and remember an FFT order. The order is 0 until
 * prepareIfNeeded first sets it, and reset leaves it as it is.
 */
#include "BlendProcessor_Spectral.h"

#include <algorithm>

// Placeholders until the banks' processing lands: they pass input A through.

void SpectralGateBank::reserve (int, double) {}

void SpectralGateBank::reset() {}

void SpectralGateBank::prepareIfNeeded (int newOrder, int, double, const FftBank&)
{
    // An order outside FftBank's range moves to the nearer limit, so activeOrder() can differ from
    // the one requested.
    order = juce::jlimit (FftBank::kMinOrder, FftBank::kMaxOrder, newOrder);
}

void SpectralGateBank::run (int, const float* a, const float*, float* out, int numSamples, const SpectralGateParams&)
{
    std::copy (a, a + numSamples, out);
}

void PhaseSwapBank::reserve (int, double) {}

void PhaseSwapBank::reset() {}

void PhaseSwapBank::prepareIfNeeded (int newOrder, int, double, const FftBank&)
{
    order = juce::jlimit (FftBank::kMinOrder, FftBank::kMaxOrder, newOrder);
}

void PhaseSwapBank::run (int, const float* a, const float*, float* out, int numSamples, const PhaseSwapParams&)
{
    std::copy (a, a + numSamples, out);
}
