#pragma once

#include <algorithm>

// Hyperbolic tangent for per-sample soft clipping and saturation: the C library's tanhf dominates
// the cost of the driven modes and of the output chain.

// Beyond this the true value lies within 4e-7 of +-1.
constexpr float kFastTanhLimit = 7.9053111f;

// A 13/6 rational approximation for |x| <= kFastTanhLimit, within 4e-7 of the exact value.
inline float tanhRational (float x) noexcept
{
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return x * p / q;
}

// Over the whole line, never beyond +-1.
inline float fastTanh (float x) noexcept
{
    return tanhRational (std::clamp (x, -kFastTanhLimit, kFastTanhLimit));
}

// tanh (gain x + offset) over a block in place. The clamp runs as its own pass: inside the
// rational loop the compiler would branch on it and stop vectorising.
inline void fastTanhBlock (float* x, int numSamples, float gain = 1.0f, float offset = 0.0f) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        x[i] = std::clamp (x[i] * gain + offset, -kFastTanhLimit, kFastTanhLimit);
    for (int i = 0; i < numSamples; ++i)
        x[i] = tanhRational (x[i]);
}
