/*
 * Copies input A's samples to the output, one channel per call, and holds no state between calls.
 */
#include "BlendProcessor_Math.h"

#include <algorithm>

void MathFamily::prepare (int, double, int) {}

void MathFamily::reset() {}

void MathFamily::run (int, const float* a, const float*, float* out, int numSamples, double, const MathParams&)
{
    // Placeholder until the family's processing lands.
    std::copy (a, a + numSamples, out);
}
