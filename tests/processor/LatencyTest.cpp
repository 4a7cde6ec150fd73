#include <gtest/gtest.h>
#include "processor/PluginProcessor.h"
#include "AllocationCounter.h"
#include "HostEvents.h"
#include "SignalTools.h"

#include <thread>

// The latency the host is told: who reports it and when, and that every mode's output (dry and wet
// alike) is its input delayed by exactly that latency.

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // A processor from the default sound, with the chain reduced to the mix and a soft clip at 0 dB.
    struct Rig
    {
        KorvaneAudioProcessor processor;
        juce::MidiBuffer midi;

        Rig()
        {
            processor.applyPresetState (juce::JSON::parse (R"({"tone": {"fxHiCut": 20000}, "levels": {"clipCeilingDb": 0}})"));
            processor.prepareToPlay (kRate, kBlock);
        }

        juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

        void set (const char* id, float plainValue) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (plainValue)); }

        void setMode (const char* name) { set (ParamIDs::mode, (float) registryIndexForName (name)); }

        // As a host's automation arrives with a block: set on the audio thread, the listeners told there.
        void automate (const char* id, float plainValue)
        {
            const float normalised = param (id).convertTo0to1 (plainValue);
            param (id).setValue (normalised);
            param (id).sendValueChangedMessageToListeners (normalised);
        }

        void render (juce::AudioBuffer<float>& audio)
        {
            for (int offset = 0; offset < audio.getNumSamples(); offset += kBlock)
            {
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), offset,
                                                std::min (kBlock, audio.getNumSamples() - offset));
                processor.processBlock (block, midi);
            }
        }

        // The Dial 1 modulator swings the resolution from 7 (steps at 0) to 12 (steps at 1) and back,
        // one step every 6000 samples, without smoothing.
        void modulateResolutionFromSevenToTwelve()
        {
            set (ParamIDs::resolution, 7.0f);
            const int t = KorvaneAudioProcessor::kFirstDialTarget;
            for (int step = 0; step < KorvaneAudioProcessor::kNumSteps; ++step)
                processor.setStepValue (t, step, (float) (step % 2));
            set (ParamIDs::modSyncFor[t], 0.0f);
            set (ParamIDs::modRateFor[t], 0.5f);
            set (ParamIDs::smoothingFor[t], 0.0f);
            set (ParamIDs::seqEnabledFor[t], 1.0f);
        }
    };

    struct Latency : ::testing::Test, Rig
    {
        HostEvents events;

        void SetUp() override { processor.addListener (&events); }
        void TearDown() override { processor.removeListener (&events); }
    };

    struct ImpulseCase
    {
        const char* mode;
        const char* flatDial; // the dial that makes the mode's wet signal a pure delay
        float flatValue;
        bool modulated;
        int latency;
    };
}

TEST_F (Latency, ReportedOnTheMessageThreadAsSoonAsTheModeOrResolutionChanges)
{
    struct Step { std::function<void()> change; int latency; };
    const Step steps[] = {
        { [&] { setMode ("Phase Swap"); }, 128 },
        { [&] { set (ParamIDs::resolution, 10.0f); }, 1024 },
        { [&] { processor.selectMode (registryIndexForName ("Scrub")); }, 1200 },
        { [&] { processor.applyPresetState (juce::JSON::parse (R"({"mode": "Vocoder", "modeDials": {"resolution": 12}})")); }, 4096 },
        { [&] { processor.selectMode (registryIndexForName ("Delay")); }, 0 },
    };
    int expectedChanges = 0;
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (processor.getLatencySamples(), step.latency);
        // A preset passes through the default mode on its way, but the host hears only where it ends.
        EXPECT_EQ (events.latencyChanges.load(), ++expectedChanges);
    }
    EXPECT_EQ (events.gesturesBegun.load(), 2);
    EXPECT_EQ (events.gesturesEnded.load(), 2);

    // An index outside the registry selects nothing.
    processor.selectMode (kNumBlendModes);
    processor.selectMode (-1);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (events.gesturesBegun.load(), 2);
    EXPECT_EQ (events.latencyChangesOffTheMessageThread.load(), 0);
}

