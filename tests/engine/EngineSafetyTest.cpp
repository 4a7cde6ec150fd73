/*
 * Runs the engine through each row of the mode registry and checks that processing leaves the heap
 * alone, output stays finite and under the ceiling times the volume, non-finite input counts as
 * silence, and NaN settings do no lasting harm. The rig turns a row into a mode and its
 * parameters, and is prepared before it processes. The sweep function is handed to it as a
 * callback that edits the parameters from the sample position. The first test proves that the
 * allocation counter works, since a counter that saw nothing would let the heap test pass.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "EngineRig.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // Moves the spectral resolution every 1000 samples, so banks re-prepare and fade while playing.
    void sweepResolution (BlendParams& p, int64_t firstSample)
    {
        static constexpr int kResolutions[] = { 7, 10, 3, 12, 0, 9 };
        // Dividing by 1000 picks the entry by sample position: a chunk starting at 2500 gets index
        // 2, resolution 3, and one at 6000 wraps back to 7. Positions must not be negative.
        const int r = kResolutions[(firstSample / 1000) % 6];
        p.vocoder.resolution = p.spectralGate.resolution = p.phaseSwap.resolution = r;
    }

    // Keeps the compiler from dropping an allocation whose result is never read.
    void escape (void* p)
    {
        asm volatile ("" : : "g" (p) : "memory");
    }

    // First index where the two buffers differ, or -1.
    int firstDifference (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        // The size comes from x, so y must be at least as large. NaN differs from everything,
        // itself included, so a NaN in x or y counts as a difference.
        for (int c = 0; c < x.getNumChannels(); ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                if (x.getSample (c, i) != y.getSample (c, i))
                    return i;
        return -1;
    }
}

TEST (RigAllocationCounter, SeesEveryWayIntoTheHeapOnlyWhileArmed)
{
    {
        allocations::ScopedCounter counter;
        auto owned = std::make_unique<int[]> (16);
        escape (owned.get());
        void* raw = std::malloc (32);
        escape (raw);
        std::free (raw);
        juce::AudioBuffer<float> buffer (2, 64);
        escape (buffer.getWritePointer (0));
        // The array, the malloc and the buffer make at least three allocations. Only the malloc
        // has been freed at this point, since the other two live until the block ends.
        EXPECT_GE (counter.allocations(), 3);
        EXPECT_GE (counter.frees(), 1);
    }
    allocations::ScopedCounter counter;
    allocations::disarm();
    auto unseen = std::make_unique<float[]> (8);
    escape (unseen.get());
    EXPECT_EQ (allocations::count(), 0);
}

class EngineAllocation : public ::testing::TestWithParam<int> {};

TEST_P (EngineAllocation, NoModeAllocatesWhileProcessing)
{
    const int blockSize = GetParam();
    for (const int chunkSize : { 0, 64, 17 })
    {
        rig::Settings settings;
        settings.blockSize = blockSize;
        settings.chunkSize = chunkSize;
        const auto input = signals::noise (2, std::max (2 * blockSize, 6000), 0.5f);

        // Prepared once and kept across the rows, so that its calls below move from one row's mode
        // to the next without a prepare in between.
        rig::EngineRig switching (settings);
        switching.prepare (BlendParams {});
        for (int row = 0; row < kNumBlendModes; ++row)
        {
            // A fresh engine's first calls, with the resolution moving under the spectral banks.
            rig::EngineRig fresh (settings);
            auto p = rig::paramsForRow (row);
            fresh.prepare (p);
            auto audio = input;
            auto shortAudio = signals::noise (2, blockSize, 0.5f);
            {
                // The audio buffers and parameters are made before the counter starts, as filling
                // a new buffer allocates and would be counted against the engine.
                allocations::ScopedCounter counter;
                fresh.process (rig::modeForRow (row), p, audio, sweepResolution);
                // Mode switches reset families on the audio thread; that must not allocate either.
                switching.process (rig::modeForRow (row), p, shortAudio, sweepResolution);
                EXPECT_EQ (counter.allocations(), 0)
                    << kBlendModeRegistry[(size_t) row].name << ", block " << blockSize << ", chunk " << chunkSize;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, EngineAllocation, ::testing::Values (1, 64, 512, 4096));

class EngineBounds : public ::testing::TestWithParam<double> {};

TEST_P (EngineBounds, OutputStaysFiniteAndUnderCeilingTimesVolume)
{
    const double rate = GetParam();
    const int n = 8192;
    const std::vector<std::pair<const char*, juce::AudioBuffer<float>>> inputs {
        { "+12 dBFS noise", signals::hotNoise (2, n) },
        { "DC", signals::constant (2, n, -1.0f) },
        { "impulse", signals::impulse (2, n, 1.0f, 100) },
    };
    for (int row = 0; row < kNumBlendModes; ++row)
        for (const bool top : { false, true })
        {
            auto p = rig::paramsForRow (row);
            rig::extremeModeSettings (p, top);
            rig::extremeChainSettings (p, top);
            // Both settings are in dB, so the bound is the product of two gains: a ceiling of -6
            // dB with a volume of +6 dB would give 0.501 * 1.995 = 1.
            const float bound = std::pow (10.0f, p.output.clipCeilingDb / 20.0f) * std::pow (10.0f, p.output.outputVolDb / 20.0f);
            for (const auto& [name, input] : inputs)
            {
                rig::Settings s;
                s.sampleRate = rate;
                rig::EngineRig r (s);
                r.prepare (p);
                const auto out = r.render (rig::modeForRow (row), p, input);
                const auto where = std::string (kBlendModeRegistry[(size_t) row].name) + (top ? " at max, " : " at min, ")
                                   + name + ", " + std::to_string ((int) rate) + " Hz";
                ASSERT_TRUE (signals::allFinite (out)) << where;
                EXPECT_LE (signals::peak (out), bound * 1.0001f) << where;
            }
        }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, EngineBounds, ::testing::Values (32000.0, 44100.0, 48000.0, 96000.0));

TEST (EngineNonFinite, InputNaNAndInfinityActAsSilenceInEveryMode)
{
    const auto clean = signals::noise (2, 4096, 0.5f);
    const struct { int channel, index; float value; } poison[] = {
        { 0, 100, std::numeric_limits<float>::quiet_NaN() },
        { 0, 1000, std::numeric_limits<float>::infinity() },
        { 1, 2000, -std::numeric_limits<float>::infinity() },
    };
    auto poisoned = clean, zeroed = clean;
    for (const auto& p : poison)
    {
        poisoned.setSample (p.channel, p.index, p.value);
        zeroed.setSample (p.channel, p.index, 0.0f);
    }
    for (int row = 0; row < kNumBlendModes; ++row)
    {
        const auto fromPoisoned = rig::renderMode (row, {}, poisoned);
        const auto fromZeroed = rig::renderMode (row, {}, zeroed);
        EXPECT_EQ (firstDifference (fromPoisoned, fromZeroed), -1) << kBlendModeRegistry[(size_t) row].name;
    }
}

TEST (EngineNonFinite, NaNSettingsForOneChunkDoNotSilenceWhatFollows)
{
    const auto input = signals::noise (2, 8192, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int row = 0; row < kNumBlendModes; ++row)
    {
        const auto normal = rig::paramsForRow (row);
        rig::EngineRig r;
        r.prepare (normal);
        // The settings go back to normal at the start of each callback, so the NaNs reach only
        // chunks that begin in samples 1024 to 1087 and whatever follows runs on good values.
        const auto out = r.render (rig::modeForRow (row), normal, input, [&] (BlendParams& p, int64_t at) {
            p = normal;
            if (at >= 1024 && at < 1088)
            {
                rig::setModeDials (p, [nan] (float, float) { return nan; });
                auto& o = p.output;
                o.morph = o.fxLowCut = o.heat = o.fxHiCut = o.dynamics = o.dynRelease = o.clipCeilingDb = o.outputVolDb = nan;
                p.mixModulator.enabled = true;
                p.mixModulator.depth = nan;
            }
        });
        const auto name = kBlendModeRegistry[(size_t) row].name;
        ASSERT_TRUE (signals::allFinite (out)) << name;
        // Measures the last quarter of the render, 5056 samples after the NaN window closed, which
        // leaves the mode time to recover.
        EXPECT_GT (signals::rms (out.getReadPointer (0, 6144), 2048), 0.001f) << name << " stayed silent";
    }
}
