#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "processor/PluginProcessor.h"
#include "SignalTools.h"

#include <limits>

// A host may deactivate the input bus. The framework's wrapper then hands the processor output
// channels from a buffer of its own, which it does not clear: the effect must hear silence, write
// every output sample, and go on ringing out what it heard before.

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // What a host's scratch channels may still hold: an old sample, and a NaN among them.
    void fillWithStaleSamples (juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.9f, block.getNumSamples());
            block.setSample (c, 7, std::numeric_limits<float>::quiet_NaN());
        }
    }

    // Two processors set alike: one whose input the host deactivates, and one the host feeds zeros.
    struct Twins
    {
        KorvaneAudioProcessor deactivated, fedZeros;
        juce::MidiBuffer midi;

        explicit Twins (int registryIndex)
        {
            for (auto* p : { &deactivated, &fedZeros })
            {
                // From the default sound rather than the first factory preset a new instance loads.
                p->applyPresetState (juce::var (new juce::DynamicObject()));
                set (*p, ParamIDs::mode, (float) registryIndex);
                // A spectral frame of 128 samples, so the latency path is short and taken.
                set (*p, ParamIDs::resolution, 7.0f);
                p->prepareToPlay (kRate, kBlock);
            }
        }

        static void set (KorvaneAudioProcessor& p, const char* id, float plainValue)
        {
            auto& parameter = *p.apvts.getParameter (id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        }

        void deactivateInput()
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            ASSERT_TRUE (deactivated.setBusesLayout (layout));
            ASSERT_EQ (deactivated.getTotalNumInputChannels(), 0);
        }

        void process (KorvaneAudioProcessor& p, juce::AudioBuffer<float>& block, bool hostBypass)
        {
            if (hostBypass)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
        }

        // The same signal through both, with their inputs as they are.
        void feedBoth (const juce::AudioBuffer<float>& signal)
        {
            for (int offset = 0; offset < signal.getNumSamples(); offset += kBlock)
                for (auto* p : { &deactivated, &fedZeros })
                {
                    juce::AudioBuffer<float> block (2, kBlock);
                    for (int c = 0; c < 2; ++c)
                        block.copyFrom (c, 0, signal, c, offset, kBlock);
                    process (*p, block, false);
                }
        }

        struct Outputs
        {
            juce::AudioBuffer<float> deactivated, fedZeros;
            long allocations = 0;
        };

        // Blocks through both: stale channels to the deactivated one, zeros to the other.
        Outputs renderSilence (int blocks, bool hostBypass)
        {
            Outputs out { juce::AudioBuffer<float> (2, blocks * kBlock), juce::AudioBuffer<float> (2, blocks * kBlock) };
            juce::AudioBuffer<float> stale (2, kBlock), zeros (2, kBlock);
            for (int b = 0; b < blocks; ++b)
            {
                fillWithStaleSamples (stale);
                zeros.clear();
                {
                    allocations::ScopedCounter counter;
                    process (deactivated, stale, hostBypass);
                    out.allocations += counter.allocations();
                }
                process (fedZeros, zeros, hostBypass);
                for (int c = 0; c < 2; ++c)
                {
                    out.deactivated.copyFrom (c, b * kBlock, stale, c, 0, kBlock);
                    out.fedZeros.copyFrom (c, b * kBlock, zeros, c, 0, kBlock);
                }
            }
            return out;
        }
    };
}

TEST (DisabledInput, EveryModeRendersSilenceIntoEveryOutputSample)
{
    for (int row = 0; row < kNumBlendModes; ++row)
    {
        SCOPED_TRACE (kBlendModeRegistry[(size_t) row].name);
        Twins twins (row);
        twins.deactivateInput();
        const auto out = twins.renderSilence (4, false);
        EXPECT_TRUE (signals::allFinite (out.deactivated));
        EXPECT_TRUE (signals::sameSamples (out.deactivated, out.fedZeros))
            << "differs at sample " << signals::firstDifference (out.deactivated, out.fedZeros);
        EXPECT_EQ (out.allocations, 0);
    }
}

// Noise goes in while the input is active; then the host deactivates it. A delay's echoes and a
// reverb ring on, a spectral mode plays out what its latency held, and the host's bypass plays out
// the delayed input, exactly as when the host feeds zeros instead.
TEST (DisabledInput, WhatWasHeardBeforeRingsOutAfterTheInputIsDeactivated)
{
    struct Case { const char* mode; bool hostBypass; };
    for (const auto& c : { Case { "Delay", false }, Case { "Helix", false }, Case { "Phase Swap", false },
                           Case { "Phase Swap", true } })
    {
        SCOPED_TRACE (std::string (c.mode) + (c.hostBypass ? ", bypassed by the host" : ""));
        Twins twins (registryIndexForName (c.mode));
        twins.feedBoth (signals::noise (2, 4 * kBlock, 0.5f, 3));
        twins.deactivateInput();
        const auto out = twins.renderSilence (4, c.hostBypass);
        EXPECT_TRUE (signals::allFinite (out.deactivated));
        EXPECT_TRUE (signals::sameSamples (out.deactivated, out.fedZeros))
            << "differs at sample " << signals::firstDifference (out.deactivated, out.fedZeros);
        EXPECT_GT (signals::peak (out.deactivated), 0.01f) << "the tail rings on";
        EXPECT_EQ (out.allocations, 0);
    }
}
