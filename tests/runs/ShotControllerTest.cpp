/*
 * Checks the screenshot runner from its plan to the files it leaves. The planning tests set the
 * stage variable, the layout, the samples or the presets, then read the schedule or the error
 * text. The run tests start the runner and call its tick with chosen beats, so a schedule of over
 * a minute passes at once, and then look at the view, the stills, the raw frames and the recorded
 * audio. At the end of a run, good or bad, they also check what it took over: the theme, the
 * player and the capture the processor records into.
 */
#include "BlockingCallCounter.h"
#include "FileFaults.h"
#include "RunFixture.h"
#include "RunOutputs.h"

#include "runs/ShotController.h"

using filefaults::ScopedFileSizeLimit;
using runtest::RunWindow;
using runtest::ScopedEnvironment;
using Mode = KorvaneAudioProcessor::PlayMode;

namespace
{
    // The window's screenshot runner at one stage (nullptr: the variable unset).
    struct ShotWindow : RunWindow
    {
        // The variable is set once the window stands, which is early enough because the runner
        // reads it when it plans.
        explicit ShotWindow (const char* stage = "both") : stageVariable ({ { "BRIMVALE_AUTORUN_STAGE", stage } }) {}

        ScopedEnvironment stageVariable;
        ShotController& shots = editor.shotController;

        // An empty result means no error text, which is not always a plan: a clips-only run off
        // the desktop gives false with no text.
        juce::String planError()
        {
            juce::String error;
            shots.plan (error);
            return error;
        }

        // Starts the run and lets its first sample in, which starts the player.
        void start()
        {
            // The asserts here leave this helper only; the calling test goes on after a failure.
            shots.start();
            ASSERT_TRUE (shots.running) << shots.lastMessage;
            waitForSources();
            // The callback after the load is the one that starts the player; before it the play
            // mode is still stopped.
            shots.timerCallback();
            ASSERT_EQ (processor.playMode.load(), Mode::Blended);
        }

        juce::File still (const juce::String& name) const { return tree.screenshots().getChildFile (name); }
        // The file holds bare frames with no header, so the size and the rate stand in its name.
        juce::File frameFile() const { return tree.clips().getChildFile ("Clip_Desktop_Delay_Dark_1440x1144_30fps.rgba"); }
        juce::File clipAudio() const { return tree.clips().getChildFile ("Clip_Desktop_Delay_Dark.wav"); }

        std::vector<double> captureBars() const
        {
            std::vector<double> bars;
            for (const auto& shot : shots.plannedShots())
                bars.push_back (shot.captureBar);
            return bars;
        }

        // The view as a clip frame shows it: twice its size over the theme's background.
        juce::Image viewAtTwiceItsSize()
        {
            auto& view = editor.blendComponent;
            juce::Image image (juce::Image::ARGB, view.getWidth() * 2, view.getHeight() * 2, true);
            juce::Graphics g (image);
            // The background goes in before the view, so that pixels the view leaves clear come
            // out in the theme's colour.
            g.fillAll (activeSchemeOf (processor).background);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            view.paintEntireComponent (g, true);
            return image;
        }
    };

    // A still that loads a preset comes three bars after the one before it, a still that reuses
    // the preset one bar after. Six subjects in Dark end at bar 15, the same six in Steel at bar
    // 31, and the two extra themes of the last subject follow at 32 and 33.
    const std::vector<double> kDefaultCaptureBars { 2, 5, 6, 9, 12, 15, 18, 21, 22, 25, 28, 31, 32, 33 };
}

