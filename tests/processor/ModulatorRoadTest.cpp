/*
 * Runs whole blocks through the processor with step modulators switched on, and checks that their
 * values reach the processing, that the live values are published, and that the stored parameters
 * stay as they were. The transport never plays, so the modulators are set to run free of it. With
 * full depth, no smoothing and all steps equal, the expected values do not depend on where in its
 * cycle a modulator stands.
 */
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "processor/PluginProcessor.h"
#include "SignalTools.h"

#include <cmath>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    // Indices of modulator targets: 11 moves the output volume, and 3 moves whichever parameter
    // the current mode has on its first dial.
    constexpr int kVolume = 11, kDial1 = 3;

    struct StoppedTransport : juce::AudioPlayHead
    {
        // A position with nothing filled in: not playing, with no tempo and no place in the song.
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo {}; }
    };

    // The processor's block road with the modulators wired in.
    struct ModulatorRoad : ::testing::Test
    {
        KorvaneAudioProcessor processor;
        StoppedTransport transport;
        juce::MidiBuffer midi;

        void SetUp() override
        {
            processor.setPlayHead (&transport);
            processor.prepareToPlay (kRate, kBlock);
        }

        void set (const char* id, float plainValue)
        {
            auto* p = processor.apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        // Sync off lets the modulator move without a host position. Depth 100 and smoothing 0 make
        // a step of 1 or -1 reach the end of the range at once.
        void runFree (int m)
        {
            set (ParamIDs::seqEnabledFor[m], 1);
            set (ParamIDs::modSyncFor[m], 0);
            set (ParamIDs::modDepthFor[m], 100);
            set (ParamIDs::smoothingFor[m], 0);
        }

        void fillSteps (int m, float value)
        {
            for (int s = 0; s < StepModulation::kNumSteps; ++s)
                processor.setStepValue (m, s, value);
        }

        void processBlock()
        {
            auto buffer = signals::sine (2, kBlock, 440.0, kRate, 0.25f);
            processor.processBlock (buffer, midi);
        }

        // Allocations made by the processor itself over a few blocks.
        int allocationsOverBlocks (int blocks)
        {
            // Made before the counter starts, so the buffer's own memory is not counted.
            auto buffer = signals::sine (2, kBlock, 440.0, kRate, 0.25f);
            allocations::ScopedCounter counter;
            for (int b = 0; b < blocks; ++b)
                processor.processBlock (buffer, midi);
            return counter.allocations();
        }
    };
}

TEST_F (ModulatorRoad, ChunksCarryTheModulatedTargets)
{
    set (ParamIDs::modsEnabled, 1);
    set (ParamIDs::mode, (float) registryIndexForName ("Delay"));
    set (ParamIDs::outputVolDb, 0);
    set (ParamIDs::dlyTime, 20);
    runFree (kVolume);
    runFree (kDial1);
    fillSteps (kVolume, -1.0f);
    fillSteps (kDial1, 1.0f);

    processBlock();
    EXPECT_TRUE (processor.liveModActive[kVolume].load());
    EXPECT_FLOAT_EQ (processor.liveModValue[kVolume].load(), -60.0f);
    // readRawParam gives the value the processing sees, here -60 from a step of -1, while the
    // parameter tree still holds 0, as checked below.
    EXPECT_FLOAT_EQ (processor.readRawParam (ParamIDs::outputVolDb), -60.0f);
    EXPECT_TRUE (processor.liveModActive[kDial1].load());
    // In the "Delay" mode the first dial is dlyTime, so a step of 1 takes it from 20 to its top of
    // 1200. A step of -1 leaves it at 20, because the stored value is already the bottom.
    EXPECT_FLOAT_EQ (processor.readRawParam (ParamIDs::dlyTime), 1200.0f);
    EXPECT_FLOAT_EQ (processor.modulatedValueForStep (kDial1, -1.0f), 20.0f);
    // The stored values never change.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::outputVolDb)->load(), 0.0f);
    // Counted only after a first block has run, so work done once at the start stays out.
    EXPECT_EQ (allocationsOverBlocks (4), 0);
}

TEST_F (ModulatorRoad, MixModulatorIsPublishedFromTheClock)
{
    set (ParamIDs::modsEnabled, 1);
    set (ParamIDs::mode, (float) registryIndexForName ("Soft"));
    set (ParamIDs::morph, 50);
    runFree (0);
    fillSteps (0, 1.0f);

    processBlock();
    EXPECT_TRUE (processor.liveModActive[0].load());
    // From a mix of 50, a full step at full depth reaches 100.
    EXPECT_FLOAT_EQ (processor.liveModValue[0].load(), 100.0f);
    EXPECT_TRUE (processor.modulatorRunning (0));
}

TEST_F (ModulatorRoad, StepEntryPointRejectsNonFiniteAndOversizedValues)
{
    // Values that are not finite are stored as 0, and 7 is clamped to 1.
    processor.setStepValue (2, 3, std::nanf (""));
    processor.setStepValue (2, 4, 7.0f);
    processor.setStepValue (2, 5, -std::numeric_limits<float>::infinity());
    EXPECT_EQ (processor.getStepValue (2, 3), 0.0f);
    EXPECT_EQ (processor.getStepValue (2, 4), 1.0f);
    EXPECT_EQ (processor.getStepValue (2, 5), 0.0f);
}
