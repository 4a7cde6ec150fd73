/*
 * Turns a phase into a value on a looping 16-step pattern. Swing warps the wrapped phase into a
 * position whose whole part picks the step and whose fraction says how far to move towards the
 * next one, in the way the shape asks for. Nothing is kept between calls.
 */
#include "engine/StepPattern.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int kSteps = 16;
    constexpr int kPairs = kSteps / 2;

    // Rhythmic holds near the step for this fraction of it, then glides the rest of the way.
    constexpr float kGlideStart = 0.9f;
    constexpr float kGlideLength = 1.0f - kGlideStart;

    float stepAt (const std::array<float, 16>& steps, int index) noexcept
    {
        // Adding kSteps before the second remainder brings negatives into range: index -1 gives 15
        // and 16 gives 0, so the loop joins its own start.
        return steps[(size_t) ((index % kSteps + kSteps) % kSteps)];
    }

    // Harmonic mean of two neighbouring slopes: zero at a turning point, so the curve never overshoots.
    float monotoneTangent (float slopeA, float slopeB) noexcept
    {
        return slopeA * slopeB <= 0.0f ? 0.0f : 2.0f * slopeA * slopeB / (slopeA + slopeB);
    }

    float curvedValue (const std::array<float, 16>& steps, int k, float l) noexcept
    {
        const float a = stepAt (steps, k), b = stepAt (steps, k + 1);
        const float d = b - a;
        const float m0 = monotoneTangent (a - stepAt (steps, k - 1), d);
        const float m1 = monotoneTangent (d, stepAt (steps, k + 2) - b);
        const float l2 = l * l, l3 = l2 * l;
        return (2.0f * l3 - 3.0f * l2 + 1.0f) * a + (l3 - 2.0f * l2 + l) * m0
             + (3.0f * l2 - 2.0f * l3) * b + (l3 - l2) * m1;
    }

    float rhythmicProgress (float l, float smoothing) noexcept
    {
        // Progress reaches q at l = 0.9 and 1 at l = 1. Smoothing 0 therefore holds the step and
        // glides only in the last tenth, while smoothing 1 is a straight line.
        const float q = kGlideStart * smoothing;
        return l < kGlideStart ? q * (l / kGlideStart) : q + (1.0f - q) * (l - kGlideStart) / kGlideLength;
    }

    float clampUnit (float x) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : 0.0f;
    }
}

float sampleStepPattern (const std::array<float, 16>& steps, double phase, float smoothing, float swing,
                         SmoothingShape shape) noexcept
{
    // Swing lengthens the first step of each pair at the expense of the second.
    const double split = (double) clampUnit (swing) * 0.25 + 0.5;
    const double wrapped = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
    const double p = wrapped * kPairs;
    // A tiny negative phase can wrap to exactly 1.0, which makes p = 8; the clamp keeps pair at 7.
    const int pair = std::clamp ((int) p, 0, kPairs - 1);
    const double f = std::clamp (p - pair, 0.0, 1.0);
    // split stays within 0.5 to 0.75, so neither division meets zero. With split 0.75, f = 0.6
    // lies 0.8 through the first step.
    const double pos = f < split ? 2.0 * pair + f / split : 2.0 * pair + 1.0 + (f - split) / (1.0 - split);

    const int k = std::clamp ((int) pos, 0, kSteps - 1);
    const float l = (float) (pos - k);
    const float a = stepAt (steps, k);
    const float d = stepAt (steps, k + 1) - a;
    const float sigma = clampUnit (smoothing);

    switch (shape)
    {
        case SmoothingShape::Curved:   return a + sigma * (curvedValue (steps, k, l) - a);
        case SmoothingShape::Rhythmic: return a + d * rhythmicProgress (l, sigma);
        case SmoothingShape::Linear:
        default:                       return a + d * l * sigma;
    }
}
