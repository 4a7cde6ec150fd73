/*
 * Drives the plug-in processor as a host would and checks what it answers: samples, levels,
 * latency, tail length, engine settings and stored steps. The fixture loads the default sound and
 * prepares the processor before a test body runs. From there a test sets parameters by plain
 * value, sends a signal through in blocks by the normal or the bypass call, and reads the results
 * back. The processor is built anew for each test but shared by the cases inside one, so settings
 * and audio history carry over from case to case unless a test overwrites them or builds its own
 * processor.
 */
#include <gtest/gtest.h>
#include "processor/PluginProcessor.h"
#include "SignalTools.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double kRate = 48000.0;
    // The block size announced in prepareToPlay. Signals are mostly sized as multiples of it, so a
    // test can tell which block a sample falls in.
    constexpr int kBlock = 512;

    struct ProcessorTest : ::testing::Test
    {
        KorvaneAudioProcessor processor;
        juce::MidiBuffer midi;

        void SetUp() override
        {
            // From the default sound rather than the first factory preset a new instance loads.
            processor.applyPresetState (juce::var (new juce::DynamicObject()));
            processor.prepareToPlay (kRate, kBlock);
        }

        // Takes the value in the parameter's own units and converts it to the 0 to 1 range that
        // hosts use. Listeners are told during the call, so whatever depends on the setting can be
        // checked straight after it.
        void set (const char* id, float plainValue)
        {
            auto* p = processor.apvts.getParameter (id);
            // A failed ASSERT returns from this helper alone: the test is marked as failed but its
            // body goes on with the setting unchanged.
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        // The mode parameter holds an index into the registry, so the name is looked up and passed
        // as a float.
        void setMode (const char* name) { set (ParamIDs::mode, (float) registryIndexForName (name)); }

        void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

        // Runs a signal through in blocks of the given size, by the host's bypass or the normal road.
        juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize, bool hostBypass)
        {
            // A copy, so the caller's input stays as it was and can be compared with the result or
            // rendered again.
            juce::AudioBuffer<float> out (input);
            for (int offset = 0; offset < out.getNumSamples(); offset += blockSize)
            {
                // The last block may be shorter: 3072 samples in blocks of 100 make 30 full blocks
                // and one of 72.
                const int n = std::min (blockSize, out.getNumSamples() - offset);
                // This buffer refers to the memory of `out` from `offset` on and owns none, so
                // processing it in place writes the result straight into `out`.
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), offset, n);
                if (hostBypass)
                    processor.processBlockBypassed (block, midi);
                else
                    process (block);
            }
            return out;
        }
    };

    // Counts the notices that carry the latency flag. Other changes come through the same callback
    // and must not count.
    struct LatencyCounter : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changes += details.latencyChanged ? 1 : 0;
        }
    };
}

