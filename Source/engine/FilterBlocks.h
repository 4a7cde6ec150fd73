#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/DspGuards.h"
#include "engine/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Small signal-processing building blocks shared by the engine's filter and chunk modes, written once:
// the channel guard, the state-variable filter, a biased tanh saturator and the one-pole smoother
// (biquads come from CookbookBiquad.h).
namespace blocks
{
    constexpr float kPi = 3.14159265f;
    constexpr float kTwoPi = 6.28318531f;

    // Channels a block mode processes: min (input, output), or 0 (write nothing) when there are no
    // channels or samples, more channels than prepared, or more samples than the buffers (or the
    // family's own prepared scratch) hold.
    inline int channelsToProcess (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int preparedChannels,
                                  int numSamples, int preparedSamples = std::numeric_limits<int>::max()) noexcept
    {
        const int n = std::min (in.getNumChannels(), out.getNumChannels());
        const int bufferSamples = std::min ({ in.getNumSamples(), out.getNumSamples(), preparedSamples });
        if (n < 1 || n > preparedChannels || numSamples < 1 || numSamples > bufferSamples)
            return 0;
        return n;
    }

    // A filter frequency of at least floorHz and below 0.45 x the rate. The ceiling wins when the
    // rate is so low that the floor would pass it, so tan (pi f / rate) always stays finite.
    inline float limitFrequency (float hz, float floorHz, float sampleRate) noexcept
    {
        return std::min (std::max (hz, floorHz), 0.45f * sampleRate);
    }

    // Topology-preserving state-variable filter with gain g = tan (pi f / rate) and damping k.
    struct Svf
    {
        float g = 0.0f, k = 1.0f, h = 1.0f;

        static Svf make (float g, float k) noexcept
        {
            return { g, k, 1.0f / (1.0f + k * g + g * g) };
        }

        static Svf forFrequency (float hz, float sampleRate, float k) noexcept
        {
            return make (std::tan (kPi * hz / sampleRate), k);
        }

        struct Outputs
        {
            float hp, bp, lp;
        };

        // The three responses for input u; the caller advances the integrators (see tick).
        Outputs solve (float u, float s1, float s2) const noexcept
        {
            const float hp = (u - (k + g) * s1 - s2) * h;
            const float bp = s1 + g * hp;
            return { hp, bp, s2 + g * bp };
        }

        Outputs tick (float u, float& s1, float& s2) const noexcept
        {
            const auto o = solve (u, s1, s2);
            s1 = o.bp + g * o.hp;
            s2 = o.lp + g * o.bp;
            return o;
        }
    };

    // (tanh (x gain + bias) - tanh (bias)) x makeup: a driven tanh whose bias adds even harmonics
    // without shifting silence away from zero.
    struct Saturator
    {
        float gain = 1.0f, bias = 0.0f, biasOffset = 0.0f, makeup = 1.0f;

        static Saturator make (float gain, float bias, float makeup) noexcept
        {
            return { gain, bias, fastTanh (bias), makeup };
        }

        float operator() (float x) const noexcept
        {
            return (fastTanh (x * gain + bias) - biasOffset) * makeup;
        }
    };

    // One-pole smoother y += (x - y) c, with c from a corner frequency or a time constant.
    inline float onePoleForHz (float hz, float sampleRate) noexcept
    {
        return 1.0f - std::exp (-kTwoPi * hz / sampleRate);
    }

    inline float onePoleForSeconds (float seconds, float sampleRate) noexcept
    {
        return 1.0f - std::exp (-1.0f / (seconds * sampleRate));
    }

    inline void onePoleStep (float& y, float x, float c) noexcept
    {
        y += (x - y) * c;
    }
}
