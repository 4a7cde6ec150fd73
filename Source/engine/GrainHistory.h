#pragma once

// Building blocks shared by the two granular modes (Rain and Cloud): the channel routing of a call,
// the clean and saturated histories of the recent input, and the Bias draw between them.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/DspGuards.h"
#include "engine/FastTanh.h"
#include "engine/StaleFlag.h"

namespace grain
{
    // Voices keep their filter state inline, so the modes process at most this many channels.
    constexpr int kMaxChannels = 8;

    // Samples-since-last-start after a clear: the first sample afterwards starts a voice at once.
    constexpr double kCounterAfterClear = 1.0e9;

    // Which input channel feeds each processed output channel of one call.
    struct Routing
    {
        int count = 0;
        const float* a[kMaxChannels] {};
        const float* b[kMaxChannels] {};
        float* out[kMaxChannels] {};
    };

    // Output channel c reads input channel min(c, last) of each input; at most kMaxChannels are processed.
    inline Routing route (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                          juce::AudioBuffer<float>& out, int historyChannels)
    {
        Routing r;
        r.count = std::min ({ out.getNumChannels(), historyChannels, kMaxChannels });
        for (int c = 0; c < r.count; ++c)
        {
            r.a[c] = a.getReadPointer (std::min (c, a.getNumChannels() - 1));
            r.b[c] = b.getReadPointer (std::min (c, b.getNumChannels() - 1));
            r.out[c] = out.getWritePointer (c);
        }
        return r;
    }

    // The family serves a call only when every buffer has channels and holds a block that fits the prepared
    // size, at a usable sample rate.
    inline bool callFits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                          const juce::AudioBuffer<float>& out, int numSamples, int maxBlock, double sampleRate) noexcept
    {
        for (const auto* buffer : { &a, &b, &out })
            if (buffer->getNumChannels() < 1 || numSamples > buffer->getNumSamples())
                return false;
        return numSamples <= maxBlock && sampleRate > 0.0 && std::isfinite (sampleRate);
    }

    // The start of every granular run. A call that does not fit leaves the output alone; otherwise a
    // stale family forgets its state, and the routing comes back (count 0 when there is nothing to play).
    template <typename Forget>
    Routing startRun (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out,
                      int numSamples, int maxBlock, double sampleRate, int historyChannels, StaleFlag& stale, Forget&& forget)
    {
        if (! callFits (a, b, out, numSamples, maxBlock, sampleRate))
            return {};
        stale.runStarting (forget);
        const auto io = route (a, b, out, historyChannels);
        if (io.count < 1 || numSamples < 1)
            return {};
        out.setNotClear();
        return io;
    }

    // Ring length for blocks of up to maxBlock samples plus historyMs of past input and a small margin.
    inline int ringLengthFor (int maxBlock, double historyMs, double sampleRate, int margin) noexcept
    {
        const double rate = std::isfinite (sampleRate) ? juce::jlimit (0.0, 1.0e6, sampleRate) : 0.0;
        return maxBlock + (int) std::ceil (historyMs * rate / 1000.0) + margin;
    }

    // Per channel, a ring of the clean first input and one of the second input through 0.4 tanh(6 x).
    class History
    {
    public:
        static constexpr int kClean = 0;
        static constexpr int kSaturated = 1;

        void prepare (int numChannels, int ringLength)
        {
            length = std::max (ringLength, 1);
            for (auto& rings : sources)
                rings.assign ((size_t) std::max (numChannels, 0), std::vector<float> ((size_t) length, 0.0f));
        }

        void clear()
        {
            for (auto& rings : sources)
                for (auto& ring : rings)
                    std::fill (ring.begin(), ring.end(), 0.0f);
        }

        int size() const noexcept { return length; }
        int channels() const noexcept { return (int) sources[kClean].size(); }

        // Stores sample i of every routed channel at slot; non-finite input is stored as silence.
        void write (const Routing& io, int i, int slot) noexcept
        {
            for (int c = 0; c < io.count; ++c)
            {
                sources[kClean][(size_t) c][(size_t) slot] = guard::finiteOrZero (io.a[c][i]);
                sources[kSaturated][(size_t) c][(size_t) slot] = 0.4f * fastTanh (6.0f * guard::finiteOrZero (io.b[c][i]));
            }
        }

        const float* ring (int source, int channel) const noexcept { return sources[source != kClean ? 1 : 0][(size_t) channel].data(); }

        // The slot lying distance samples behind slot, for 0 <= distance < size(): wrapped without a division.
        int slotBehind (int slot, int distance) const noexcept
        {
            const int behind = slot - distance;
            return behind < 0 ? behind + length : behind;
        }

    private:
        std::vector<std::vector<float>> sources[2];
        int length = 1;
    };

    // Chance that a voice reads the clean history: Bias -100 always clean, +100 always saturated, 0 half and half.
    inline float cleanProbability (float bias) noexcept
    {
        if (bias < -100.0f)
            return 1.0f;
        return juce::jlimit (0.0f, 1.0f, 0.5f - std::min (bias, 100.0f) / 200.0f);
    }

    inline int drawSource (juce::Random& random, float pClean) noexcept
    {
        return random.nextFloat() >= pClean ? History::kSaturated : History::kClean;
    }

    // Nearest integer, halves away from zero; 0 for values that are not finite.
    inline int roundToInt (double x) noexcept
    {
        return std::isfinite (x) ? (int) std::lround (std::clamp (x, -1.0e9, 1.0e9)) : 0;
    }
}