TEST_F (ProcessorTest, HostFacingAnswers)
{
    EXPECT_EQ (processor.getName(), "Brimvale");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, BusLayoutsAcceptStereoOutputWithStereoOrNoInput)
{
    using Set = juce::AudioChannelSet;
    // A disabled set stands for a bus that is switched off, which is accepted for the input but
    // not for the output.
    struct Case { Set input, output; bool accepted; };
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::disabled(), Set::stereo(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::stereo(), Set::disabled(), false }, Case { Set::create5point1(), Set::stereo(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_F (ProcessorTest, ProcessedBlockPassesAudioAndPublishesLevels)
{
    set (ParamIDs::morph, 0.0f); // dry: the shared chain passes the input through
    const auto input = signals::sine (2, 4 * kBlock, 440.0, kRate, 0.25f);
    const auto output = render (input, kBlock, false);

    EXPECT_TRUE (signals::allFinite (output));
    // The amplitude is measured over samples 1024 to 2047, so what the first two blocks do after
    // the change of morph does not count.
    const int tail = 2 * kBlock;
    EXPECT_NEAR (signals::amplitudeAt (output.getReadPointer (0) + tail, tail, 440.0, kRate), 0.25f, 0.02f);
    EXPECT_NEAR (signals::amplitudeAt (output.getReadPointer (1) + tail, tail, 440.0, kRate), 0.25f, 0.02f);

    // The levels are the peaks of the last block's input and output.
    juce::AudioBuffer<float> lastOutput (output.getNumChannels(), kBlock);
    // Sample 3 * kBlock = 1536 is where the fourth and last block starts. The levels read below
    // were stored after that block, so earlier peaks must not enter the comparison.
    for (int c = 0; c < 2; ++c)
        lastOutput.copyFrom (c, 0, output, c, 3 * kBlock, kBlock);
    juce::AudioBuffer<float> lastInput (2, kBlock);
    for (int c = 0; c < 2; ++c)
        lastInput.copyFrom (c, 0, input, c, 3 * kBlock, kBlock);
    EXPECT_FLOAT_EQ (processor.inputLevel.load(), signals::peak (lastInput));
    EXPECT_FLOAT_EQ (processor.outputLevel.load(), signals::peak (lastOutput));
    EXPECT_EQ (processor.audio2Level.load(), 0.0f);
}

TEST_F (ProcessorTest, NonFiniteInputIsTreatedAsSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const char* mode : { "Soft", "Delay", "Phase Swap", "Cloud" })
    {
        setMode (mode);
        auto buffer = signals::sine (2, 4 * kBlock, 220.0, kRate, 0.5f);
        // The NaN goes to channel 0 at sample 100, plus infinity to channel 1 at 400 and minus
        // infinity to channel 0 at 700. Both channels and the first two blocks of 512 are hit.
        for (int i = 0; i < 3; ++i)
            buffer.setSample (i % 2, 100 + 300 * i, bad[i]);
        const auto output = render (buffer, kBlock, false);
        EXPECT_TRUE (signals::allFinite (output)) << mode;
        // The level belongs to the fourth block, two blocks after the last bad value: it must be
        // back within the sine's amplitude. A NaN left in the meter would fail too, since no
        // comparison with NaN holds.
        EXPECT_LE (processor.inputLevel.load(), 0.5f) << mode;
        EXPECT_TRUE (std::isfinite (processor.outputLevel.load())) << mode;

        // The same buffer still holds the bad values, because the first render worked on a copy.
        // The bypass road has to filter them as well.
        const auto bypassed = render (buffer, kBlock, true);
        EXPECT_TRUE (signals::allFinite (bypassed)) << mode;
    }
}

TEST_F (ProcessorTest, ZeroSampleBlockIsBypassedButReportsLatency)
{
    setMode ("Phase Swap");
    set (ParamIDs::resolution, 7.0f);
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    // In this mode the latency is two to the power of the resolution: 7 gives 128 samples.
    EXPECT_EQ (processor.getLatencySamples(), 128);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
    // Nothing is expected of this call but that it returns when there are no samples.
    processor.processBlockBypassed (empty, midi);
}

// A host may pass more samples than it announced: the block is cut into calls the engine was
// prepared for, and sounds as the same samples in blocks of the announced size would.
TEST_F (ProcessorTest, ABlockLongerThanPreparedSoundsLikeBlocksOfThePreparedSize)
{
    const auto input = signals::noise (2, 2 * kBlock, 0.5f, 11);
    for (const char* mode : { "Soft", "Delay", "Phase Swap", "Vocoder", "Cloud" })
    {
        juce::AudioBuffer<float> outputs[2];
        // The first pass sends all 1024 samples in one call, twice what was prepared; the second
        // sends them as two calls of 512.
        for (const int blockSize : { 2 * kBlock, kBlock })
        {
            // A new processor for each pass, so that both start from the same state and no delay
            // or grain of the first pass sounds in the second.
            KorvaneAudioProcessor fresh;
            fresh.applyPresetState (juce::JSON::parse (juce::String (R"({"mode": ")") + mode + R"("})"));
            fresh.prepareToPlay (kRate, kBlock);
            auto& out = outputs[blockSize == kBlock ? 1 : 0];
            out = input;
            for (int offset = 0; offset < out.getNumSamples(); offset += blockSize)
            {
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, offset, blockSize);
                fresh.processBlock (block, midi);
            }
        }
        // Without this check, two outputs that both equal the input would satisfy the comparison
        // below.
        EXPECT_FALSE (signals::sameSamples (outputs[0], input)) << mode << ": the long block went through unprocessed";
        EXPECT_TRUE (signals::sameSamples (outputs[0], outputs[1])) << mode << ", first difference at "
                                                                   << signals::firstDifference (outputs[0], outputs[1]);
    }
}

TEST_F (ProcessorTest, LatencyFollowsModeAndStoredResolution)
{
    LatencyCounter counter;
    processor.addListener (&counter);

    struct Case { const char* mode; float resolution; int latency; };
    // Starts from the latency in force now, so the first case counts as a change only if it really
    // differs from it.
    int expectedChanges = 0, last = processor.getLatencySamples();
    for (const auto& c : { Case { "Soft", 7, 0 }, Case { "Phase Swap", 7, 128 }, Case { "Phase Swap", 10, 1024 },
                           Case { "Spectral Gate", 3, 8 }, Case { "Delay", 3, 0 }, Case { "Vocoder", 12, 4096 } })
    {
        // The resolution first, so that each case passes through no latency of its own on the way.
        set (ParamIDs::resolution, c.resolution);
        // With the mode set first, the step from Delay to Vocoder would pass through the latency
        // of resolution 3 before reaching 4096: two changes where one is expected.
        setMode (c.mode);
        // Reported as soon as the setting changes, before any block; only when it changes.
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.mode << " " << c.resolution;
        auto buffer = signals::noise (2, kBlock, 0.1f);
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            process (buffer);
            EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.mode << " " << c.resolution;
        }
        // After the first case the latencies run 0, 128, 1024, 8, 0, 4096, which makes five
        // changes. A notice repeated by one of the processed blocks would push the counter above
        // the expected sum.
        expectedChanges += c.latency != last ? 1 : 0;
        last = c.latency;
    }
    EXPECT_EQ (counter.changes, expectedChanges);
    // The counter is a local and dies before the fixture's processor, which would otherwise keep a
    // pointer to it.
    processor.removeListener (&counter);
}

TEST_F (ProcessorTest, LatencyIsKnownWhenPreparedBeforeTheFirstBlock)
{
    setMode ("Phase Swap");
    set (ParamIDs::resolution, 7.0f);
    processor.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (processor.getLatencySamples(), 128);
}

TEST_F (ProcessorTest, ResolutionChangeIsChunkedUntilTheBankRunsAtIt)
{
    setMode ("Phase Swap");
    set (ParamIDs::resolution, 7.0f);
    auto buffer = signals::noise (2, kBlock, 0.1f);
    // One block at resolution 7 lets the bank settle there, so the pending change seen later can
    // come only from the new setting.
    process (buffer);
    EXPECT_FALSE (processor.resolutionChangePending (BlendMode::PhaseSwap));

    set (ParamIDs::resolution, 9.0f);
    EXPECT_TRUE (processor.resolutionChangePending (BlendMode::PhaseSwap));
    int blocks = 0;
    // The limit of 40 blocks, about 0.43 seconds of audio, turns a change that never completes
    // into a failed check instead of an endless loop.
    for (; blocks < 40 && processor.resolutionChangePending (BlendMode::PhaseSwap); ++blocks)
    {
        auto b = signals::noise (2, kBlock, 0.1f, (unsigned) blocks + 2);
        process (b);
        // The output must stay finite in the blocks played during the change, not just once it is
        // done.
        ASSERT_TRUE (signals::allFinite (b));
    }
    EXPECT_FALSE (processor.resolutionChangePending (BlendMode::PhaseSwap));
    EXPECT_GT (blocks, 0);
    // Modes without a spectral bank never wait for one.
    EXPECT_FALSE (processor.resolutionChangePending (BlendMode::Delay));
}

TEST_F (ProcessorTest, HostBypassOutputsTheInputDelayedByTheLatency)
{
    struct Case { const char* mode; int latency; int blockSize; };
    // Neither 100 nor 37 divides the latency of 128, so the delayed samples have to be carried
    // across block borders.
    for (const auto& c : { Case { "Soft", 0, kBlock }, Case { "Phase Swap", 128, 100 }, Case { "Phase Swap", 128, 37 } })
    {
        setMode (c.mode);
        set (ParamIDs::resolution, 7.0f);
        // The 512 silent samples are more than the longest latency here, so they push the noise of
        // the previous case out of the delay line.
        auto warmUp = signals::silence (2, kBlock);
        process (warmUp);
        ASSERT_EQ (processor.getLatencySamples(), c.latency);

        const auto input = signals::noise (2, 6 * kBlock, 0.5f, 7);
        // Earlier blocks were silent, so the first `latency` samples are silence.
        const auto output = render (input, c.blockSize, true);
        EXPECT_GT (processor.outputLevel.load(), 0.0f) << c.mode;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < c.latency; ++i)
                ASSERT_EQ (output.getSample (ch, i), 0.0f) << c.mode << " " << i;
            // Compared for exact equality: bypass may shift the samples but not alter them by any
            // gain or rounding.
            for (int i = c.latency; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - c.latency)) << c.mode << " " << i;
        }
    }
}

