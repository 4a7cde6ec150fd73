/*
 * Drives the base of the scripted runs through a small runner that records what the base asks of
 * it. A test starts the runner, plays blocks through the processor so that its count of played
 * samples moves, then calls the timer callback by hand and compares the beat that reaches the
 * runner. No message-loop timing decides a result: the test chooses when audio plays, when the
 * runner looks and, through a gate, when a sample finishes loading. The later tests cover
 * starting, refusing and stopping a run, and the preset, dry and sample actions that runners
 * share.
 */
#include "RunFixture.h"
#include "ScriptedAudioFormat.h"

#include "runs/ScriptedRun.h"

using runtest::RunWindow;
using Mode = KorvaneAudioProcessor::PlayMode;

namespace
{
    // A runner that records what the base asks of it.
    struct ProbeRun : ScriptedRun
    {
        // The first text is what a start outside the standalone shows, the second what the info
        // line says when the player leaves the blended mode during a run.
        explicit ProbeRun (KorvanePluginEditor& window) : ScriptedRun (window, "Probe: standalone only", "Probe stopped.") {}

        bool plan (juce::String& error) override
        {
            // Written on success too, so text left in the caller's string by an earlier failure is
            // cleared.
            error = planError;
            return planError.isEmpty();
        }
        // A fixed length, so an estimate of 10 shows that the plan succeeded and its length was
        // passed on.
        double planSeconds() const override { return 10.0; }
        // Keeps each beat, so the size of the list tells how many timer callbacks got through to
        // the runner.
        void tick (double beats) override { ticks.push_back (beats); }
        void runStarting() override
        {
            ++starts;
            // Beat 0 is named as the base while the run is still starting, which is the case that
            // must not leave a base waiting for a later restart.
            if (sampleAtStart.isNotEmpty())
                loadSample (sampleAtStart, 0.0);
        }
        void runStopped() override { ++stops; }

        using ScriptedRun::loadDry;
        using ScriptedRun::loadPreset;
        using ScriptedRun::loadSample;

        // An empty planError lets the plan succeed; an empty sampleAtStart loads nothing at the
        // start.
        juce::String planError, sampleAtStart;
        std::vector<double> ticks;
        int starts = 0, stops = 0;
    };

    // The probe on a standalone window whose samples folder holds one short loop, "Loop", and
    // "Gated", which the player reads only once the test opens the gate.
    struct ProbeWindow : RunWindow
    {
        samplefolder::TemporaryFolder samples;
        ProbeRun probe { editor };
        // Shared by the test, which opens it, and the format, which holds its reader back on it.
        std::shared_ptr<scriptedaudio::Gate> gate = std::make_shared<scriptedaudio::Gate>();

        ProbeWindow()
        {
            // At 24000 samples a beat, 30000 samples last 1.25 beats, so even a short test plays
            // past the loop's end.
            samplefolder::writeWav (samples.folder.getChildFile ("Loop.wav"), signals::constant (2, 30000, 0.1f), runtest::kRate);
            samples.folder.getChildFile ("Gated.scripted").replaceWithText ("48000 30000 2 gate");
            // The format manager takes ownership of the format; false keeps it from becoming the
            // default one.
            processor.formatManager->registerFormat (new scriptedaudio::Format (gate), false);
            editor.audioTab1.setSamplesFolder (samples.folder);
        }

        // Runs one timer callback and gives the latest beat recorded, or -1 when there is none
        // yet. A callback in which the run waits gives the previous beat again, so a test that
        // must prove the waiting looks at the size of ticks instead.
        double tick()
        {
            probe.timerCallback();
            return probe.ticks.empty() ? -1.0 : probe.ticks.back();
        }
    };
}