TEST (ScreenshotPlan, TheScheduleFollowsTheStageAndTheLayout)
{
    struct Row
    {
        const char* what;
        const char* stage;
        KV::PreviewView view;
        std::vector<double> captureBars;
        // Bars from the run's start. The clip loads four bars before it begins, which leaves the
        // new sound time to settle in.
        double clipLoad, clipStart; // -1: no clip
        double bars;
    };
    // Stills alone end one bar after the last capture, 33 + 1 = 34. A clip then loads at 34,
    // starts at 38 and lasts four bars, to 42; without stills the same steps fall at 0, 4 and 8.
    // An unset variable plans the same as "both".
    const Row rows[] {
        { "default desktop run", nullptr, KV::PreviewView::Desktop, kDefaultCaptureBars, 34, 38, 42 },
        { "both", "both", KV::PreviewView::Desktop, kDefaultCaptureBars, 34, 38, 42 },
        { "stills only", "stills", KV::PreviewView::Desktop, kDefaultCaptureBars, -1, -1, 34 },
        { "clips only, spaces and capitals", " Clips ", KV::PreviewView::Desktop, {}, 0, 4, 8 },
        { "tablet: no clip", "both", KV::PreviewView::iPad, kDefaultCaptureBars, -1, -1, 34 },
        { "phone: no clip", "both", KV::PreviewView::iPhonePortrait, kDefaultCaptureBars, -1, -1, 34 },
    };
    for (const auto& row : rows)
    {
        // Declared before the window, so the layout holds from the window's construction until it
        // has gone.
        editortest::ScopedPreviewView preview (row.view);
        ShotWindow window (row.stage);
        juce::String error;
        ASSERT_TRUE (window.shots.plan (error)) << row.what << ": " << error;
        EXPECT_EQ (window.captureBars(), row.captureBars) << row.what;
        EXPECT_EQ (window.shots.plannedLength(), row.bars) << row.what;
        // A bar is four beats at 120 BPM, two seconds, so 42 bars make 84 seconds.
        EXPECT_EQ (window.shots.planSeconds(), 2.0 * row.bars) << row.what;

        const auto& clips = window.shots.plannedClips();
        ASSERT_EQ (clips.size(), row.clipStart >= 0 ? 1u : 0u) << row.what;
        if (clips.empty())
            continue;
        EXPECT_EQ (clips[0].loadBar, row.clipLoad) << row.what;
        EXPECT_EQ (clips[0].startBar, row.clipStart) << row.what;
        EXPECT_EQ (clips[0].theme, 1) << row.what;
        EXPECT_EQ (clips[0].presetIndex, window.presetIndex ("Delay Jombra")) << row.what;
        // The sample is switched for the clip when stills come before it; a clips-only run has
        // nothing to switch from.
        EXPECT_EQ (clips[0].switchSample, ! row.captureBars.empty()) << row.what;
    }
}

TEST (ScreenshotPlan, StillsTakeEachSubjectInItsThemeRun)
{
    ShotWindow window;
    ASSERT_EQ (window.planError(), juce::String());
    const auto& shots = window.shots.plannedShots();
    ASSERT_EQ (shots.size(), 14u);

    juce::StringArray stills;
    for (const auto& shot : shots)
        stills.add (juce::String (ShotController::kSubjects[shot.subject].name) + "_" + ShotController::themeName (shot.theme));
    // Order matters: a theme is finished before the next begins, and the last two entries repeat
    // one subject in the remaining themes.
    EXPECT_EQ (stills, juce::StringArray ({ "Main_Dark", "Modes_Dark", "Settings_Dark", "Vocoder_Dark", "Granular_Dark", "Delay_Dark",
                                            "Main_Steel", "Modes_Steel", "Settings_Steel", "Vocoder_Steel", "Granular_Steel", "Delay_Steel",
                                            "Delay_Light", "Delay_Cream" }));
    // The "Settings" still and the Light and Cream stills reuse the preset of the still before them.
    const std::vector<double> loadBars { 0, 3, -1, 7, 10, 13, 16, 19, -1, 23, 26, 29, -1, -1 };
    // -1 means that no preset is loaded. Otherwise the load comes two bars before the capture, as
    // with "Modes": loaded at bar 3, taken at bar 5.
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ (shots[i].loadBar, loadBars[i]) << stills[(int) i];
    EXPECT_EQ (shots[0].presetIndex, window.presetIndex ("Siren"));
    EXPECT_EQ (shots[1].presetIndex, window.presetIndex ("Engine Room"));
}