TEST_F (ProcessorTest, HostBypassContinuesTheInputWithoutAGap)
{
    // The bypass delay line is fed while the engine runs, so switching to bypass replays the recent input.
    setMode ("Phase Swap");
    set (ParamIDs::resolution, 7.0f);
    const auto input = signals::noise (2, 4 * kBlock, 0.5f, 3);
    juce::AudioBuffer<float> first (2, 2 * kBlock), second (2, 2 * kBlock);
    for (int c = 0; c < 2; ++c)
    {
        first.copyFrom (c, 0, input, c, 0, 2 * kBlock);
        second.copyFrom (c, 0, input, c, 2 * kBlock, 2 * kBlock);
    }
    // The result is dropped. This run matters for what it leaves in the bypass delay line.
    render (first, kBlock, false);
    const auto bypassed = render (second, kBlock, true);
    // Bypass begins at input sample 1024, so its first output must be sample 1024 - 128 = 896,
    // which arrived while the engine was still running.
    for (int i = 0; i < 2 * kBlock; ++i)
        ASSERT_EQ (bypassed.getSample (1, i), input.getSample (1, 2 * kBlock + i - 128)) << i;
}

TEST_F (ProcessorTest, TailCoversWhatTheModeRingsOut)
{
    const double infinite = std::numeric_limits<double>::infinity();
    // Equal bounds ask for an exact answer: 0 and 0 for a mode without a tail, infinite on both
    // sides for echoes that do not die away.
    struct Case { const char* mode; const char* id; float value; double atLeast; double atMost; };
    for (const auto& c : { Case { "Soft", ParamIDs::drvAmount, 100, 0.0, 0.0 },
                           Case { "Crush", ParamIDs::crsBits, 4, 0.0, 0.0 },
                           Case { "Delay", ParamIDs::dlyFeedback, 0, 0.375, 5.0 },
                           Case { "Delay", ParamIDs::dlyFeedback, 40, 2.5, 10.0 },
                           Case { "Delay", ParamIDs::dlyFeedback, 100, infinite, infinite },
                           Case { "Delay", ParamIDs::dlyFeedback, 110, infinite, infinite },
                           Case { "Helix", ParamIDs::hlxFeedback, 95, 10.0, 100.0 },
                           Case { "Resonator", ParamIDs::rsnDecay, 100, 8.0, 10.0 },
                           Case { "Resonator", ParamIDs::rsnDecay, 0, 0.04, 0.1 },
                           Case { "Rain", ParamIDs::starsDecay, 2000, 2.0, 5.0 },
                           Case { "Cloud", ParamIDs::granSize, 500, 0.5, 5.0 },
                           Case { "Lead", ParamIDs::leadSpace, 100, 1.2, 30.0 } })
    {
        setMode (c.mode);
        // Dials keep their values from case to case. The Delay feedback is still at 110 when Helix
        // is chosen, so a finite tail there shows that the other mode's dial is left out.
        set (c.id, c.value);
        const double tail = processor.getTailLengthSeconds();
        EXPECT_GE (tail, c.atLeast) << c.mode << " " << c.id << " " << c.value;
        EXPECT_LE (tail, c.atMost) << c.mode << " " << c.id << " " << c.value;
    }
}

