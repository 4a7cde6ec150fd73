#pragma once

// Rendering helpers for the mode checks: the engine with a neutral output chain, family runs in
// blocks, and the checks every stateful mode family shares.

#include <gtest/gtest.h>
#include "BlendProcessor.h"
#include "SignalTools.h"

#include <functional>

namespace moderender
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const float kMinus30Dbfs = std::pow (10.0f, -30.0f / 20.0f);

    // Output chain neutral: the engine's output is tanh (trim x DC-blocked mode output).
    inline BlendParams neutralParams()
    {
        BlendParams p;
        p.output.morph = 100;
        p.output.fxLowCut = 20;
        p.output.fxHiCut = 20000;
        p.output.heat = 0;
        p.output.dynamics = 0;
        p.output.clipCeilingDb = 0;
        p.output.outputVolDb = 0;
        return p;
    }

    // One block of a family, processed in place as the engine does.
    using BlockFn = std::function<void (juce::AudioBuffer<float>& block, int numSamples)>;

    // Feeds the input through in blocks of at most kBlock samples, in place.
    inline juce::AudioBuffer<float> renderInBlocks (const juce::AudioBuffer<float>& input, const BlockFn& process)
    {
        juce::AudioBuffer<float> buffer (input);
        for (int start = 0; start < buffer.getNumSamples(); start += kBlock)
        {
            const int length = std::min (kBlock, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            process (view, length);
        }
        return buffer;
    }

    inline juce::AudioBuffer<float> renderEngine (BlendProcessor& engine, BlendMode mode,
                                                  const juce::AudioBuffer<float>& input, const BlendParams& p)
    {
        return renderInBlocks (input, [&] (juce::AudioBuffer<float>& block, int)
        {
            engine.processRealtime (mode, block, block, block, block, kRate, p);
        });
    }

    // Gain at hz of a steady sine through the process, measured after it has settled.
    inline float gainAt (double hz, int channels, const BlockFn& process, int channel = 0)
    {
        const int settle = (int) (0.1 * kRate), measure = (int) (0.1 * kRate);
        const auto in = signals::sine (channels, settle + measure, hz, kRate, kMinus30Dbfs);
        const auto out = renderInBlocks (in, process);
        return signals::amplitudeAt (out.getReadPointer (channel, settle), measure, hz, kRate) / kMinus30Dbfs;
    }

    inline bool sameSamples (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        for (int c = 0; c < x.getNumChannels(); ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                if (x.getSample (c, i) != y.getSample (c, i))
                    return false;
        return true;
    }

    // A render through the engine repeats sample for sample after a new prepare.
    inline void expectRepeatsAfterPrepare (BlendMode mode, const BlendParams& p)
    {
        const auto in = signals::noise (2, (int) kRate / 2, 0.5f, 7);
        BlendProcessor engine;
        engine.prepare (2, kBlock, kRate, p);
        const auto first = renderEngine (engine, mode, in, p);
        engine.prepare (2, kBlock, kRate, p);
        const auto second = renderEngine (engine, mode, in, p);
        EXPECT_TRUE (sameSamples (first, second));
        EXPECT_GT (signals::peak (first), 0.0f);
    }

    // After a stale mark the family forgets everything: silence in gives silence out, while the
    // same family left unmarked still rings from the earlier noise.
    inline void expectStaleRestartsFromSilence (const BlockFn& process, const std::function<void()>& markStale)
    {
        const auto noise = signals::noise (2, (int) kRate / 4, 0.5f, 3);
        const auto quiet = signals::silence (2, (int) kRate / 10);

        renderInBlocks (noise, process);
        EXPECT_GT (signals::peak (renderInBlocks (quiet, process)), 1.0e-4f) << "the check needs a ringing tail";

        renderInBlocks (noise, process);
        markStale();
        markStale(); // a second mark while stale does nothing
        EXPECT_EQ (signals::peak (renderInBlocks (quiet, process)), 0.0f);
    }

    // Non-finite input counts as silence and never reaches the output or the state.
    inline void expectFiniteWithNonFiniteInput (const BlockFn& process)
    {
        auto in = signals::noise (2, 4 * kBlock, 0.5f, 5);
        in.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        in.setSample (1, 700, std::numeric_limits<float>::infinity());
        in.setSample (0, 1500, -std::numeric_limits<float>::infinity());
        const auto out = renderInBlocks (in, process);
        EXPECT_TRUE (signals::allFinite (out));
        EXPECT_GT (signals::peak (out), 0.0f);
    }
}
