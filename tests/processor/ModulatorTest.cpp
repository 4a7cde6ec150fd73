/*
 * Tests the step modulators without the processor: the step store, the rules that turn a step into
 * a parameter value, the clock that moves each modulator's phase, and the publishing of live
 * values. A block goes through them in order: settings and host timing are read, advance returns a
 * clock, refreshOverrides fills one slot per target for an offset inside the block, and
 * publishOverrides makes the slots visible through shared atomics. Target 0, the mix, takes its
 * own way: it has no slot, travels inside the clock, and is published by advance itself.
 */
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "ParameterHost.h"
#include "processor/StepModulators.h"

#include <cmath>
#include <limits>

namespace
{
    using namespace StepModulation;

    // Reports no position at all until set is called; a test can empty it again to act as a host
    // that gives none.
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override { return position; }

        void set (int numerator, int denominator, double bpm, double ppq, bool playing)
        {
            PositionInfo info;
            info.setTimeSignature (TimeSignature { numerator, denominator });
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            position = info;
        }
    };

    // Modulator targets by index. Target 6 is a dial, so its parameter depends on the selected
    // mode.
    constexpr int kVolume = 11, kLowCut = 9, kHiCut = 10, kTube = 1, kDial4 = 6;

    class ModulatorFixture : public ::testing::Test
    {
    protected:
        ParameterHost host;
        StepStore steps;
        std::array<std::atomic<double>, kNumModulators> modPhase {};
        std::array<std::atomic<float>, kNumModulators> liveValue {};
        std::array<std::atomic<bool>, kNumModulators> liveActive {};
        // Built from the tree, the step store and the three arrays, so those members must be
        // declared above it. The tests read the arrays to see what was published.
        StepModulators modulators { host.apvts, steps, { modPhase, liveValue, liveActive } };
        FakePlayHead playHead;

        void set (const juce::String& id, float plainValue)
        {
            auto* parameter = host.apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        void setModulator (int m, ParamIDs::ModulatorIds& ids, float plainValue)
        {
            set (ids[m], plainValue);
        }

        // Leaves depth and smoothing at their defaults, so a test that needs exact step values
        // must set the smoothing itself.
        void runFree (int m, float rateHz)
        {
            setModulator (m, ParamIDs::seqEnabledFor, 1);
            setModulator (m, ParamIDs::modSyncFor, 0);
            setModulator (m, ParamIDs::modRateFor, rateHz);
        }

        void selectMode (const char* menuName)
        {
            set ("mode", (float) registryIndexForName (menuName));
        }

        // Plays one block: the returned clock holds the phase at the start of the block, and the
        // next call carries on where this block ended.
        ModulatorClock block (double sampleRate, int samples)
        {
            return modulators.advance (modulators.readClockSettings(), HostTiming::fromPlayHead (&playHead), sampleRate, samples);
        }
    };
}

