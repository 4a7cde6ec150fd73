/*
 * Copies input A to the output per channel and works out a delay length from the sample rate.
 */
#include "BlendProcessor_Scrub.h"

#include <algorithm>
#include <cmath>

void ScrubFamily::prepare (int, double sampleRate, int)
{
    // 25 ms, rounded up to whole samples: 1102.5 becomes 1103 at 44100 Hz.
    baseDelay = (int) std::ceil (0.025 * sampleRate);
    stale = true;
}

void ScrubFamily::reset() {}

void ScrubFamily::markStale()
{
    if (stale)
        return;
    reset();
    stale = true;
}

void ScrubFamily::run (int, const float* a, const float*, float* out, int numSamples, double, const ScrubParams&)
{
    if (stale)
    {
        reset();
        stale = false;
    }
    // Placeholder until the family's processing lands.
    std::copy (a, a + numSamples, out);
}