// The clock is the player's count of played samples at 120 BPM (24000 samples a beat at 48 kHz),
// continuous when the count restarts: from the beat loadSample named, else from where it stood.
TEST (ScriptedRunClock, FollowsThePlayersCountOfPlayedSamples)
{
    // The two ways to restart the count: through the runner, which names a beat to count from, and
    // through the window's sample list, which names none.
    enum class Restart { none, sampleForBeat, sampleByHand };
    struct Row
    {
        const char* what;
        double beatsBefore;
        Restart restart;
        double base; // the beat loadSample names
        double beatsAfter;
        double expected;
    };
    // For the two 16.03 rows, 384720 samples play before the restart and 6000 after it. The named
    // base gives 16 + 0.25 = 16.25, dropping the 0.03 already played; by hand the clock keeps it,
    // 16.03 + 0.25 = 16.28. In the first row 0 also proves that a tick came through, since tick()
    // would otherwise give -1.
    const Row rows[] {
        { "no audio played: the run stands at 0", 0.0, Restart::none, 0.0, 0.0, 0.0 },
        { "half a second is one beat", 1.0, Restart::none, 0.0, 0.0, 1.0 },
        { "the 30000-sample loop wraps twice without disturbing it", 1.5, Restart::none, 0.0, 1.5, 3.0 },
        { "a sample loaded for beat 16 while it reads 16.03 counts from beat 16", 16.03, Restart::sampleForBeat, 16.0, 0.25, 16.25 },
        { "a sample loaded by hand continues from where it stood", 16.03, Restart::sampleByHand, 0.0, 0.25, 16.28 },
        { "a restart noticed before the new sample plays reads the base", 2.0, Restart::sampleForBeat, 4.0, 0.0, 4.0 },
    };
    for (const auto& row : rows)
    {
        ProbeWindow window;
        window.probe.start();
        window.playBeats (row.beatsBefore);
        // Shows the runner the count before the restart, so that it has a position to continue
        // from.
        window.tick();
        if (row.restart == Restart::sampleForBeat)
            window.probe.loadSample ("Loop", row.base);
        if (row.restart == Restart::sampleByHand)
            window.editor.audioTab1.loadSampleByName ("Loop");
        // The restart belongs to the new sample, so it must be in before the beats that are to
        // count from it are played.
        window.waitForSamples();
        window.playBeats (row.beatsAfter);
        EXPECT_NEAR (window.tick(), row.expected, 1.0e-9) << row.what;
    }
}

// While the player reads a sample the run loaded, the run waits: no tick, whatever the old sample
// plays meanwhile; once the sample is in, the clock counts it from the beat it was loaded for.
TEST (ScriptedRunClock, TheRunWaitsWhileItsSampleLoads)
{
    ProbeWindow window;
    window.probe.start();
    window.playBeats (2.0);
    ASSERT_EQ (window.tick(), 2.0);
    ASSERT_TRUE (window.probe.loadSample ("Gated", 4.0));
    // Returns once the player has reached the gate, so the load is truly under way while the next
    // beats play.
    window.gate->waitForArrival();
    window.playBeats (3.0);
    // Called directly, because the helper would return the old 2.0 and hide that nothing was
    // recorded.
    window.probe.timerCallback();
    EXPECT_EQ (window.probe.ticks.size(), 1u);
    EXPECT_TRUE (window.probe.running);

    window.gate->open();
    window.waitForSources();
    window.playBeats (0.5);
    // 4 + 0.5: the three beats the old sample played during the wait do not count.
    EXPECT_EQ (window.tick(), 4.5);
}

// If the base named at the start were still pending, the restart by hand at beat 1 would take it
// and read 0.5 instead of 1.5.
TEST (ScriptedRunClock, ASampleLoadedAtTheStartLeavesNoPendingBase)
{
    ProbeWindow window;
    window.probe.sampleAtStart = "Gated";
    window.probe.start();
    window.gate->waitForArrival();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped) << "the player starts once the run's sample is in";
    EXPECT_EQ (window.tick(), -1.0) << "the run waits for it";
    window.gate->open();
    window.waitForSources();
    // This first callback after the load both starts the player and ticks, before any sample has
    // been played.
    EXPECT_EQ (window.tick(), 0.0);
    EXPECT_EQ (window.processor.playMode.load(), Mode::Blended);
    window.playBeats (1.0);
    EXPECT_EQ (window.tick(), 1.0);
    window.editor.audioTab1.loadSampleByName ("Loop");
    window.waitForSamples();
    window.playBeats (0.5);
    EXPECT_EQ (window.tick(), 1.5) << "a later restart by hand continues the clock";
}

