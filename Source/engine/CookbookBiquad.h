#pragma once

#include <cmath>

// Biquad designs from the audio EQ cookbook and the transposed direct form II that runs them.
// The designs are templates on the precision the caller computes in (float or double): the
// coefficients are rounded to float only at the end, so each caller keeps its own rounding.
namespace cookbook
{
    // Coefficients normalised by a0; the caller keeps the two state values per channel.
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

        // T is float, or a vector of floats that runs several channels' states at once.
        template <typename T>
        T process (T x, T& s1, T& s2) const noexcept
        {
            const T y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    template <typename T>
    Biquad normalised (T b0, T b1, T b2, T a0, T a1, T a2) noexcept
    {
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }

    // w0 = 2 pi f / rate in radians; keep f below 0.45 x the rate, where these forms are stable.
    template <typename T>
    Biquad highPass (T w0, T q) noexcept
    {
        const T c = std::cos (w0), alpha = std::sin (w0) / (2 * q);
        return normalised<T> ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    template <typename T>
    Biquad lowPass (T w0, T q) noexcept
    {
        const T c = std::cos (w0), alpha = std::sin (w0) / (2 * q);
        return normalised<T> ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    template <typename T>
    Biquad peak (T w0, T q, T gainDb) noexcept
    {
        const T A = std::pow ((T) 10, gainDb / 40);
        const T c = std::cos (w0), alpha = std::sin (w0) / (2 * q);
        return normalised<T> (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
    }

    // Shelf from its terms A = 10^(gain / 40), c = cos w0 and k = 2 sqrt (A) alpha (slope 1 gives
    // alpha = sin w0 / sqrt 2); callers form k in their own order of operations. `high` mirrors the
    // cosine terms.
    template <typename T>
    Biquad shelf (T A, T c, T k, bool high) noexcept
    {
        const T s = high ? 1 : -1;
        return normalised<T> (A * ((A + 1) + s * (A - 1) * c + k),
                              -2 * s * A * ((A - 1) + s * (A + 1) * c),
                              A * ((A + 1) + s * (A - 1) * c - k),
                              (A + 1) - s * (A - 1) * c + k,
                              2 * s * ((A - 1) - s * (A + 1) * c),
                              (A + 1) - s * (A - 1) * c - k);
    }

    // Band-pass with a constant 0 dB peak gain.
    template <typename T>
    Biquad bandPass (T w0, T q) noexcept
    {
        const T alpha = std::sin (w0) / (2 * q);
        return normalised<T> (alpha, 0, -alpha, 1 + alpha, -2 * std::cos (w0), 1 - alpha);
    }

    // The same band-pass in float, scaled by 1 / a0 instead of divided by it (a last-bit
    // difference that callers built on it keep).
    inline Biquad bandPassByReciprocal (float w0, float q) noexcept
    {
        const float alpha = std::sin (w0) / (2.0f * q);
        const float norm = 1.0f / (1.0f + alpha);
        return { alpha * norm, 0.0f, -alpha * norm, -2.0f * std::cos (w0) * norm, (1.0f - alpha) * norm };
    }
}
