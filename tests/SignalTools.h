#pragma once

// Test signals and measurements shared by the engine's sound checks.

#include <juce_audio_basics/juce_audio_basics.h>
#include "BlendProcessor.h"

#include <cmath>
#include <random>

namespace signals
{
    constexpr double kTwoPi = 6.283185307179586;

    inline juce::AudioBuffer<float> silence (int channels, int samples)
    {
        juce::AudioBuffer<float> b (channels, samples);
        b.clear();
        return b;
    }

    inline juce::AudioBuffer<float> sine (int channels, int samples, double hz, double sampleRate, float amplitude)
    {
        auto b = silence (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, amplitude * (float) std::sin (kTwoPi * hz * i / sampleRate));
        return b;
    }

    inline juce::AudioBuffer<float> impulse (int channels, int samples, float amplitude = 1.0f, int at = 0)
    {
        auto b = silence (channels, samples);
        for (int c = 0; c < channels; ++c)
            b.setSample (c, at, amplitude);
        return b;
    }

    inline juce::AudioBuffer<float> constant (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
        return b;
    }

    // Seeded white noise, uniform in -amplitude..amplitude; each channel differs.
    inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, unsigned seed = 1)
    {
        auto b = silence (channels, samples);
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, amplitude * dist (rng));
        return b;
    }

    inline float rms (const float* x, int n)
    {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return n > 0 ? (float) std::sqrt (sum / n) : 0.0f;
    }

    inline float peak (const juce::AudioBuffer<float>& b)
    {
        float p = 0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            p = std::max (p, b.getMagnitude (c, 0, b.getNumSamples()));
        return p;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;
        return true;
    }

    // Amplitude of the component at hz (Hann-windowed single-bin DFT), in the signal's own units.
    inline float amplitudeAt (const float* x, int n, double hz, double sampleRate)
    {
        double re = 0, im = 0, windowSum = 0;
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (kTwoPi * i / (n - 1));
            const double phase = kTwoPi * hz * i / sampleRate;
            re += w * x[i] * std::cos (phase);
            im -= w * x[i] * std::sin (phase);
            windowSum += w;
        }
        return (float) (2.0 * std::sqrt (re * re + im * im) / windowSum);
    }

    inline float toDb (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-12f)); }

    // Output chain settings that leave a mode's own sound alone: fully wet, filters open, no heat,
    // dynamics, clip drive or gain.
    inline BlendParams neutralChain (BlendParams p = {})
    {
        p.output.morph = 100;
        p.output.fxLowCut = 20;
        p.output.fxHiCut = 20000;
        p.output.heat = 0;
        p.output.dynamics = 0;
        p.output.clipCeilingDb = 0;
        p.output.outputVolDb = 0;
        return p;
    }

    // Runs the buffer through the engine in place, block by block, as the processor does.
    inline void renderInPlace (BlendProcessor& engine, BlendMode mode, juce::AudioBuffer<float>& buffer,
                               double sampleRate, const BlendParams& params, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (blockSize, buffer.getNumSamples() - start));
            engine.processRealtime (mode, block, block, block, block, sampleRate, params);
        }
    }

    // Index of the largest magnitude of one channel within from..to (exclusive).
    inline int peakIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to)
    {
        const float* x = b.getReadPointer (channel);
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;
        return best;
    }
}