TEST (ScreenshotPlan, EveryFailureHasItsText)
{
    struct Row
    {
        const char* what;
        const char* stage;
        std::function<void (ShotWindow&)> arrange;
        // A function, because some texts contain a path in the scratch tree, which is known only
        // once the row's window exists.
        std::function<juce::String (ShotWindow&)> error;
    };
    const auto text = [] (const char* t) { return [t] (ShotWindow&) { return juce::String (t); }; };
    const auto nothing = [] (ShotWindow&) {};
    const auto samplesWithout = [] (const char* missing)
    {
        return [missing] (ShotWindow& w)
        {
            const auto folder = w.tree.temp.folder.getChildFile ("samples");
            folder.createDirectory();
            // Writes both samples except the missing one, so that its absence is the one possible
            // cause of the error.
            for (const char* name : { "Full_Drums_120", "Chord Sequence C Minor_120" })
                if (juce::String (name) != missing)
                    samplefolder::writeWav (folder.getChildFile (juce::String (name) + ".wav"), signals::constant (2, 100, 0.1f), runtest::kRate);
            w.editor.audioTab1.setSamplesFolder (folder);
        };
    };
    const auto presetsWithout = [] (const char* missing)
    {
        return [missing] (ShotWindow& w)
        {
            auto& presets = w.processor.presetManager.allPresets;
            // Edits the list of this window's own processor in memory; each row builds a new
            // window, so the next row has its presets again.
            presets.erase (std::remove_if (presets.begin(), presets.end(), [missing] (const auto& p) { return p.name == missing; }), presets.end());
        };
    };
    // The missing drum sample is tried with clips only and the missing chord sample with stills
    // only: both samples are required whichever stage is chosen. An empty stage is refused, unlike
    // an unset one. A plain file standing where a folder should go makes creating that folder
    // fail.
    const Row rows[] {
        { "stage set but empty", "", nothing, text ("Screenshots: BRIMVALE_AUTORUN_STAGE must be both, stills or clips") },
        { "unknown stage", "all", nothing, text ("Screenshots: BRIMVALE_AUTORUN_STAGE must be both, stills or clips") },
        { "no source tree above the program", "both",
          [] (ShotWindow& w) { w.tree.root.getChildFile ("CMakeLists.txt").deleteFile(); },
          text ("Screenshots: source tree not found next to the app") },
        { "a file where the stills folder goes", "both",
          [] (ShotWindow& w) { w.tree.screenshots().replaceWithText ("in the way"); },
          [] (ShotWindow& w) { return "Screenshots: could not create " + w.tree.screenshots().getFullPathName(); } },
        { "no drum sample", "clips", samplesWithout ("Full_Drums_120"),
          text ("Screenshots: sample \"Full_Drums_120\" not found in samples/") },
        { "no chord sample", "stills", samplesWithout ("Chord Sequence C Minor_120"),
          text ("Screenshots: clip sample \"Chord Sequence C Minor_120\" not found in samples/") },
        { "a subject's preset missing", "stills", presetsWithout ("Android"), text ("Screenshots: preset \"Android\" not found") },
        { "the clip's preset missing", "clips", presetsWithout ("Delay Jombra"), text ("Screenshots: clip preset \"Delay Jombra\" not found") },
        { "a file where the clips folder goes", "both",
          [] (ShotWindow& w) { w.tree.clips().replaceWithText ("in the way"); },
          [] (ShotWindow& w) { return "Screenshots: could not create " + w.tree.clips().getFullPathName(); } },
    };
    for (const auto& row : rows)
    {
        ShotWindow window (row.stage);
        // After the window is built and before the plan, so the plan is the first to meet the
        // change.
        row.arrange (window);
        EXPECT_EQ (window.planError(), row.error (window)) << row.what;
    }
}

TEST (ScreenshotPlan, AClipsOnlyRunOffTheDesktopPlansNothingAndSaysNothing)
{
    editortest::ScopedPreviewView tablet (KV::PreviewView::iPad);
    ShotWindow window ("clips");
    juce::String error;
    EXPECT_FALSE (window.shots.plan (error));
    // False without a text tells the caller that there is nothing to do, as opposed to a failure
    // to show.
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (window.shots.plannedShots().empty());
    EXPECT_TRUE (window.shots.plannedClips().empty());
}

TEST (ScreenshotPlan, AFailedPlanLeavesThePreviousSchedule)
{
    ShotWindow window ("stills");
    ASSERT_EQ (window.planError(), juce::String());
    // Set over the window's own value and, being declared later, undone before it.
    ScopedEnvironment badStage { { "BRIMVALE_AUTORUN_STAGE", "all" } };
    ASSERT_NE (window.planError(), juce::String());
    // The stage is refused before the old schedule is replaced, so all fourteen captures are still
    // there.
    EXPECT_EQ (window.captureBars(), kDefaultCaptureBars);
}