TEST (ScriptedRunClock, ClockSampleForABeatFollowsTheBaseAndIsZeroBeforeADevice)
{
    ProbeWindow window;
    window.probe.start();
    // With no restart yet, beats count from the run's start.
    EXPECT_EQ (window.probe.clockSampleFor (16.0), 16 * 24000);
    window.playBeats (16.03);
    window.tick();
    window.probe.loadSample ("Loop", 16.0);
    window.waitForSamples();
    window.playBeats (0.1);
    // The runner learns of the restart in its timer callback; from then on beat 17 is one beat
    // after the base.
    window.tick();
    EXPECT_EQ (window.probe.clockSampleFor (17.0), 24000) << "counted from the new sample's start at beat 16";

    // A rate of 0 is the state before a device has set one, where a beat has no length in samples.
    window.processor.setRateAndBufferSizeDetails (0.0, runtest::kBlock);
    EXPECT_EQ (window.probe.clockSampleFor (17.0), 0);
}

TEST (ScriptedRunLifecycle, StartPreparesThePlayerAndStopEndsTheRun)
{
    ProbeWindow window;
    window.processor.loopEnabled.store (false);
    // Changes the button alone, without running its handler; the flag was set separately above.
    // Everything here starts opposite to what the run must set.
    window.editor.loopButton.setToggleState (false, juce::dontSendNotification);
    window.editor.tabs.setCurrentTabIndex (1);

    window.probe.start();
    EXPECT_TRUE (window.probe.running);
    EXPECT_TRUE (window.probe.isTimerRunning());
    EXPECT_EQ (window.probe.starts, 1);
    EXPECT_TRUE (window.probe.lastMessage.isEmpty());
    EXPECT_EQ (window.processor.playMode.load(), Mode::Blended);
    EXPECT_EQ (window.editor.playButton.getButtonText(), "Stop");
    EXPECT_TRUE (window.processor.loopEnabled.load());
    EXPECT_TRUE (window.editor.loopButton.getToggleState());
    EXPECT_EQ (window.editor.tabs.getCurrentTabIndex(), 0);

    window.probe.stop ("All done.", true);
    EXPECT_FALSE (window.probe.running);
    EXPECT_FALSE (window.probe.isTimerRunning());
    EXPECT_EQ (window.probe.stops, 1);
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
    EXPECT_EQ (window.editor.playButton.getButtonText(), "Play");
    EXPECT_EQ (window.infoLine(), "All done.");
}

TEST (ScriptedRunLifecycle, LeavingTheBlendedModeEndsTheRunAtTheNextTick)
{
    ProbeWindow window;
    window.probe.start();
    // Stops the player as a click would, without telling the runner, which finds out from the play
    // mode at its next callback.
    window.editor.playButton.onClick();
    ASSERT_EQ (window.processor.playMode.load(), Mode::Stopped);

    window.tick();
    EXPECT_FALSE (window.probe.running);
    EXPECT_EQ (window.probe.stops, 1);
    EXPECT_TRUE (window.probe.ticks.empty());
    EXPECT_EQ (window.infoLine(), "Probe stopped.");
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
}

TEST (ScriptedRunLifecycle, AFailedPlanShowsItsErrorAndTouchesNothing)
{
    ProbeWindow window;
    // Off beforehand, since a start that got past the plan would switch looping on.
    window.processor.loopEnabled.store (false);
    window.probe.planError = "Probe: nothing to play.";
    window.probe.start();
    EXPECT_FALSE (window.probe.running);
    EXPECT_EQ (window.probe.starts, 0);
    EXPECT_EQ (window.probe.lastMessage, "Probe: nothing to play.");
    EXPECT_EQ (window.infoLine(), "Probe: nothing to play.");
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
    EXPECT_FALSE (window.processor.loopEnabled.load());

    juce::String error;
    EXPECT_EQ (window.probe.estimateSeconds (error), -1.0);
    EXPECT_EQ (error, "Probe: nothing to play.");
    window.probe.planError.clear();
    EXPECT_EQ (window.probe.estimateSeconds (error), 10.0);
    EXPECT_FALSE (window.probe.running) << "estimating starts nothing";
}

