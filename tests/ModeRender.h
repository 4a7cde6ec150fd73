#pragma once

// The checks every stateful mode family shares, on top of the rig's block rendering.

#include <gtest/gtest.h>
#include "EngineRig.h"

#include <functional>

namespace moderender
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const float kMinus30Dbfs = std::pow (10.0f, -30.0f / 20.0f);

    using rig::BlockFn;

    // Feeds the input through in blocks of at most kBlock samples, in place.
    inline juce::AudioBuffer<float> renderInBlocks (const juce::AudioBuffer<float>& input, const BlockFn& process)
    {
        return rig::renderInBlocks (input, process, kBlock);
    }

    // Gain at hz of a steady sine through the process, measured after it has settled.
    inline float gainAt (double hz, int channels, const BlockFn& process, int channel = 0)
    {
        const int settle = (int) (0.1 * kRate), measure = (int) (0.1 * kRate);
        const auto in = signals::sine (channels, settle + measure, hz, kRate, kMinus30Dbfs);
        const auto out = renderInBlocks (in, process);
        return signals::amplitudeAt (out.getReadPointer (channel, settle), measure, hz, kRate) / kMinus30Dbfs;
    }

    // A render through the engine, with the chain neutral, repeats sample for sample after a new prepare.
    inline void expectRepeatsAfterPrepare (BlendMode mode, BlendParams p = {})
    {
        rig::neutralChain (p);
        const auto in = signals::noise (2, (int) kRate / 2, 0.5f, 7);
        BlendProcessor engine;
        engine.prepare (2, kBlock, kRate, p);
        const auto first = rig::renderEngine (engine, mode, in, p, kRate, kBlock);
        engine.prepare (2, kBlock, kRate, p);
        const auto second = rig::renderEngine (engine, mode, in, p, kRate, kBlock);
        EXPECT_TRUE (signals::sameSamples (first, second));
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