TEST (ScreenshotRun, EachStillIsPreparedHalfABeatBeforeItsBarAndTakenJustAfter)
{
    ShotWindow window ("stills");
    // Any theme but the first still's would do; it makes the change to 1 visible.
    window.processor.themeIndex.store (3);
    window.start();
    auto& view = window.editor.blendComponent;
    EXPECT_EQ (window.processor.themeIndex.load(), 1) << "the first still is prepared at the start";
    EXPECT_EQ (view.presetBar->presetCombo.getText(), "Siren");
    EXPECT_TRUE (window.infoLine().startsWith ("Mode: "));
    EXPECT_EQ (view.infoHoldTicks, 150);

    // Bar 2 is beat 8 and the still is due 0.15 beats later, so 8.149 is just too early and 8.15
    // just enough.
    window.shots.tick (8.149);
    EXPECT_FALSE (window.still ("Screenshot_Desktop_Main_Dark.PNG").exists());
    window.shots.tick (8.15);
    const auto main = window.still ("Screenshot_Desktop_Main_Dark.PNG");
    ASSERT_TRUE (main.existsAsFile());
    const auto header = runoutputs::readPngHeader (main);
    ASSERT_TRUE (header.has_value());
    EXPECT_EQ (header->width, runoutputs::kStillWidth);
    EXPECT_EQ (header->height, runoutputs::kStillHeight);
    EXPECT_EQ (header->colourType, runoutputs::kPngColourTypeRgb) << "no alpha channel";
    EXPECT_EQ (header->bitDepth, 8);

    // "Modes": its preset loads at bar 3; its list opens half a beat before bar 5.
    window.shots.tick (11.99);
    // Bar 3 is beat 12, so the old preset must still stand at 11.99.
    EXPECT_EQ (view.presetBar->presetCombo.getText(), "Siren");
    window.shots.tick (12.0);
    EXPECT_EQ (view.presetBar->presetCombo.getText(), "Engine Room");
    window.shots.tick (19.49);
    // Bar 5 is beat 20, so the preparation is due at 19.5 and not at 19.49.
    EXPECT_EQ (view.dropdownPanel, nullptr);
    window.shots.tick (19.5);
    EXPECT_NE (view.dropdownPanel, nullptr) << "the mode menu's list is open for the still";
    window.shots.tick (20.15);
    EXPECT_TRUE (window.still ("Screenshot_Desktop_Modes_Dark.PNG").existsAsFile());
    EXPECT_EQ (view.dropdownPanel, nullptr) << "closed right after the still";

    // "Settings" reuses the preset and follows one bar later, with the settings page open.
    window.shots.tick (23.5);
    // Bar 6 is beat 24; half a beat earlier is 23.5.
    EXPECT_TRUE (view.isSettingsViewOpen());
    EXPECT_EQ (view.presetBar->presetCombo.getText(), "Engine Room");
    window.shots.tick (24.15);
    EXPECT_TRUE (window.still ("Screenshot_Desktop_Settings_Dark.PNG").existsAsFile());
    EXPECT_FALSE (view.isSettingsViewOpen());

    // A tick that arrives late loads, prepares and takes "Vocoder" at once.
    window.shots.tick (60.0);
    EXPECT_EQ (view.presetBar->presetCombo.getText(), "Android");
    EXPECT_TRUE (window.still ("Screenshot_Desktop_Vocoder_Dark.PNG").existsAsFile());
    // "Granular" was due at bar 12, beat 48, so at beat 60 it is overdue as well, but it has to
    // wait for another tick.
    EXPECT_FALSE (window.still ("Screenshot_Desktop_Granular_Dark.PNG").exists()) << "one still a tick";
}