TEST_F (ProcessorTest, TailCoversTheTopOfADialModulatorsSwing)
{
    // Dial 2 is the Delay's feedback and the Resonator's decay.
    constexpr int dial2 = 4;
    set (ParamIDs::seqEnabledFor[dial2], 1.0f);
    // A step at -1 can only lower the dial, so the tail is still that of the feedback as set, 90,
    // and stays finite.
    processor.setStepValue (dial2, 0, -1.0f);

    setMode ("Delay");
    set (ParamIDs::dlyFeedback, 90.0f);
    const double downOnly = processor.getTailLengthSeconds();
    EXPECT_TRUE (std::isfinite (downOnly));
    EXPECT_GT (downOnly, 20.0);
    // One step at the top pushes the feedback to 110 %: the echoes sustain themselves.
    processor.setStepValue (dial2, 5, 1.0f);
    // The highest step decides, wherever it stands in the pattern: the -1 at step 0 does not
    // offset the 1 at step 5.
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());

    setMode ("Resonator");
    set (ParamIDs::rsnDecay, 0.0f);
    // The steps belong to the dial position, not to the mode, so the same pattern now lifts the
    // Resonator's decay from 0 to the range that a decay of 100 gives.
    EXPECT_GE (processor.getTailLengthSeconds(), 8.0);
    set (ParamIDs::seqEnabledFor[dial2], 0.0f);
    // The steps remain stored, but a modulator that is off adds nothing, and the tail falls back
    // to that of the decay as set.
    EXPECT_LT (processor.getTailLengthSeconds(), 0.1);
}

