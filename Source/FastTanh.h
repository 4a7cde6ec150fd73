#pragma once

#include <cmath>

// Hyperbolic tangent for per-sample soft clipping. The C library's tanhf goes through a slow expm1f and
// dominated the granular and math modes; this form stays within a few float ulps of it.
inline float fastTanh (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0.125f)
    {
        // Taylor series: 1 - 2 / (e + 1) would cancel away the precision of small values.
        const float x2 = x * x;
        return x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f))));
    }
    const float t = 1.0f - 2.0f / (std::exp (2.0f * magnitude) + 1.0f);
    return std::copysign (t, x);
}
