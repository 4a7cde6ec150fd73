#pragma once

#include "engine/DspGuards.h"
#include "engine/FastTanh.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

// Small pieces shared by the whole-block mode families: the call guard, the input copy that keeps
// non-finite samples out of filter state, the output safety net and the smoothing coefficients.
namespace familytools
{
    constexpr double kTwoPi = 6.283185307179586;

    // A call the family can serve: something to do, a valid rate, and no larger than prepared.
    inline bool callFits (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int numSamples,
                          double sampleRate, int preparedChannels, int preparedSamples) noexcept
    {
        return numSamples >= 1 && in.getNumChannels() > 0 && out.getNumChannels() > 0 && sampleRate > 0.0
            && out.getNumChannels() <= preparedChannels && numSamples <= preparedSamples;
    }

    // Input channel that feeds output channel ch: the last input channel feeds any extra outputs.
    inline int sourceChannel (const juce::AudioBuffer<float>& in, int ch) noexcept
    {
        return std::min (ch, in.getNumChannels() - 1);
    }

    // Percent dial to 0..1.
    inline float unitFromPercent (float percent) noexcept
    {
        return guard::clampFinite (percent / 100.0f, 0.0f, 1.0f);
    }

    // Copies the source channel of every destination channel below numChannels, turning non-finite
    // samples into silence. Works in place when source and destination share memory.
    inline void copyInput (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& dest, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* d = dest.getWritePointer (ch);
            if (in.hasBeenCleared())
            {
                juce::FloatVectorOperations::clear (d, numSamples);
                continue;
            }
            const float* s = in.getReadPointer (sourceChannel (in, ch));
            for (int i = 0; i < numSamples; ++i)
                d[i] = guard::finiteOrZero (s[i]);
        }
    }

    // Silences the block and returns true when any output sample is not finite, so the caller can
    // drop the state that produced it.
    inline bool silenceIfNonFinite (juce::AudioBuffer<float>& out, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (guard::hasNonFinite (out.getReadPointer (ch), numSamples))
            {
                for (int c = 0; c < numChannels; ++c)
                    out.clear (c, 0, numSamples);
                return true;
            }
        }
        return false;
    }

    // One-pole smoothing coefficient for a corner frequency: y += (x - y) x c.
    inline float onePoleCoefficient (double hz, double rate) noexcept
    {
        return (float) (1.0 - std::exp (-kTwoPi * hz / rate));
    }

    // One-pole smoothing coefficient for a time constant in seconds.
    inline float timeConstantCoefficient (double seconds, double rate) noexcept
    {
        return (float) (1.0 - std::exp (-1.0 / (seconds * rate)));
    }

    // Half-band polyphase IIR oversampler by 2^exponent, prepared and reset for the largest block.
    inline std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int exponent, int maxBlockSize)
    {
        auto os = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) std::max (1, numChannels), (size_t) exponent,
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
        os->initProcessing ((size_t) std::max (1, maxBlockSize));
        os->reset();
        return os;
    }
}
