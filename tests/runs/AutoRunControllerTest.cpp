/*
 * Runs the auto-run controller inside a real window and checks it through the status file it
 * writes, as a program driving it would. A test sets the environment, builds the window, then
 * calls the controller's timer by hand. The normal path is 30 ticks of settling, "armed" with the
 * plan, "running" once the go file is there or on the next tick when none is asked for, and "done"
 * after the run has ended and drained. Ticks move only the controller: the tour needs its own
 * timerCallback, and its clock moves only with the audio played through the window.
 */
#include "RunFixture.h"

#include "runs/AutoRunController.h"

using runtest::RunWindow;
using runtest::ScopedEnvironment;

namespace
{
    // Counts of controller ticks, 20 to the second: 2400 ticks are the two minutes allowed for the
    // go file or for a standing clock, and 30 ticks are 1.5 s. They must follow the controller,
    // because the tests check both the last tick before a change and the tick that makes it.
    constexpr int kSettleTicks = 30, kGoTicks = 2400, kStallTicks = 2400, kDrainTicks = 30;

    // The auto-run environment of one test: every variable unset unless given; the status and go
    // files (when named) live in a private folder. The window is built after the environment, as
    // the standalone builds it.
    struct AutoWindow
    {
        // The order of the members matters. The paths are built from the folder, and on
        // destruction the window goes first, while the environment and the folder still exist, so
        // the end it writes on closing has a place to go.
        samplefolder::TemporaryFolder files;
        const juce::File status = files.folder.getChildFile ("status.json");
        const juce::File go = files.folder.getChildFile ("go");
        ScopedEnvironment environment;
        std::unique_ptr<RunWindow> window;

        struct Options
        {
            const char* mode = nullptr;
            // These two only decide whether the path is put in the environment. Neither creates a
            // file, so a test that wants to give the go signal creates the go file itself.
            bool statusFile = true, goFile = false;
            const char* script = nullptr;
            const char* stage = nullptr;
        };

        // With build false the window stays null, so a test can prepare the status file or build
        // its own editor first. Until window is assigned, controller() and ticks() must not be
        // called, as both go through it.
        explicit AutoWindow (Options options, bool build = true)
        {
            environment.set ("BRIMVALE_AUTORUN", options.mode);
            environment.set ("BRIMVALE_AUTORUN_STATUS", options.statusFile ? status.getFullPathName().toRawUTF8() : nullptr);
            environment.set ("BRIMVALE_AUTORUN_GO", options.goFile ? go.getFullPathName().toRawUTF8() : nullptr);
            environment.set ("BRIMVALE_AUTORUN_QUIT", "0");
            environment.set ("BRIMVALE_AUTORUN_SCRIPT", options.script);
            environment.set ("BRIMVALE_AUTORUN_STAGE", options.stage);
            if (build)
                window = std::make_unique<RunWindow>();
        }

        AutoRunController& controller() { return window->editor.autoRunController; }

        // Calls the callback directly instead of waiting for the timer, so two minutes of ticks
        // pass at once and a test can stop exactly one tick before a limit.
        void ticks (int count)
        {
            for (int i = 0; i < count; ++i)
                controller().timerCallback();
        }

        // A file that is absent or not JSON parses to an empty value, so state() then returns an
        // empty string and a comparison with a real state fails without a crash.
        juce::var readStatus() const { return juce::JSON::parse (status); }
        juce::String state() const { return readStatus().getProperty ("state", {}).toString(); }

        // Keeps the order in which the members stand in the file. The tests compare whole lists,
        // so an added, missing or moved member fails them.
        juce::StringArray members() const
        {
            juce::StringArray names;
            const auto parsed = readStatus();
            if (auto* object = parsed.getDynamicObject())
                for (const auto& property : object->getProperties())
                    names.add (property.name.toString());
            return names;
        }
    };

    const juce::StringArray kArmedMembers { "state", "tool", "seconds", "width", "height", "canvasX", "canvasY", "canvasW", "canvasH" };

