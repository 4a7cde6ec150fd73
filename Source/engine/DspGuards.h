#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Guards that keep host settings and audio that are not finite out of the engine's arithmetic,
// shared by the engine and every mode family.
namespace guard
{
    // std::clamp lets NaN through; a value that arrives as NaN takes the lower bound instead.
    inline float clampFinite (float value, float lo, float hi) noexcept
    {
        return value >= lo ? std::min (value, hi) : lo;
    }

    inline float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }

    // True when none of the values is NaN or infinite; used to reset filter state that got poisoned.
    inline bool allFinite (std::initializer_list<float> values) noexcept
    {
        return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
    }

    // True when any sample is NaN or infinite. Works on the bit patterns so it vectorises: a float
    // is finite exactly when its magnitude bits lie below those of infinity.
    inline bool hasNonFinite (const float* samples, int numSamples) noexcept
    {
        uint32_t largest = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            largest = std::max (largest, bits & 0x7fffffffu);
        }
        return largest >= 0x7f800000u;
    }

    // Replaces NaN and infinite samples by silence; true when any was found.
    inline bool zeroNonFinite (float* samples, int numSamples) noexcept
    {
        if (! hasNonFinite (samples, numSamples))
            return false;
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
        return true;
    }
}
