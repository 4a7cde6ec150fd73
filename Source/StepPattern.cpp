#include "StepPattern.h"

#include <algorithm>
#include <cmath>

float sampleStepPattern (const std::array<float, 16>& steps, double phase, float, float, SmoothingShape) noexcept
{
    // Placeholder until the step rule lands: plain steps.
    const double wrapped = phase - std::floor (phase);
    const int index = std::min (15, (int) (wrapped * 16.0));
    return steps[(size_t) index];
}