TEST (ScreenshotRun, AFinishedStillsRunNamesItsStillsAndGivesTheThemeBack)
{
    ShotWindow window ("stills");
    // Differs from all the themes the stills use first, so getting 0 back means that it was
    // restored.
    window.processor.themeIndex.store (0);
    window.start();
    // One tick for each still is enough, since a late tick loads, prepares and takes in one go.
    // The last falls at 33 * 4 + 0.15 = 132.15, and the run ends there without waiting for bar 34.
    for (double bar : kDefaultCaptureBars)
        window.shots.tick (bar * 4.0 + 0.15);

    EXPECT_FALSE (window.shots.running);
    EXPECT_TRUE (window.shots.runError.isEmpty());
    EXPECT_EQ (window.infoLine(), "14 screenshots written to Screenshots");
    EXPECT_EQ (window.processor.themeIndex.load(), 0);
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
    EXPECT_EQ (window.tree.screenshots().getNumberOfChildFiles (juce::File::findFiles, "Screenshot_Desktop_*.PNG"), 14);
    for (const char* still : { "Delay_Light", "Delay_Cream", "Granular_Steel" })
        EXPECT_TRUE (window.still (juce::String ("Screenshot_Desktop_") + still + ".PNG").existsAsFile()) << still;
}

TEST (ScreenshotRun, StillsCarryTheLayoutInTheirNames)
{
    const std::pair<KV::PreviewView, const char*> rows[] {
        { KV::PreviewView::iPad, "Screenshot_iPad_Main_Dark.PNG" },
        { KV::PreviewView::iPhoneLandscape, "Screenshot_iPhone_Landscape_Main_Dark.PNG" },
        { KV::PreviewView::iPhonePortrait, "Screenshot_iPhone_Portrait_Main_Dark.PNG" },
    };
    for (const auto& [view, name] : rows)
    {
        editortest::ScopedPreviewView preview (view);
        ShotWindow window ("stills");
        window.start();
        window.shots.tick (8.15);
        EXPECT_TRUE (window.still (name).existsAsFile()) << name;
        // Ends the unfinished run while its window still stands, before the next row opens
        // another.
        window.shots.stop ({}, true);
    }
}

// A still that cannot be written is an error of the run, never part of a finished one.
TEST (ScreenshotRun, AStillThatCannotBeWrittenEndsTheRunWithAnError)
{
    ShotWindow window ("stills");
    window.processor.themeIndex.store (2);
    const auto blocked = window.still ("Screenshot_Desktop_Main_Dark.PNG");
    // Creating the inner file also creates its parent folders, so the plan finds the stills folder
    // in place and the trouble first shows when the still is written.
    ASSERT_TRUE (blocked.getChildFile ("in the way").create()); // a folder with something in it cannot be replaced
    window.start();
    window.shots.tick (8.15);

    EXPECT_FALSE (window.shots.running);
    EXPECT_EQ (window.shots.runError, "Screenshots: could not write " + blocked.getFullPathName());
    EXPECT_EQ (window.infoLine(), window.shots.runError);
    EXPECT_EQ (window.processor.themeIndex.load(), 2);
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
}

TEST (ScreenshotRun, AFrameFileThatCannotBeOpenedRefusesTheStart)
{
    ShotWindow window ("clips");
    ASSERT_TRUE (window.frameFile().getChildFile ("in the way").create());
    // Calls the runner directly, since the window's helper asserts that the run is going. A
    // clips-only run opens its frame file at the start, so the refusal comes here and not at a
    // tick.
    window.shots.start();
    EXPECT_FALSE (window.shots.running);
    EXPECT_EQ (window.shots.lastMessage, "Screenshots: could not write " + window.frameFile().getFullPathName());
    // A refused start must not leave the processor a buffer to record into.
    EXPECT_EQ (window.processor.clipCapture.load(), nullptr);
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
}