//==============================================================================
TEST (Modulator, StepStoreKeepsValuesFiniteAndInRange)
{
    StepStore store;
    struct Case { float in, stored; };
    const Case cases[] = {
        { 0.5f, 0.5f }, { 3.0f, 1.0f }, { -2.0f, -1.0f }, { std::nanf (""), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f }, { -std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const auto& c : cases)
    {
        // All cases write the same cell, so the 0 after "nan" was really stored: the -1 from the
        // case before is gone. Infinities also become 0 instead of being clamped to 1 or -1.
        store.set (4, 7, c.in);
        EXPECT_EQ (store.get (4, 7), c.stored) << c.in;
    }

    // Writes outside 12 targets of 16 steps are dropped and reads there give 0. The last check
    // shows that row 0 was not touched by its out-of-range neighbours.
    store.set (12, 0, 0.5f);
    store.set (-1, 0, 0.5f);
    store.set (0, 16, 0.5f);
    for (const auto& [m, s] : { std::pair { 12, 0 }, std::pair { -1, 0 }, std::pair { 0, 16 }, std::pair { 0, -1 } })
        EXPECT_EQ (store.get (m, s), 0.0f) << m << "/" << s;
    EXPECT_EQ (store.row (0), Row {});
}

TEST_F (ModulatorFixture, OverrideTable)
{
    // The low cut runs from 20 to 2000 on a curve, so half of its dial travel is about 216 and
    // three quarters about 779. Moving from half by 50 percent of the remaining travel gives 0.5 +
    // 0.5 * 0.5 = 0.75, which is the expected value of that case.
    const float lowCutMid = 20.0f + 1980.0f * std::pow (0.5f, 1.0f / 0.3f);
    const float lowCutThreeQuarters = 20.0f + 1980.0f * std::pow (0.75f, 1.0f / 0.3f);

    struct Case
    {
        const char* name;
        int target;
        const char* id;
        float stored, depth, step, expected;
    };
    // A step moves the stored value towards the top when positive and towards the bottom when
    // negative, by step times depth of the way left. Volume 0 with step -1 at depth 50 goes half
    // the way to -60, so -30. A value already at the end it is pushed towards stays there, a step
    // of 5 counts as 1, and a step that is not finite changes nothing.
    const Case cases[] = {
        { "volume up to the top",             kVolume, "outputVolDb", 0, 100, 1, 6 },
        { "volume down to the bottom",        kVolume, "outputVolDb", 0, 100, -1, -60 },
        { "volume half depth",                kVolume, "outputVolDb", 0, 50, -1, -30 },
        { "low cut from its bottom",          kLowCut, "fxLowCut", 20, 100, 1, 2000 },
        { "low cut stays at its bottom",      kLowCut, "fxLowCut", 20, 100, -1, 20 },
        { "low cut moves in dial travel",     kLowCut, "fxLowCut", lowCutMid, 50, 1, lowCutThreeQuarters },
        { "high cut to its bottom",           kHiCut, "fxHiCut", 8000, 100, -1, 200 },
        { "full tube cannot go higher",       kTube, "heat", 100, 100, 1, 100 },
        { "full tube down to nothing",        kTube, "heat", 100, 100, -1, 0 },
        { "full tube half depth",             kTube, "heat", 100, 50, -1, 50 },
        { "dynamics quarter depth",           2, "dynamics", 0, 25, 1, 25 },
        { "release to its top",               8, "dynRelease", 80, 100, 1, 2000 },
        { "non-finite step leaves the value", kTube, "heat", 30, 100, std::nanf (""), 30 },
        { "oversized step is clamped",        kTube, "heat", 30, 100, 5, 100 },
    };

    for (const auto& c : cases)
    {
        // Both stored value and depth are set for every case, so the order of the table does not
        // matter.
        set (c.id, c.stored);
        setModulator (c.target, ParamIDs::modDepthFor, c.depth);
        const auto result = modulators.modOverrideForStep (c.target, c.step);
        ASSERT_NE (result.paramId, nullptr) << c.name;
        EXPECT_STREQ (result.paramId, c.id) << c.name;
        // The tolerance grows with the value and has a small fixed part for an expected 0: for
        // 2000 it is 0.201.
        EXPECT_NEAR (result.value, c.expected, std::abs (c.expected) * 1.0e-4f + 1.0e-3f) << c.name;
        EXPECT_FLOAT_EQ (modulators.modulatedValueForStep (c.target, c.step), result.value) << c.name;
    }
}

TEST_F (ModulatorFixture, DialTargetsFollowTheModeAndEmptySlotsOverrideNothing)
{
    // The same target names another parameter in each mode: the dials are looked up from the mode
    // at the time of the call.
    selectMode ("Soft");
    EXPECT_STREQ (modulators.modOverrideForStep (kDial4, 1.0f).paramId, "drvBias");
    EXPECT_STREQ (modulators.modOverrideForStep (3, 1.0f).paramId, "drvAmount");

    // This mode has nothing on its fourth dial. The result is then a null id with value 0, so
    // callers must test the id before they use the value.
    selectMode ("Fuzz");
    const auto empty = modulators.modOverrideForStep (kDial4, 1.0f);
    EXPECT_EQ (empty.paramId, nullptr);
    EXPECT_EQ (empty.value, 0.0f);
    EXPECT_EQ (modulators.modulatedValueForStep (kDial4, 1.0f), 0.0f);

    // A dial running in the empty slot shows no live modulation.
    runFree (kDial4, 1.0f);
    // The modulator is enabled and its clock runs, yet its slot stays empty, and publishing goes
    // by the slot.
    auto clock = block (48000, 64);
    OverrideSlots slots;
    modulators.refreshOverrides (clock, 0, slots);
    modulators.publishOverrides (slots);
    EXPECT_FALSE (liveActive[kDial4].load());

    // The mix has no override by design, and indices outside the table get the same empty answer.
    for (const int target : { 0, -1, 12 })
        EXPECT_EQ (modulators.modOverrideForStep (target, 1.0f).paramId, nullptr) << target;
}

TEST_F (ModulatorFixture, BrokenStoredValueStaysInRange)
{
    // Puts a value that is not a number into the parameter itself, where the cases above only
    // broke the step. Each result must still be a number from 0 to 100.
    host.apvts.getParameter ("heat")->setValueNotifyingHost (std::nanf (""));
    for (const float step : { -1.0f, 0.0f, 1.0f })
    {
        const float value = modulators.modOverrideForStep (kTube, step).value;
        EXPECT_TRUE (std::isfinite (value)) << step;
        EXPECT_GE (value, 0.0f) << step;
        EXPECT_LE (value, 100.0f) << step;
    }
}

TEST_F (ModulatorFixture, MixRuleSwingsWithinItsHeadroom)
{
    struct Case { float morph, depth, step, expected; };
    // The swing is the larger distance from the stored mix to either end, times depth and step,
    // and the sum is then held to 0 to 100. For 60 at depth 50 the larger distance is 60, so the
    // swing is 30 and the results are 90 and 30. At full depth 60 + 60 is cut to 100.
    const Case cases[] = {
        { 60, 100, 1, 100 }, { 60, 100, -1, 0 }, { 60, 50, 1, 90 }, { 60, 50, -1, 30 }, { 0, 100, -1, 0 }, { 100, 30, -1, 70 },
    };
    for (const auto& c : cases)
    {
        set ("morph", c.morph);
        setModulator (0, ParamIDs::modDepthFor, c.depth);
        EXPECT_FLOAT_EQ (modulators.modulatedValueForStep (0, c.step), c.expected) << c.morph << " " << c.depth << " " << c.step;
    }
}

TEST_F (ModulatorFixture, RunningRuleAndSharedSettings)
{
    setModulator (kVolume, ParamIDs::seqEnabledFor, 1);
    // Running needs both the modulator's own switch and the shared modsEnabled, which is on by
    // default; turning the shared one off below stops it. Indices outside the table count as not
    // running.
    EXPECT_TRUE (modulators.modulatorRunning (kVolume));
    EXPECT_FALSE (modulators.modulatorRunning (0));
    EXPECT_FALSE (modulators.modulatorRunning (-1));
    EXPECT_FALSE (modulators.modulatorRunning (12));
    set ("modsEnabled", 0);
    EXPECT_FALSE (modulators.modulatorRunning (kVolume));

    EXPECT_EQ (modulators.currentSmoothingShape(), SmoothingShape::Linear);
    set ("smoothShape", 2);
    EXPECT_EQ (modulators.currentSmoothingShape(), SmoothingShape::Rhythmic);
    // Swing is 0 for valid and invalid targets alike.
    for (const int m : { -1, 0, 5, 11, 12 })
        EXPECT_EQ (modulators.modSwing (m), 0.0f);
}

//==============================================================================
TEST_F (ModulatorFixture, SyncedClockFollowsBarsDividerAndTimeSignature)
{
    struct Case
    {
        const char* name;
        int numerator, denominator;
        int barsIndex, dividerIndex;
        double ppq, cycleQuarters, phase;
    };
    // A bar lasts numerator * 4 / denominator quarter notes, so 6/8 gives 3. The cycle is that
    // times the bars, over the divider: sixteen bars of 6/8 over eight make 16 * 3 / 8 = 6. The
    // phase is the position within the cycle, so 7.5 leaves 1.5 of 6, which is 0.25. A signature
    // part of 0 or below counts as 4.
    const Case cases[] = {
        { "4/4 one bar",                 4, 4, 0, 0, 1.0, 4, 0.25 },
        { "4/4 two bars",                4, 4, 1, 0, 10.0, 8, 0.25 },
        { "6/8 one bar is three beats",  6, 8, 0, 0, 1.5, 3, 0.5 },
        { "6/8 sixteen bars over eight", 6, 8, 8, 7, 7.5, 6, 0.25 },
        { "7/8 one bar halved",          7, 8, 0, 1, 0.875, 1.75, 0.5 },
        { "denominator 0 counts as 4",   3, 0, 0, 0, 2.25, 3, 0.75 },
        { "numerator 0 counts as 4",     0, 4, 0, 0, 3.0, 4, 0.75 },
        { "negative signature is 4/4",   -3, -8, 0, 0, 1.0, 4, 0.25 },
    };

    constexpr double sampleRate = 48000, bpm = 90;
    for (const auto& c : cases)
    {
        // The modulator is never switched on in this test: the clock keeps a phase for it all the
        // same.
        setModulator (kVolume, ParamIDs::seqBarsFor, (float) c.barsIndex);
        setModulator (kVolume, ParamIDs::seqDivFor, (float) c.dividerIndex);
        playHead.set (c.numerator, c.denominator, bpm, c.ppq, true);
        const auto clock = block (sampleRate, 512);
        EXPECT_NEAR (clock.phase[kVolume], c.phase, 1.0e-9) << c.name;
        // At 90 beats per minute there are 1.5 quarter notes a second, so a 4-quarter cycle moves
        // by 1.5 / 48000 / 4 = 0.0000078125 per sample.
        EXPECT_NEAR (clock.increment[kVolume], bpm / 60.0 / sampleRate / c.cycleQuarters, 1.0e-15) << c.name;
        EXPECT_DOUBLE_EQ (modPhase[kVolume].load(), clock.phase[kVolume]) << c.name;
        EXPECT_DOUBLE_EQ (clock.tempo, bpm) << c.name;
    }
}

TEST_F (ModulatorFixture, StoppedHostHoldsPhaseAndKeepsOverriding)
{
    setModulator (kVolume, ParamIDs::seqEnabledFor, 1);
    // Phase 0.25 of 16 steps is step 4, the only one raised, so the override below shows that the
    // held phase still picks it.
    steps.set (kVolume, 4, 1.0f);
    setModulator (kVolume, ParamIDs::smoothingFor, 0);

    playHead.set (4, 4, 120, 1.0, true);
    auto clock = block (48000, 256);
    ASSERT_NEAR (clock.phase[kVolume], 0.25, 1.0e-12);
    EXPECT_TRUE (clock.anyTargetMoving());

    // Three ways of standing still: a stopped host whose position has jumped to 50, a playing host
    // before the start of the song, and a host that gives no position.
    struct Stop { const char* name; bool playing; double ppq; bool hasPlayHead; };
    for (const auto& stop : { Stop { "stopped", false, 50.0, true }, Stop { "pre-roll", true, -2.0, true },
                              Stop { "no position", false, 0.0, false } })
    {
        if (stop.hasPlayHead)
            playHead.set (4, 4, 120, stop.ppq, stop.playing);
        else
            playHead.position = {};
        clock = block (48000, 256);
        EXPECT_NEAR (clock.phase[kVolume], 0.25, 1.0e-12) << stop.name;
        EXPECT_EQ (clock.increment[kVolume], 0.0) << stop.name;
        // Nothing moves, but the override stays in force: the slot below still carries the full 6
        // dB. With an increment of 0, the offset of 200 samples makes no difference.
        EXPECT_FALSE (clock.anyTargetMoving()) << stop.name;

        OverrideSlots slots;
        modulators.refreshOverrides (clock, 200, slots);
        EXPECT_STREQ (slots[kVolume].paramId, "outputVolDb") << stop.name;
        EXPECT_FLOAT_EQ (slots[kVolume].value, 6.0f) << stop.name;
    }
    EXPECT_DOUBLE_EQ (clock.tempo, 120.0);
}

TEST_F (ModulatorFixture, FreePhaseCarriesAcrossSyncSwitches)
{
    runFree (kVolume, 1.0f);
    playHead.set (4, 4, 120, 0.4, true);
    // At 1000 samples a second, 250 samples are a quarter of a 1 Hz cycle.
    constexpr double sampleRate = 1000;
    constexpr int samples = 250;

    // The stored rate sits within float precision of 1 Hz.
    for (const double expected : { 0.0, 0.25, 0.5 })
        EXPECT_NEAR (block (sampleRate, samples).phase[kVolume], expected, 1.0e-6);

    // Synced: phase from the host (0.4 quarter notes of a 4-beat cycle), 0.0005 per sample.
    setModulator (kVolume, ParamIDs::modSyncFor, 1);
    const auto synced = block (sampleRate, samples);
    EXPECT_NEAR (synced.phase[kVolume], 0.1, 1.0e-9);
    EXPECT_NEAR (synced.increment[kVolume], 0.0005, 1.0e-12);

    // Free again: continues where the synced block ended, not where free running stopped.
    setModulator (kVolume, ParamIDs::modSyncFor, 0);
    // The synced block began at 0.1 and covered 250 * 0.0005 = 0.125, so free running resumes at
    // 0.225. One more block at 1 Hz adds 0.25 and gives 0.475.
    EXPECT_NEAR (block (sampleRate, samples).phase[kVolume], 0.225, 1.0e-9);
    EXPECT_NEAR (block (sampleRate, samples).phase[kVolume], 0.475, 1.0e-6);
}

TEST_F (ModulatorFixture, FreeRunningIgnoresTheTransport)
{
    runFree (kLowCut, 2.0f);
    playHead.position = {};
    const auto first = block (44100, 441);
    EXPECT_NEAR (first.increment[kLowCut], 2.0 / 44100, 1.0e-15);
    // 441 samples at 44100 are 10 ms, and 2 cycles a second for that long make 0.02.
    EXPECT_NEAR (block (44100, 441).phase[kLowCut], 0.02, 1.0e-9);
    EXPECT_TRUE (first.anyTargetMoving());
    // With no host position so far, the tempo reads 120.
    EXPECT_DOUBLE_EQ (first.tempo, 120.0);
}

TEST_F (ModulatorFixture, ChunksCarryTheModulatedValues)
{
    // 16 steps per second at 1600 Hz: one step every 100 samples; step 1 is the only raised one.
    runFree (kVolume, 1.0f);
    setModulator (kVolume, ParamIDs::smoothingFor, 0);
    steps.set (kVolume, 1, 1.0f);
    const auto clock = block (1600, 256);

    OverrideSlots slots;
    // Put there in advance to show that a refresh also empties the slots of modulators that do not
    // run; otherwise an old override would stay in force.
    slots[kTube] = { "heat", 42.0f };
    modulators.refreshOverrides (clock, 0, slots);
    EXPECT_STREQ (slots[kVolume].paramId, "outputVolDb");
    EXPECT_FLOAT_EQ (slots[kVolume].value, 0.0f);
    EXPECT_EQ (slots[kTube].paramId, nullptr) << "a modulator that does not run leaves its slot empty";
    EXPECT_EQ (slots[0].paramId, nullptr);

    // 128 samples are 1.28 steps, so this offset lies in the raised step 1, while offset 0 lay in
    // step 0 and left the volume at its stored 0.
    modulators.refreshOverrides (clock, 128, slots);
    EXPECT_FLOAT_EQ (slots[kVolume].value, 6.0f);
    modulators.publishOverrides (slots);
    EXPECT_TRUE (liveActive[kVolume].load());
    EXPECT_FLOAT_EQ (liveValue[kVolume].load(), 6.0f);
    EXPECT_FALSE (liveActive[kTube].load());
}

TEST_F (ModulatorFixture, MixModulatorDataAndPublishedValue)
{
    setModulator (0, ParamIDs::seqEnabledFor, 1);
    setModulator (0, ParamIDs::modDepthFor, 50);
    setModulator (0, ParamIDs::smoothingFor, 25);
    set ("morph", 40);
    set ("smoothShape", 1);
    for (int s = 0; s < kNumSteps; ++s)
        steps.set (0, s, 1.0f);
    playHead.set (4, 4, 120, 2.0, true);

    // No slots are refreshed or published in this test: advance alone fills clock.mix and the live
    // values of target 0.
    const auto clock = block (48000, 128);
    const auto& mix = clock.mix;
    EXPECT_TRUE (mix.enabled);
    EXPECT_EQ (mix.steps[7], 1.0f);
    // Percentages reach the mix data as fractions: smoothing 25 becomes 0.25 and depth 50 becomes
    // 0.5.
    EXPECT_FLOAT_EQ (mix.smoothing, 0.25f);
    EXPECT_EQ (mix.swing, 0.0f);
    EXPECT_EQ (mix.shape, SmoothingShape::Curved);
    // Position 2 in a 4-quarter cycle is halfway.
    EXPECT_DOUBLE_EQ (mix.phase, 0.5);
    EXPECT_DOUBLE_EQ (mix.phaseIncrement, clock.increment[0]);
    EXPECT_FLOAT_EQ (mix.depth, 0.5f);
    EXPECT_TRUE (liveActive[0].load());
    // From 40 the larger distance is 60 up to the top; half of it, 30, is added to make 70.
    EXPECT_FLOAT_EQ (liveValue[0].load(), 70.0f);

    // Published even when the modulator does not run.
    setModulator (0, ParamIDs::seqEnabledFor, 0);
    set ("morph", 80);
    block (48000, 128);
    EXPECT_FALSE (liveActive[0].load());
    // From 80 the swing would be 0.5 * 80 = 40, and the sum of 120 is cut to 100. Only the active
    // flag tells that the modulator is off.
    EXPECT_FLOAT_EQ (liveValue[0].load(), 100.0f) << "capped at the top of the mix";
}

TEST_F (ModulatorFixture, IdlePublishingShowsTargetsWithoutOverriding)
{
    runFree (kVolume, 1.0f);
    setModulator (kVolume, ParamIDs::smoothingFor, 0);
    steps.set (kVolume, 0, -1.0f);
    setModulator (0, ParamIDs::seqEnabledFor, 1);

    OverrideSlots slots;
    // Filled beforehand, so the check below proves that idle publishing clears every slot.
    slots.fill ({ "heat", 5.0f });
    modulators.publishModulatorsIdle (slots);
    for (const auto& slot : slots)
        EXPECT_EQ (slot.paramId, nullptr);
    // The live value still shows where the modulator stands, here step 0 at -1 and so -60,
    // although no slot would apply it.
    EXPECT_TRUE (liveActive[kVolume].load());
    EXPECT_FLOAT_EQ (liveValue[kVolume].load(), -60.0f);
    EXPECT_TRUE (liveActive[0].load());
    EXPECT_FALSE (liveActive[kTube].load());

    // The shared switch clears the active flag of every modulator, the mix included, even though
    // their own switches stay on.
    set ("modsEnabled", 0);
    modulators.publishModulatorsIdle (slots);
    EXPECT_FALSE (liveActive[0].load());
    EXPECT_FALSE (liveActive[kVolume].load());
}

TEST_F (ModulatorFixture, NoAllocationWhileModulatorsRun)
{
    selectMode ("Soft");
    // Mixes the mix target, a dial and fixed targets on host time with one free-running modulator,
    // so both kinds of clock run in the counted part.
    for (const int m : { 0, 3, kLowCut, kVolume })
        setModulator (m, ParamIDs::seqEnabledFor, 1);
    runFree (kHiCut, 3.0f);
    for (int s = 0; s < kNumSteps; ++s)
        steps.set (3, s, s % 2 == 0 ? 0.5f : -0.5f);
    playHead.set (6, 8, 133, 12.0, true);

    // Started after all setup; from here on, reading the settings and the host timing is counted
    // along with the modulators.
    allocations::ScopedCounter counter;
    OverrideSlots slots;
    for (int b = 0; b < 8; ++b)
    {
        const auto clock = modulators.advance (modulators.readClockSettings(), HostTiming::fromPlayHead (&playHead), 48000, 512);
        // Eight refreshes for each block of 512 samples, one per 64.
        for (int offset = 0; offset < 512; offset += 64)
            modulators.refreshOverrides (clock, offset, slots);
        modulators.publishOverrides (slots);
    }
    modulators.publishModulatorsIdle (slots);
    modulators.modulatedValueForStep (3, 1.0f);
    EXPECT_EQ (counter.allocations(), 0);
}

TEST_F (ModulatorFixture, EveryDialSlotNamesAParameterOfTheLayout)
{
    // Goes through every mode, operation and dial slot up to the two named last values. A mode or
    // operation added after these would not be covered until the bounds are moved.
    for (int mode = 1; mode <= (int) BlendMode::Loophole; ++mode)
        for (int op = 1; op <= (int) MathOp::SignMultiply; ++op)
            for (int slot = 0; slot < kNumDialSlots; ++slot)
            {
                // A slot without a dial has a null id and is skipped; any other id must exist in
                // the parameter tree, since the overrides refer to parameters by it.
                if (const char* id = dialSlotInfoForMode (static_cast<BlendMode> (mode), static_cast<MathOp> (op), slot).paramId)
                {
                    EXPECT_NE (host.apvts.getParameter (id), nullptr) << id;
                }
            }
}