    juce::StringArray withScript (juce::StringArray members)
    {
        members.add ("script");
        return members;
    }

    // A running run's status also says how far its clock has come.
    juce::StringArray whileRunning (juce::StringArray members)
    {
        // "seconds" is at index 2 of the armed members, so "played" goes in at index 3, directly
        // after it. The list is taken by value, which leaves kArmedMembers unchanged.
        members.insert (members.indexOf ("seconds") + 1, "played");
        return members;
    }

    // Starts the tour without a go file and lets its player play once its sample is in, as the
    // tour's first tick does.
    DemoController& startTour (AutoWindow& autoRun)
    {
        // Tick 30 arms and tick 31 starts the run. The tour plays only after its sample has
        // arrived, so the wait must come before its timerCallback.
        autoRun.ticks (kSettleTicks + 1);
        auto& tour = autoRun.window->editor.demoController;
        autoRun.window->waitForSources();
        tour.timerCallback();
        return tour;
    }
}

// The literal is split before "demo" because a hex escape takes as many hex digits as follow it,
// and would swallow the "d" and the "e".
TEST (AutoRun, StaysOffUnlessARunnerIsNamed)
{
    // Bytes that are not UTF-8 read as U+FFFD, which no runner's name holds.
    for (const char* mode : { (const char*) nullptr, "", "  ", "tour", "demos", "\xc0\x80" "demo", "screenshots\xc0\x80", "dem\xe0\x8f\x9a" })
    {
        // A status path is given here by default, so the missing file shows that nothing was
        // written, not that there was nowhere to write.
        AutoWindow autoRun ({ mode });
        EXPECT_FALSE (autoRun.controller().isTimerRunning()) << (mode == nullptr ? "unset" : mode);
        EXPECT_FALSE (autoRun.status.exists());
        EXPECT_TRUE (autoRun.window->infoLine().isEmpty() || ! autoRun.window->infoLine().startsWith ("auto-run"));
    }
}

TEST (AutoRun, ArmsAfterTheWindowSettledAndNamesTheToolInLowerCase)
{
    // The mode is trimmed and its letter case ignored, and the status gives it in lower case. Only
    // the tour has a "script" member. The seconds are the lengths of the default plans: the first
    // embedded tour, and the screenshots with no stage named.
    const std::tuple<const char*, const char*, juce::StringArray, double> rows[] {
        { " DeMo ", "demo", withScript (kArmedMembers), 60.0 },
        { "SCREENSHOTS", "screenshots", kArmedMembers, 84.0 },
    };
    for (const auto& [mode, tool, members, seconds] : rows)
    {
        AutoWindow autoRun ({ mode });
        EXPECT_TRUE (autoRun.controller().isTimerRunning()) << mode;
        EXPECT_TRUE (autoRun.window->editor.isResizable());
        EXPECT_EQ (autoRun.window->editor.resizableCorner, nullptr) << "no corner handle while another program reads the view's place";
        // Stops at tick 29, the last one before the plan is made and its status written.
        autoRun.ticks (kSettleTicks - 1);
        EXPECT_FALSE (autoRun.status.exists()) << mode << ": nothing is written before the plan";
        autoRun.ticks (1);
        EXPECT_EQ (autoRun.state(), "armed") << mode;
        EXPECT_EQ (autoRun.members(), members) << mode;

        const auto status = autoRun.readStatus();
        EXPECT_EQ (status["tool"].toString(), tool);
        EXPECT_EQ ((double) status["seconds"], seconds) << mode;
        // The width and height are the editor's own size, while the canvas members give the place
        // of blendComponent in screen coordinates, which a program outside the window can use
        // directly.
        const auto& editor = autoRun.window->editor;
        const auto canvas = editor.blendComponent.getScreenBounds();
        EXPECT_EQ ((int) status["width"], editor.getWidth());
        EXPECT_EQ ((int) status["height"], editor.getHeight());
        EXPECT_EQ (juce::Rectangle<int> ((int) status["canvasX"], (int) status["canvasY"], (int) status["canvasW"], (int) status["canvasH"]), canvas);
    }
}