TEST (ScreenshotClip, FramesAreWholeRowsOfBlueGreenRedAlphaPacedByTheClock)
{
    ShotWindow window ("clips");
    // The runner makes this folder itself when it plans, but the old recording has to be there
    // before that.
    window.tree.clips().createDirectory();
    window.clipAudio().replaceWithText ("an old recording");
    window.start();

    // A clips-only run opens its outputs at once, four bars before the clip.
    EXPECT_TRUE (window.frameFile().existsAsFile());
    EXPECT_EQ (window.frameFile().getSize(), 0);
    EXPECT_FALSE (window.clipAudio().exists()) << "an old recording must not pass for this clip's audio";
    auto* capture = window.processor.clipCapture.load();
    ASSERT_NE (capture, nullptr);
    // The clip starts at bar 4, beat 16: 16 * 24000 = 384000 samples. Its buffer holds eight
    // seconds, which is also 384000 samples.
    EXPECT_EQ (capture->startSample, (juce::int64) (16 * runtest::kSamplesPerBeat));
    EXPECT_EQ (capture->buffer.getNumChannels(), 2);
    EXPECT_EQ (capture->buffer.getNumSamples(), 8 * (int) runtest::kRate);
    EXPECT_EQ (capture->written, 0);

    // Before the start beat nothing is written, and at 16.0 the first frame is. Thirty frames a
    // second at 120 BPM are 15 a beat, so 2/15 of a beat later frames 1 and 2 are both due, three
    // in all. The tiny addition keeps rounding from landing just short of the last one.
    window.shots.tick (15.99);
    window.shots.tick (16.0);
    window.shots.tick (16.0 + 2.0 / 15.0 + 1.0e-9);
    ASSERT_EQ (window.frameFile().getSize(), 3 * runoutputs::kFrameBytes) << "the late tick owed two frames";

    const auto first = runoutputs::readFrame (window.frameFile(), 0);
    EXPECT_TRUE (runoutputs::everyAlphaOpaque (first));
    EXPECT_EQ (runoutputs::readFrame (window.frameFile(), 1), runoutputs::readFrame (window.frameFile(), 2))
        << "one picture for every frame a tick owes";

    // Painted after the ticks, so it matches as long as nothing has changed the view in between.
    const auto expected = window.viewAtTwiceItsSize();
    const juce::Image::BitmapData pixels (expected, juce::Image::BitmapData::readOnly);
    const auto* bytes = static_cast<const juce::uint8*> (first.getData());
    // The edges and the middle, so that a shifted, cropped or mirrored picture shows up.
    for (int y : { 0, 571, runoutputs::kFrameHeight - 1 })
        for (int x : { 0, 700, runoutputs::kFrameWidth - 1 })
        {
            const auto colour = expected.getPixelAt (x, y);
            // Four bytes a pixel and no padding between rows. The file's order is blue, green,
            // red, alpha, so the colour is built from bytes 2, 1, 0 and 3.
            const auto* pixel = bytes + ((size_t) y * runoutputs::kFrameWidth + (size_t) x) * 4;
            EXPECT_EQ (juce::Colour (pixel[2], pixel[1], pixel[0], pixel[3]), colour) << x << ", " << y;
        }
    // Compares the whole first row byte for byte with the picture's own memory, which a few
    // sampled pixels could not do.
    EXPECT_EQ (std::memcmp (bytes, pixels.getLinePointer (0), runoutputs::kFrameWidth * 4), 0) << "the top row comes first";
}

// Nothing is forced to disk on the message thread: for a clip's 1.6 GB that held the window up for
// seconds when the clip closed.
TEST (ScreenshotClip, AFinishedClipIsWholeInItsFilesAndNothingIsForcedToDisk)
{
    ShotWindow window ("clips");
    window.start();
    // Plays to beat 32, the clip's end, before any tick of the clip, so the recording is already
    // full when the closing tick writes it out.
    window.playBeats (32.0);
    // Armed around the two ticks alone, so that opening the window and loading samples are not
    // counted.
    blockingcalls::arm();
    window.shots.tick (16.0);
    // The clip spans 16 beats of 15 frames, 240 in all. The first tick wrote one, and this one
    // owes all the rest before it closes the files and ends the run.
    window.shots.tick (32.0);
    blockingcalls::disarm();

    EXPECT_EQ (blockingcalls::diskSyncs(), 0);
    EXPECT_FALSE (window.shots.running);
    EXPECT_TRUE (window.shots.runError.isEmpty()) << window.shots.runError;
    EXPECT_EQ (window.infoLine(), "1 clips written to Clips");
    EXPECT_EQ (window.frameFile().getSize(), runoutputs::kFrameCount * runoutputs::kFrameBytes);
    EXPECT_TRUE (runoutputs::everyAlphaOpaque (runoutputs::readFrame (window.frameFile(), runoutputs::kFrameCount - 1)));
    const auto wav = runoutputs::readWav (window.clipAudio());
    ASSERT_NE (wav.reader, nullptr);
    // Playback began 16 beats before the clip, so a length of exactly eight seconds shows that the
    // lead-in was left out.
    EXPECT_EQ (wav.reader->lengthInSamples, 8 * (juce::int64) runtest::kRate) << "the clip's 8 s from its start beat";
}