TEST_F (ProcessorTest, TailOfANonFiniteDialIsTheTailOfItsDefault)
{
    setMode ("Delay");
    const double atDefault = processor.getTailLengthSeconds();
    // The framework stores whatever a host sets, NaN included; the engine runs such a dial at its default.
    processor.apvts.getParameter (ParamIDs::dlyFeedback)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    processor.apvts.getParameter (ParamIDs::dlyTime)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    // NaN equals nothing, itself included, so this also fails if the bad dial reaches the result.
    EXPECT_EQ (processor.getTailLengthSeconds(), atDefault);
}

TEST_F (ProcessorTest, EngineSettingsConvertAtTheReader)
{
    set (ParamIDs::vocDrive, 80.0f);
    set (ParamIDs::biChunk, 2.0f);
    set (ParamIDs::relayPulse, 116.0f);
    set (ParamIDs::resolution, 9.0f);
    setMode ("Divide");
    auto p = processor.readBlendParams();
    // Percentages become fractions, so 80 reads as 0.8, while the choice at index 2 reads as a
    // group of 4 bins.
    EXPECT_FLOAT_EQ (p.vocoder.vocDrive, 0.8f);
    EXPECT_EQ (p.binInterleave.binsPerGroup, 4);
    EXPECT_EQ (p.relay.pattern, 116);
    EXPECT_TRUE (p.relay.random);
    EXPECT_EQ (p.phaseSwap.resolution, 9);
    EXPECT_EQ (p.math.op, MathOp::Divide);
    // From here on the values were not set by this test: they come from the default sound, and the
    // tempo is read with no play head attached.
    EXPECT_EQ (p.drive.shape, 0);
    EXPECT_EQ (p.lead.tempo, 120.0);
    EXPECT_NEAR (p.output.clipCeilingDb, -0.3f, 1.0e-5f);
    EXPECT_FLOAT_EQ (p.output.fxHiCut, 8000.0f);

    // The same parameter carries both pattern and random flag: 116 reads as random, 5 as a fixed
    // pattern.
    set (ParamIDs::relayPulse, 5.0f);
    EXPECT_FALSE (processor.readBlendParams().relay.random);
}

TEST_F (ProcessorTest, StepStoreIgnoresIndicesOutOfRange)
{
    // Step 15 is the last one, as the write to step 16 below is ignored.
    processor.setStepValue (3, 15, 0.75f);
    EXPECT_EQ (processor.getStepValue (3, 15), 0.75f);
    processor.setStepValue (12, 0, 1.0f);
    processor.setStepValue (-1, 0, 1.0f);
    processor.setStepValue (0, 16, 1.0f);
    // Reading out of range answers 0 instead of touching memory outside the store.
    EXPECT_EQ (processor.getStepValue (12, 0), 0.0f);
    EXPECT_EQ (processor.getStepValue (-1, 0), 0.0f);
    EXPECT_EQ (processor.getStepValue (0, 16), 0.0f);
    EXPECT_FALSE (processor.modulatorRunning (-1));
    EXPECT_FALSE (processor.modulatorRunning (12));
}

TEST_F (ProcessorTest, TrackNameFollowsTheHost)
{
    EXPECT_EQ (processor.getHostTrackName(), "");
    juce::AudioProcessor::TrackProperties properties;
    properties.name = "Lead Vox";
    processor.updateTrackProperties (properties);
    EXPECT_EQ (processor.getHostTrackName(), "Lead Vox");
    // Properties without a name clear the earlier one, so an old track name does not linger.
    processor.updateTrackProperties ({});
    EXPECT_EQ (processor.getHostTrackName(), "");
}