TEST (ScriptedRunLifecycle, OutsideTheStandaloneStartOnlyRefuses)
{
    // Not a RunWindow, because that is always the standalone. The probe's plan would succeed here,
    // so the refusal comes from the kind of host.
    editortest::ProcessorUnderTest plugin { false };
    KorvanePluginEditor editor { plugin.processor };
    ProbeRun probe { editor };
    probe.start();
    EXPECT_FALSE (probe.running);
    EXPECT_EQ (probe.starts, 0);
    EXPECT_EQ (probe.lastMessage, "Probe: standalone only");
    EXPECT_EQ (editor.blendComponent.infoBar.getText(), "Probe: standalone only");
}

// A second start would run the first run's start again, or two runs at once, without the first
// one's clean-up: it is refused while any of the window's runners runs.
TEST (ScriptedRunLifecycle, AStartWhileAnyRunnerRunsIsRefused)
{
    RunWindow window;
    auto& tour = window.editor.demoController;
    auto& shots = window.editor.shotController;
    tour.start();
    ASSERT_TRUE (tour.running) << tour.lastMessage;
    // Set after the tour has started, so a later change could come only from the refused starts.
    window.processor.themeIndex.store (2);

    const juce::String busy = "Another run is in progress: press Stop to end it first.";
    for (auto* runner : std::initializer_list<ScriptedRun*> { &tour, &shots })
    {
        // Clears the line, so each runner has to show the text itself and cannot pass on the one
        // before it.
        window.editor.blendComponent.showInfoMessage ({}, 0);
        runner->start();
        EXPECT_EQ (runner->lastMessage, busy);
        EXPECT_EQ (window.infoLine(), busy);
    }
    EXPECT_TRUE (tour.running);
    EXPECT_FALSE (shots.running);
    EXPECT_EQ (window.processor.themeIndex.load(), 2) << "the refused screenshot run took nothing over";

    juce::String error;
    EXPECT_EQ (tour.estimateSeconds (error), -1.0) << "planning again would replace the steps being played";
    EXPECT_EQ (error, busy);
}

TEST (ScriptedRunActions, LoadPresetAppliesThePresetAlsoWhenItIsSelected)
{
    ProbeWindow window;
    const int siren = window.presetIndex ("Siren");
    ASSERT_GE (siren, 0);
    window.probe.loadPreset (siren);
    // Item IDs are the index plus one, since a combo box uses 0 for no selection.
    EXPECT_EQ (window.editor.blendComponent.presetBar->presetCombo.getSelectedId(), siren + 1);
    const float presetMix = window.plain (ParamIDs::morph);

    // Moves the mix at least 47 away from the preset's value, so the second load must really apply
    // the preset although the box already shows it.
    window.set (ParamIDs::morph, presetMix > 50.0f ? 3.0f : 97.0f);
    window.probe.loadPreset (siren);
    EXPECT_EQ (window.plain (ParamIDs::morph), presetMix);
    EXPECT_EQ (window.infoLine(), "Loaded preset: \"Siren\"");
}

TEST (ScriptedRunActions, LoadDryClearsThePresetBarAndKeepsItsLine)
{
    ProbeWindow window;
    // Gives the bar a selection first, so that there is something to clear.
    window.probe.loadPreset (window.presetIndex ("Siren"));
    window.probe.loadDry();

    const auto& bar = *window.editor.blendComponent.presetBar;
    EXPECT_EQ (bar.presetCombo.getSelectedId(), 0);
    EXPECT_TRUE (bar.currentPresetId.isEmpty());
    EXPECT_EQ (bar.saveButton.getButtonText(), "Save");
    EXPECT_EQ (window.plain (ParamIDs::morph), 0.0f);
    EXPECT_EQ (window.infoLine(), "Dry signal, no processing.");
    EXPECT_LE (window.editor.blendComponent.infoHoldTicks, 0) << "held until another line replaces it";
}

TEST (ScriptedRunActions, LoadSampleSaysWhetherTheFolderListsTheName)
{
    ProbeWindow window;
    EXPECT_TRUE (window.probe.loadSample ("Loop", 0.0));
    window.waitForSamples();
    EXPECT_EQ (window.processor.getBlendedLength(), 30000);
    EXPECT_FALSE (window.probe.loadSample ("loop", 0.0)) << "letter case counts";
    EXPECT_FALSE (window.probe.loadSample ("Missing", 0.0));
}