// An unfinished clip leaves nothing behind: no frame file and no audio.
TEST (ScreenshotClip, StoppingDuringTheClipLeavesNoOutputFiles)
{
    ShotWindow window ("clips");
    window.processor.themeIndex.store (0);
    window.start();
    // Half a beat into the clip, so there are frames on disk to be removed.
    window.shots.tick (16.5);
    ASSERT_GT (window.frameFile().getSize(), 0);

    // The button stops the player; the runner notices at the callback below and does its clean-up
    // there.
    window.editor.playButton.onClick();
    window.shots.timerCallback();
    EXPECT_FALSE (window.shots.running);
    EXPECT_FALSE (window.frameFile().exists());
    EXPECT_FALSE (window.clipAudio().exists());
    EXPECT_EQ (window.processor.clipCapture.load(), nullptr);
    EXPECT_EQ (window.processor.themeIndex.load(), 0);
    EXPECT_EQ (window.infoLine(), "Screenshots cancelled");
    // The info line reports a plain cancel, while the error keeps the lost clip, so a caller that
    // reads it can tell this run from a finished one.
    EXPECT_EQ (window.shots.runError, "Screenshots: the clip was cut short, so its partial file was deleted: " + window.frameFile().getFullPathName())
        << "a run that lost its clip did not end well";
}

TEST (ScreenshotClip, AFrameThatCannotBeWrittenEndsTheRunWithAnErrorAndLeavesNoFile)
{
    ShotWindow window ("clips");
    window.start();
    {
        // Room for two and a half frames: the first tick's frame fits, but the two owed by the
        // second tick would need three. The inner block lifts the limit again before the checks.
        const ScopedFileSizeLimit fullDisk { (rlim_t) (runoutputs::kFrameBytes * 5 / 2) };
        window.shots.tick (16.0);
        window.shots.tick (16.0 + 2.0 / 15.0 + 1.0e-9);
    }
    EXPECT_FALSE (window.shots.running);
    EXPECT_EQ (window.shots.runError, "Screenshots: could not write " + window.frameFile().getFullPathName());
    EXPECT_EQ (window.infoLine(), window.shots.runError);
    EXPECT_FALSE (window.frameFile().exists()) << "half a clip is never left behind";
    EXPECT_FALSE (window.clipAudio().exists());
    // Failure has to withdraw the capture as well, or the processor would go on recording for a
    // run that has ended.
    EXPECT_EQ (window.processor.clipCapture.load(), nullptr);
}

TEST (ScreenshotClip, ClosingTheWindowDuringTheClipTakesTheCaptureBackAndLeavesNoFile)
{
    // No ShotWindow here: its processor and editor go together, while this test has to look at the
    // processor after the editor has closed.
    ScopedEnvironment stage { { "BRIMVALE_AUTORUN_STAGE", "clips" } };
    editortest::ProcessorUnderTest fixture { true };
    // Declared outside the inner block, so the folders are still there to be examined once the
    // window is gone.
    runtest::ScratchTree tree;
    {
        KorvanePluginEditor editor { fixture.processor };
        editor.shotController.programFile = tree.program;
        editor.shotController.start();
        ASSERT_TRUE (editor.shotController.running) << editor.shotController.lastMessage;
        // The capture is handed over at the start, well before the clip's first frame, so closing
        // the window at this point already has something to take back.
        ASSERT_NE (fixture.processor.clipCapture.load(), nullptr);
    }
    // A pointer left set would outlive the runner that published it, and the processor would still
    // see it in later blocks.
    EXPECT_EQ (fixture.processor.clipCapture.load(), nullptr);
    // The frame file was opened at the start, so an empty folder shows that closing the window
    // deleted it.
    EXPECT_EQ (tree.clips().getNumberOfChildFiles (juce::File::findFiles), 0);
}