TEST_F (Latency, HostStateReportsOnceWhereItEnds)
{
    setMode ("Spectral Gate");
    set (ParamIDs::resolution, 11.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    setMode ("Delay");
    set (ParamIDs::resolution, 3.0f);

    const int before = events.latencyChanges.load();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (processor.getLatencySamples(), 2048);
    EXPECT_EQ (events.latencyChanges.load(), before + 1);
}

// Host automation changes the mode and the resolution on the audio thread: the blocks there publish
// nothing to the host, allocate nothing, and the message thread reports the change within a tick.
TEST_F (Latency, AutomationOnTheAudioThreadIsReportedFromTheMessageThread)
{
    struct Change { const char* id; float value; int latency; };
    const Change changes[] = { { ParamIDs::mode, (float) registryIndexForName ("Phase Swap"), 128 },
                               { ParamIDs::resolution, 9.0f, 512 },
                               { ParamIDs::mode, (float) registryIndexForName ("Scrub"), 1200 },
                               { ParamIDs::mode, (float) registryIndexForName ("Vocoder"), 512 } };
    auto buffer = signals::noise (2, kBlock, 0.25f);
    render (buffer); // first-use work happens outside the counted blocks

    for (const auto& change : changes)
    {
        long allocated = 0;
        std::thread audio ([&] {
            const allocations::ScopedCounter counter;
            automate (change.id, change.value);
            for (int block = 0; block < 4; ++block)
                processor.processBlock (buffer, midi);
            allocated = counter.allocations();
        });
        audio.join();
        EXPECT_EQ (allocated, 0) << change.id;
        EXPECT_EQ (events.latencyChangesOffTheMessageThread.load(), 0) << change.id;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (processor.getLatencySamples(), change.latency) << change.id;
    }
}

// The dry copy is delayed with the wet signal, so at any Mix an impulse comes out once, at exactly
// the reported latency: also while a Dial 1 modulator moves the resolution, where the host is told
// the latency of the largest frame it reaches and smaller frames are held back to it.
TEST_F (Latency, EveryModeWithLatencyPassesAnImpulseOnceAtThatLatencyAtEveryMix)
{
    const ImpulseCase cases[] = {
        { "Spectral Gate", ParamIDs::sgThreshold, 0.0f, false, 128 },
        { "Phase Swap", ParamIDs::psAmount, 0.0f, false, 128 },
        { "Scrub", ParamIDs::scrubScale, 0.0f, false, 1200 },
        { "Spectral Gate", ParamIDs::sgThreshold, 0.0f, true, 4096 },
        { "Phase Swap", ParamIDs::psAmount, 0.0f, true, 4096 },
    };
    for (const auto& c : cases)
    {
        for (const float mix : { 0.0f, 50.0f, 100.0f })
        {
            Rig rig;
            rig.setMode (c.mode);
            rig.set (c.flatDial, c.flatValue);
            rig.set (ParamIDs::morph, mix);
            rig.set (ParamIDs::resolution, 7.0f);
            if (c.modulated)
                rig.modulateResolutionFromSevenToTwelve();
            ASSERT_EQ (rig.processor.getLatencySamples(), c.latency) << c.mode;

            // In the middle of the third modulator step (resolution 7), far from any change of order.
            const int at = 13000, expected = at + c.latency;
            auto audio = signals::impulse (2, expected + 1500, 0.1f, at);
            rig.render (audio);

            const auto label = juce::String (c.mode) + (c.modulated ? " modulated" : "") + " at Mix " + juce::String (mix);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* y = audio.getReadPointer (ch);
                EXPECT_GT (y[expected], 0.08f) << label;
                for (int i = at - 500; i < audio.getNumSamples(); ++i)
                    ASSERT_LT (i == expected ? 0.0f : std::abs (y[i]), 0.02f * y[expected]) << label << ", " << i - expected << " from the latency";
            }
        }
    }
}

// The vocoder smooths each bin's level, so an impulse smears; a steady tone, once its bins have
// settled, comes back in step with the input delayed by the latency at any Mix only when dry and
// wet are in step (the tone's period does not divide the latency, so a dry copy out of step would
// shift the sum's phase).
TEST_F (Latency, VocoderGivesASteadyToneBackInStepAtEveryMix)
{
    for (const float mix : { 0.0f, 50.0f, 100.0f })
    {
        Rig rig;
        rig.setMode ("Vocoder");
        rig.set (ParamIDs::resolution, 10.0f);
        rig.set (ParamIDs::morph, mix);
        const int latency = rig.processor.getLatencySamples();
        ASSERT_EQ (latency, 1024);

        const auto input = signals::sine (2, 48000, 440.0, kRate, 0.25f);
        auto audio = input;
        rig.render (audio);

        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 24000; i < 48000; ++i)
        {
            const double x = input.getSample (0, i - latency), y = audio.getSample (0, i);
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        EXPECT_GT (xy / std::sqrt (xx * yy), 0.995) << "Mix " << mix;
    }
}
