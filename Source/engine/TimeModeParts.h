#pragma once

#include "engine/DspGuards.h"
#include "engine/FastTanh.h"

// Building blocks shared by the time modes (Delay, Helix, Resonator, Scrub): a history ring with a
// fractional read, the loop filter with its soft saturator, and the reverb send of the echo modes.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace timemode
{
    constexpr float kPi = 3.14159265f;

    // One-pole coefficient for a corner at hz: y += (x - y) x coefficient.
    inline float coefficientAt (float hz, double sampleRate) noexcept
    {
        return 1.0f - std::exp (-2.0f * kPi * hz / (float) sampleRate);
    }

    // One-pole coefficient that settles with the time constant seconds.
    inline float coefficientForTime (double seconds, double sampleRate) noexcept
    {
        return 1.0f - std::exp (-1.0f / (float) (seconds * sampleRate));
    }

    // A dial value the loop can trust: kept in the dial's range, and a non-finite value falls back to the default.
    inline float dialValue (float value, float lowest, float highest, float fallback) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, lowest, highest) : fallback;
    }

    // tanh (x C) / C: unity gain for small signals, bounded by 1 / C.
    struct SoftSaturator
    {
        explicit SoftSaturator (float drive) noexcept : gain (1.0f + 11.0f * drive), inverse (1.0f / gain) {}

        float operator() (float x) const noexcept { return fastTanh (x * gain) * inverse; }

        float gain, inverse;
    };

    // One channel's history: write at the head, read any fractional distance behind it.
    class HistoryRing
    {
    public:
        void prepare (int length)
        {
            samples.assign ((size_t) std::max (length, 0), 0.0f);
            head = 0;
        }

        void clear() noexcept
        {
            std::fill (samples.begin(), samples.end(), 0.0f);
            head = 0;
        }

        int length() const noexcept { return (int) samples.size(); }

        void push (float x) noexcept
        {
            samples[(size_t) head] = x;
            head = head + 1 < length() ? head + 1 : 0;
        }

        // The signal `delay` samples before the next write, blended linearly between its two neighbours.
        // The distance is held inside the ring, so both indices stay within 0..length - 1.
        float readBehind (float delay) const noexcept
        {
            const int n = length();
            if (! (delay >= 1.0f)) // also catches NaN
                delay = 1.0f;
            delay = std::min (delay, (float) (n - 1));
            const int whole = (int) delay;
            const float fraction = delay - (float) whole;
            int k = head - whole;
            if (k < 0)
                k += n;
            const int older = k > 0 ? k - 1 : n - 1;
            const float near = samples[(size_t) k];
            return near + (samples[(size_t) older] - near) * fraction;
        }

    private:
        std::vector<float> samples;
        int head = 0;
    };

    // The shaping inside every time-mode loop: a low-pass, minus a slower low-pass (a gentle high-pass),
    // then soft saturation.
    struct LoopFilter
    {
        float lowPass = 0.0f, highPass = 0.0f;

        float process (float x, float lowCoef, float highCoef, const SoftSaturator& saturate) noexcept
        {
            lowPass += (x - lowPass) * lowCoef;
            highPass += (lowPass - highPass) * highCoef;
            return saturate (lowPass - highPass);
        }
    };

    // A fully wet, full-width reverb of the given room for the echo send.
    inline juce::Reverb::Parameters echoReverbSettings (float roomSize, float damping) noexcept
    {
        juce::Reverb::Parameters p;
        p.roomSize = roomSize;
        p.damping = damping;
        p.wetLevel = 1.0f;
        p.dryLevel = 0.0f;
        p.width = 1.0f;
        p.freezeMode = 0.0f;
        return p;
    }

    // The reverb on the echoes: a high-passed send per channel, reverberated after the block and added
    // to the output. Whether it runs is decided per call; switching it on starts from an empty tail.
    class EchoReverb
    {
    public:
        void prepare (int numChannels, double sampleRate, int maxBlockSize, const juce::Reverb::Parameters& settings)
        {
            send.setSize (numChannels, std::max (maxBlockSize, 1));
            sendLowPass.assign ((size_t) numChannels, 0.0f);
            sendCoef = coefficientAt (180.0f, sampleRate);
            // Settings first: the sample rate snaps the reverb's smoothed settings to them, so the first
            // render after a prepare does not glide in from the framework's defaults.
            reverb.setParameters (settings);
            reverb.setSampleRate (sampleRate);
            clear();
        }

        void clear() noexcept
        {
            send.clear();
            std::fill (sendLowPass.begin(), sendLowPass.end(), 0.0f);
            reverb.reset();
            active = false;
            channels = 0;
        }

        void begin (float space, int numSamples, int numChannels) noexcept
        {
            const bool runs = space > 0.001f && send.getNumSamples() >= numSamples;
            if (runs && ! active)
                reverb.reset();
            active = runs;
            channels = runs ? std::min (send.getNumChannels(), numChannels) : 0;
            level = 0.55f * space;
            lanes = send.getArrayOfWritePointers();
        }

        void feed (int channel, int i, float wet) noexcept
        {
            if (channel >= channels)
                return;
            float& lp = sendLowPass[(size_t) channel];
            lp += (wet - lp) * sendCoef;
            lanes[channel][i] = wet - lp;
        }

        void finish (juce::AudioBuffer<float>& out, int numSamples) noexcept
        {
            if (channels <= 0)
                return;
            if (channels >= 2)
                reverb.processStereo (lanes[0], lanes[1], numSamples);
            else
                reverb.processMono (lanes[0], numSamples);
            for (int c = 0; c < channels; ++c)
                out.addFrom (c, 0, send, c, 0, numSamples, level);
        }

        bool isActive() const noexcept { return active; }

    private:
        juce::Reverb reverb;
        juce::AudioBuffer<float> send;
        std::vector<float> sendLowPass;
        float* const* lanes = nullptr;
        float sendCoef = 0.0f, level = 0.0f;
        int channels = 0;
        bool active = false;
    };

    // The settings of one echo: the loop filter's two corners, the saturation, the loop gain and the gain of
    // the echo in the output.
    struct EchoShape
    {
        float lowCoef, highCoef;
        SoftSaturator saturate;
        float feedback, wetGain;
    };

    // The feedback loop Delay and Helix share: a history ring and a loop filter per channel, and the reverb send.
    class EchoLoop
    {
    public:
        void prepare (int numChannels, int ringLength, double sampleRate, int maxBlockSize,
                      const juce::Reverb::Parameters& reverbSettings)
        {
            rings.resize ((size_t) numChannels);
            for (auto& ring : rings)
                ring.prepare (ringLength);
            filters.assign ((size_t) numChannels, {});
            blockCapacity = std::max (maxBlockSize, 1);
            reverb.prepare (numChannels, sampleRate, maxBlockSize, reverbSettings);
        }

        void clear() noexcept
        {
            for (auto& ring : rings)
                ring.clear();
            std::fill (filters.begin(), filters.end(), LoopFilter {});
            reverb.clear();
        }

        // True when a call of this many channels and samples fits what was prepared.
        bool fits (int numChannels, int numSamples) const noexcept
        {
            return numChannels >= 1 && numSamples >= 1 && numSamples <= blockCapacity
                && ringLength() >= 1 && numChannels <= (int) rings.size();
        }

        int ringLength() const noexcept { return rings.empty() ? 0 : rings.front().length(); }

        float readBehind (int channel, float delay) const noexcept { return rings[(size_t) channel].readBehind (delay); }

        // One channel's sample: shape the tap, feed the loop with the input plus the echo, send the echo to
        // the reverb and return the input with the echo added.
        float step (int channel, int i, float in, float tap, const EchoShape& shape) noexcept
        {
            const float y = filters[(size_t) channel].process (tap, shape.lowCoef, shape.highCoef, shape.saturate);
            rings[(size_t) channel].push (in + y * shape.feedback);
            const float wet = y * shape.wetGain;
            reverb.feed (channel, i, wet);
            return in + wet;
        }

        EchoReverb reverb;

    private:
        std::vector<HistoryRing> rings;
        std::vector<LoopFilter> filters;
        int blockCapacity = 0;
    };
}
