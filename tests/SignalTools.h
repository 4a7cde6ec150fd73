#pragma once

// Test signals and measurements shared by the engine's sound checks.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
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

    // Seeded noise peaking at 0 dBFS.
    inline juce::AudioBuffer<float> fullScaleNoise (int channels, int samples, unsigned seed = 1)
    {
        return noise (channels, samples, 1.0f, seed);
    }

    // Seeded noise peaking at +12 dBFS (about 3.98), hotter than any sane input.
    inline juce::AudioBuffer<float> hotNoise (int channels, int samples, unsigned seed = 1)
    {
        return noise (channels, samples, 3.9810717f, seed);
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

    // Index of the first sample (over all channels) where two buffers differ; -1 when they are identical.
    inline int firstDifference (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        if (x.getNumChannels() != y.getNumChannels() || x.getNumSamples() != y.getNumSamples())
            return 0;
        for (int c = 0; c < x.getNumChannels(); ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                if (x.getSample (c, i) != y.getSample (c, i))
                    return i;
        return -1;
    }

    inline bool sameSamples (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        return firstDifference (x, y) < 0;
    }

    // Share of the power that lies at hz, measured over short frames so a slowly drifting phase or level
    // (grains, voices) still counts as that tone: 1 for a pure tone, near 0 when the tone is absent.
    inline float toneShare (const float* x, int n, double hz, double sampleRate, int frame = 2048)
    {
        double tone = 0, total = 0;
        for (int start = 0; start + frame <= n; start += frame)
        {
            const double a = amplitudeAt (x + start, frame, hz, sampleRate);
            const double r = rms (x + start, frame);
            tone += a * a / 2.0;
            total += r * r;
        }
        return total > 0 ? (float) (tone / total) : 0.0f;
    }

    inline float toDb (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-12f)); }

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