TEST (AutoRun, TheStatusFileIsWholeUtf8JsonWithCrLfLines)
{
    AutoWindow autoRun ({ "demo" });
    autoRun.ticks (kSettleTicks);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (autoRun.status.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("{")) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CR LF pairs taken out, a line feed that is left would be one without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (autoRun.readStatus()["script"].toString(), "Chords");
    // The go file is not created in this test, so the status file is the only entry the folder may
    // hold.
    EXPECT_EQ (autoRun.files.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left behind";
}

TEST (AutoRun, WaitsForTheGoFileThenRunsAndReportsDoneAfterTheRunEnds)
{
    AutoWindow autoRun ({ "demo", true, true });
    auto& tour = autoRun.window->editor.demoController;
    // Ten ticks past arming, where a run without a go file would already have started on the first
    // of them.
    autoRun.ticks (kSettleTicks + 10);
    EXPECT_EQ (autoRun.state(), "armed");
    EXPECT_FALSE (tour.running);

    ASSERT_TRUE (autoRun.go.create());
    // The go file is noticed on the very next tick, and the status of that same tick already says
    // "running", with the clock at 0.
    autoRun.ticks (1);
    EXPECT_EQ (autoRun.state(), "running");
    EXPECT_EQ (autoRun.members(), whileRunning (withScript (kArmedMembers)));
    EXPECT_EQ ((int) autoRun.readStatus()["played"], 0);
    ASSERT_TRUE (tour.running);
    autoRun.window->waitForSources();
    tour.timerCallback();
    ASSERT_EQ (autoRun.window->processor.playMode.load(), KorvaneAudioProcessor::Blended) << "the tour's sample is in: it plays";

    // Stopped by hand: still "done", 1.5 s later.
    autoRun.window->editor.playButton.onClick();
    // The button only changes the play mode. The tour notices that on its own timer, and until
    // then it still counts as running for the controller.
    tour.timerCallback();
    ASSERT_FALSE (tour.running);
    // The status stays "running" for 30 ticks after the end and turns to "done" on the 31st.
    // "played" leaves the members again at that point.
    autoRun.ticks (kDrainTicks);
    EXPECT_EQ (autoRun.state(), "running");
    autoRun.ticks (1);
    EXPECT_EQ (autoRun.state(), "done");
    EXPECT_EQ (autoRun.members(), withScript (kArmedMembers));
    EXPECT_FALSE (autoRun.controller().isTimerRunning());
    EXPECT_TRUE (autoRun.go.existsAsFile()) << "the go file is never deleted";
}

// A busy machine slows the run's clock, the audio played for it, and the window's timer alike: a
// run is failed only when its clock stands still, never for lasting longer than planned.
TEST (AutoRun, ASlowRunIsLetRunWhileItsClockMovesAndReportsHowFarItHasCome)
{
    AutoWindow autoRun ({ "demo" });
    auto& tour = startTour (autoRun);
    ASSERT_EQ (autoRun.window->processor.playMode.load(), KorvaneAudioProcessor::Blended);
    for (int stretch = 0; stretch < 6; ++stretch) // twelve minutes of the timer for a sixty-second tour
    {
        // Each stretch stops at 2399 ticks, one short of the stall limit, and then half a beat of
        // audio moves the clock by 0.25 s. Six stretches make 14394 ticks, about 720 s, so a limit
        // on the total time would fail the run here.
        autoRun.ticks (kStallTicks - 1);
        autoRun.window->playBeats (0.5);
    }
    // This tick sees the last step of the clock and starts the stall count anew. The six steps add
    // up to 1.5 s, which "played" gives as the whole second 1.
    autoRun.ticks (1);
    EXPECT_TRUE (tour.running);
    EXPECT_EQ (autoRun.state(), "running");
    EXPECT_EQ ((int) autoRun.readStatus()["played"], 1) << "six quarter-second steps of its clock";

    // Counted from the tick above, 2399 more ticks without audio are still allowed and the 2400th
    // is the error.
    autoRun.ticks (kStallTicks - 1);
    EXPECT_EQ (autoRun.state(), "running");
    autoRun.ticks (1);
    EXPECT_EQ (autoRun.state(), "error") << "two minutes without a step of the clock";
}

TEST (AutoRun, WithoutAGoFileTheRunStartsOnTheTickAfterArmed)
{
    // Both paths are left unset, so the run can be seen only in shotController.
    AutoWindow autoRun ({ "screenshots", false, false, nullptr, "stills" });
    autoRun.ticks (kSettleTicks);
    EXPECT_FALSE (autoRun.window->editor.shotController.running);
    autoRun.ticks (1);
    EXPECT_TRUE (autoRun.window->editor.shotController.running) << "no status file is needed to run";
    EXPECT_FALSE (autoRun.status.exists());
}

TEST (AutoRun, EveryErrorHasItsTextAndItsMembers)
{
    // An error found before there is a plan has no length or sizes to report. Once armed, an error
    // keeps the members of the plan, with "message" placed between "tool" and "seconds".
    const juce::StringArray early { "state", "tool", "message" };
    const auto late = [] (bool tour)
    {
        juce::StringArray members { "state", "tool", "message", "seconds", "width", "height", "canvasX", "canvasY", "canvasW", "canvasH" };
        if (tour)
            members.add ("script");
        return members;
    };
    struct Row
    {
        const char* what;
        AutoWindow::Options options;
        std::function<void (AutoWindow&)> drive;
        juce::String message;
        juce::StringArray members;
    };
    // The drive function brings a freshly built window to its error. It is empty for the unknown
    // script, because that error is written while the window is being built.
    const Row rows[] {
        { "unknown demo script", { "demo", true, false, "demo_script_9" }, [] (AutoWindow&) {},
          "unknown demo script \"demo_script_9\"", early },
        { "the plan fails", { "screenshots", true, false, nullptr, "all" }, [] (AutoWindow& a) { a.ticks (kSettleTicks); },
          "Screenshots: BRIMVALE_AUTORUN_STAGE must be both, stills or clips", early },
        { "the plan schedules nothing", { "screenshots", true, false, nullptr, "clips" },
          [] (AutoWindow& a)
          {
              // Under the iPad view the clips stage has nothing to schedule. The view is not part
              // of this window and would outlast it, so it is set back for the rows and tests that
              // follow.
              KV::setPreviewView (KV::PreviewView::iPad);
              a.ticks (kSettleTicks);
              KV::setPreviewView (KV::PreviewView::Desktop);
          },
          "auto-run: nothing to do", early },
        { "no go file within 120 s", { "demo", true, true }, [] (AutoWindow& a)
          {
              a.go.createDirectory(); // a folder is not the file
              a.ticks (kSettleTicks + kGoTicks);
          },
          "auto-run: timed out waiting for the go signal", late (true) },
        { "no audio plays for two minutes of the run", { "demo" }, [] (AutoWindow& a) { a.ticks (kSettleTicks + 1 + kStallTicks); },
          "auto-run: the run stalled: no audio played for two minutes", late (true) },
        { "the run's clock passes its plan by more than a minute", { "demo" },
          [] (AutoWindow& a)
          {
              startTour (a);
              // A bar lasts 2 s, so (60 + 60) / 2 = 60 bars are the 60 s plan and the minute of
              // grace. The extra beat takes the clock to 120.5 s, just past the limit. The audio
              // also keeps the stall error from coming first.
              a.window->playBeats (ScriptedRun::beatsPerBar * (60 + 60) / 2 + 1); // the tour's ticks, which end it, never come
              a.ticks (1);
          },
          "auto-run: the tool overran its estimate", late (true) },
        { "an output the run could not write", { "screenshots", true, false, nullptr, "stills" },
          [] (AutoWindow& a)
          {
              // Creating a file inside it turns the picture's own name into a folder that is not
              // empty, so the picture cannot be written there. The controller reports the failure
              // on its first tick after the run's.
              a.window->tree.screenshots().getChildFile ("Screenshot_Desktop_Main_Dark.PNG").getChildFile ("in the way").create();
              a.ticks (kSettleTicks + 1);
              a.window->editor.shotController.tick (8.15);
              a.ticks (1);
          },
          {}, late (false) },
    };
    for (const auto& row : rows)
    {
        AutoWindow autoRun (row.options);
        row.drive (autoRun);
        // An empty message in a row stands for the one text that holds a path. It depends on the
        // window's own scratch tree, so it can be put together only once the window exists.
        const auto expected = row.message.isNotEmpty() ? row.message
                                                       : "Screenshots: could not write "
                                                             + autoRun.window->tree.screenshots().getChildFile ("Screenshot_Desktop_Main_Dark.PNG").getFullPathName();
        EXPECT_EQ (autoRun.state(), "error") << row.what;
        EXPECT_EQ (autoRun.readStatus()["message"].toString(), expected) << row.what;
        EXPECT_EQ (autoRun.members(), row.members) << row.what;
        EXPECT_FALSE (autoRun.controller().isTimerRunning()) << row.what;
    }
}

TEST (AutoRun, ErrorsFoundByTheTimerAreShownErrorsOfBeginOnlyWritten)
{
    // The plan is made on tick 30, by the timer, so its error also reaches the info line.
    AutoWindow failedPlan ({ "screenshots", true, false, nullptr, "all" });
    failedPlan.ticks (kSettleTicks);
    EXPECT_EQ (failedPlan.window->infoLine(), "Screenshots: BRIMVALE_AUTORUN_STAGE must be both, stills or clips");

    // This error comes while the window is being built. The info line must not show it, and the
    // timer is not left running, so no later tick could show it either.
    AutoWindow unknownScript ({ "demo", true, false, "nope" });
    EXPECT_FALSE (unknownScript.window->infoLine().contains ("nope"));
    EXPECT_FALSE (unknownScript.controller().isTimerRunning());
}

TEST (AutoRun, TheScriptVariableSelectsTheTourAndIsIgnoredForScreenshots)
{
    AutoWindow tour ({ "demo", true, false, "demo_script_2" });
    EXPECT_EQ (tour.window->editor.demoController.selectedScriptId, "demo_script_2");
    tour.ticks (kSettleTicks);
    EXPECT_EQ (tour.readStatus()["script"].toString(), "Drums");
    EXPECT_EQ ((double) tour.readStatus()["seconds"], 52.0);

    // The same kind of unknown script that is an error for a tour is not looked at here: the timer
    // runs on towards its plan and no error is written.
    AutoWindow shots ({ "screenshots", true, false, "nope" });
    EXPECT_TRUE (shots.controller().isTimerRunning());
    EXPECT_FALSE (shots.status.exists());
}

TEST (AutoRun, OutsideTheStandaloneOnlyTheErrorIsWritten)
{
    // No RunWindow is built: autoRun only supplies the environment and the status file, and the
    // editor below reads them when it is constructed outside the standalone window.
    AutoWindow autoRun ({ "demo" }, false);
    editortest::ProcessorUnderTest plugin { false };
    KorvanePluginEditor editor { plugin.processor };
    EXPECT_FALSE (editor.autoRunController.isTimerRunning());
    EXPECT_EQ (autoRun.state(), "error");
    EXPECT_EQ (autoRun.readStatus()["message"].toString(), "auto-run works in the desktop standalone only");
}

TEST (AutoRun, AStatusFileFromAnEarlierRunStaysUntilTheFirstWrite)
{
    // The old status has to be in place before the controller exists, so the window is built by
    // hand afterwards. Up to tick 29 the old text is untouched, and a program that drives the run
    // can still read "done" from the earlier one.
    AutoWindow autoRun ({ "demo" }, false);
    autoRun.status.replaceWithText ("{ \"state\": \"done\" }");
    autoRun.window = std::make_unique<RunWindow>();
    autoRun.ticks (kSettleTicks - 1);
    EXPECT_EQ (autoRun.status.loadFileAsString(), "{ \"state\": \"done\" }");
    autoRun.ticks (1);
    EXPECT_EQ (autoRun.state(), "armed");
}

// Closing the window (the program quitting) ends a run still in progress and writes the auto-run's
// end at once, so a program driving this one never waits for it: "done" for a run that lost nothing,
// "error" with the reason for one that lost an output or had not started.
TEST (AutoRun, ClosingTheWindowWritesTheEndAtOnce)
{
    // The clip is the one case here whose output is lost when the window closes. Its path lies in
    // the window's scratch tree, so the text is made by a function that receives the window.
    const auto cutShort = [] (const AutoWindow& a)
    {
        return "Screenshots: the clip was cut short, so its partial file was deleted: "
               + a.window->tree.clips().getChildFile ("Clip_Desktop_Delay_Dark_1440x1144_30fps.rgba").getFullPathName();
    };
    struct Row
    {
        const char* what;
        AutoWindow::Options options;
        int ticks;
        const char* state;
        std::function<juce::String (const AutoWindow&)> message;
    };
    // The tick counts choose the phase: 0 is settling, 35 is armed and waiting for the go file,
    // and 31 is the first tick of a run. An empty message means that the status has no such
    // member, since an absent one reads as an empty string.
    const Row rows[] {
        { "while the window settles", { "demo" }, 0, "error", [] (const AutoWindow&) { return "auto-run: the program closed before the run started"; } },
        { "while armed, before the go file", { "demo", true, true }, kSettleTicks + 5, "error",
          [] (const AutoWindow&) { return "auto-run: the program closed before the run started"; } },
        { "during a tour", { "demo" }, kSettleTicks + 1, "done", [] (const AutoWindow&) { return juce::String(); } },
        { "during the stills", { "screenshots", true, false, nullptr, "stills" }, kSettleTicks + 1, "done",
          [] (const AutoWindow&) { return juce::String(); } },
        { "during the clip", { "screenshots", true, false, nullptr, "clips" }, kSettleTicks + 1, "error", cutShort },
    };
    for (const auto& row : rows)
    {
        AutoWindow autoRun (row.options);
        autoRun.ticks (row.ticks);
        // Must come before the reset, because the message may read paths from the window that is
        // about to be destroyed.
        const auto message = row.message (autoRun);
        autoRun.window.reset();
        EXPECT_EQ (autoRun.state(), juce::String (row.state)) << row.what;
        EXPECT_EQ (autoRun.readStatus()["message"].toString(), message) << row.what;
    }
}

TEST (AutoRun, ARunThatEndedBeforeTheWindowClosedIsDoneAtOnce)
{
    AutoWindow autoRun ({ "demo" });
    autoRun.ticks (kSettleTicks + 1);
    auto& tour = autoRun.window->editor.demoController;
    // Ends the tour by hand. The controller sees this on its next tick, and from there the status
    // would stay "running" for the 1.5 s of draining, which closing the window skips.
    autoRun.window->editor.playButton.onClick();
    tour.timerCallback();
    autoRun.ticks (1);
    ASSERT_EQ (autoRun.state(), "running") << "the end is due 1.5 s later";
    autoRun.window.reset();
    EXPECT_EQ (autoRun.state(), "done");
    EXPECT_EQ (autoRun.members(), withScript (kArmedMembers));
}

TEST (AutoRun, AnEndAlreadyWrittenIsNotWrittenAgain)
{
    AutoWindow autoRun ({ "screenshots", true, false, nullptr, "all" });
    autoRun.ticks (kSettleTicks);
    ASSERT_EQ (autoRun.state(), "error");
    // The deleted file serves as the probe: if closing wrote the end a second time, the file would
    // be back.
    ASSERT_TRUE (autoRun.status.deleteFile());
    autoRun.window.reset();
    EXPECT_FALSE (autoRun.status.exists());
}
