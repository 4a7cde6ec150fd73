/*
 * Drives the editor's player controls and compares what the window shows with what the processor
 * does. Buttons and sample pages change the play mode and the sources, the tests call processBlock
 * themselves to move the player on, and timerCallback, called by hand, carries the player's state
 * back to the buttons, playheads and info bar. Clicks arrive as messages and files load in the
 * background, so a test pumps messages or waits for samples before it checks. The plug-in tests
 * make sure that sample playback and device warnings stay out of the plug-in's window.
 */
#include "EditorFixture.h"
#include "SampleFolder.h"
#include "SignalTools.h"
#include "StandaloneProcessor.h"

using editortest::ProcessorUnderTest;
using editortest::pumpMessages;
using editortest::waitForSamples;
using Mode = KorvaneAudioProcessor::PlayMode;

namespace
{
    // A standalone window on a processor prepared at 48 kHz, with a 1000-sample source 1 and an
    // 800-sample source 2.
    struct StandaloneWindow
    {
        // Member order matters: the editor uses the processor, so the fixture has to be built
        // before it and destroyed after it.
        ProcessorUnderTest fixture { true };
        KorvaneAudioProcessor& processor = fixture.processor;
        KorvanePluginEditor editor { processor };
        juce::MidiBuffer midi;

        StandaloneWindow()
        {
            // The player is prepared at the rate of both sources, so their lengths stay 1000 and
            // 800 samples, which the playhead fractions rely on.
            processor.prepareToPlay (standalone::kRate, standalone::kBlock);
            // The editor already exists, and opening a standalone window starts a load of its own
            // into source 1. The buffer set here takes precedence:
            // SamplePagesPlayAndLoadTheirOwnSource still finds 1000 samples after waiting for
            // loads.
            processor.setAudio1Buffer (standalone::indexedSource (2, 1000), standalone::kRate);
            processor.setAudio2Buffer (standalone::indexedSource (1, 800), standalone::kRate);
        }

        void play (int samples)
        {
            juce::AudioBuffer<float> block (2, samples);
            // A new AudioBuffer leaves its samples uninitialised, and processBlock receives this
            // memory as its input too.
            block.clear();
            processor.processBlock (block, midi);
        }

        std::pair<double, double> pagePlayheads() const
        {
            return { editor.audioTab1.waveform.getPlaybackPosition(), editor.audioTab2.waveform.getPlaybackPosition() };
        }
    };
}

// The timer's playheads: the position over the length of the source that plays, on the page of
// that source (both pages for the blended source 1); a rewind the audio thread has not yet carried
// out already reads as the start.
TEST (EditorPlayer, SamplePagePlayheadsFollowThePlayMode)
{
    struct Row { const char* what; Mode mode; int played; Mode switchTo; double page1, page2; };
    // The position is divided by the length of the playing source: 250 / 1000 and 200 / 800 both
    // give 0.25. These fractions are exact in binary, so the pairs can be compared for equality.
    // The last row reads 0 although 250 samples were played, because no block has run since the
    // mode changed.
    const Row rows[] {
        { "blended", Mode::Blended, 250, Mode::Blended, 0.25, 0.25 },
        { "source 1 dry", Mode::Audio1, 250, Mode::Audio1, 0.25, 0.0 },
        { "source 2 dry", Mode::Audio2, 200, Mode::Audio2, 0.0, 0.25 },
        { "stopped", Mode::Blended, 250, Mode::Stopped, 0.0, 0.0 },
        { "switched, rewind not yet played", Mode::Blended, 250, Mode::Audio1, 0.0, 0.0 },
    };
    for (const auto& row : rows)
    {
        StandaloneWindow window;
        window.processor.setPlayMode (row.mode);
        window.play (row.played);
        // In the first three rows this sets the mode that is already playing, which must not
        // rewind, so the position stays at 250 or 200.
        window.processor.setPlayMode (row.switchTo);
        window.editor.timerCallback();
        EXPECT_EQ (window.pagePlayheads(), std::make_pair (row.page1, row.page2)) << row.what;
    }
}

TEST (EditorPlayer, PlayheadsStayWhileTheSourceHasNoSamples)
{
    StandaloneWindow window;
    window.processor.setPlayMode (Mode::Blended);
    window.play (500);
    window.editor.timerCallback();
    ASSERT_EQ (window.pagePlayheads(), std::make_pair (0.5, 0.5));

    // An empty source has length 0, so there is no fraction to work out, and the timer has to
    // leave both pages at 0.5.
    window.processor.setAudio2Buffer ({}, standalone::kRate);
    window.processor.setPlayMode (Mode::Audio2);
    window.editor.timerCallback();
    EXPECT_EQ (window.pagePlayheads(), std::make_pair (0.5, 0.5));
}

TEST (EditorPlayer, PluginPagesKeepTheirPlayheadsAtTheStart)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    // Written straight to the fields, so that the player seems to be at sample 100 while the pages
    // must still read 0.
    fixture.processor.playMode = Mode::Blended;
    fixture.processor.playPosition = 100;
    editor.timerCallback();
    EXPECT_EQ (editor.audioTab1.waveform.getPlaybackPosition(), 0.0);
    EXPECT_EQ (editor.audioTab2.waveform.getPlaybackPosition(), 0.0);
}

// Play and Stop go through the player, so starting again rewinds instead of resuming.
TEST (EditorPlayer, PlayButtonStartsAgainFromTheTop)
{
    StandaloneWindow window;
    window.editor.playButton.triggerClick();
    pumpMessages();
    window.play (300);
    ASSERT_EQ (window.processor.playerPosition(), 300);

    // This click stops at 300 and the next one starts again. The position reads 0 before a block
    // has run, and 100 more samples then give 100, not 400.
    window.editor.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
    window.editor.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playerPosition(), 0);
    window.play (100);
    EXPECT_EQ (window.processor.playerPosition(), 100);
}

// The bar's and the pages' Play buttons show what the player does, whoever started it and also
// when it stops by itself, and a click acts on what they show.
TEST (EditorPlayer, EveryPlayButtonFollowsThePlayer)
{
    StandaloneWindow window;
    auto& editor = window.editor;
    samplefolder::TemporaryFolder temp;
    for (auto* page : { &editor.audioTab1, &editor.audioTab2 })
        page->loadChosenFile (samplefolder::writeWav (temp.folder.getChildFile (page == &editor.audioTab1 ? "One.wav" : "Two.wav"),
                                                      signals::constant (2, 1000, 0.5f), standalone::kRate));
    waitForSamples (editor);
    // The order is bar, page 1, page 2. The bar's button reads Stop for the blended sound and a
    // page's button for its own source played dry, so no two of them read Stop together in these
    // checks.
    const auto texts = [&editor] { return juce::StringArray { editor.playButton.getButtonText(), editor.audioTab1.playButton.getButtonText(),
                                                              editor.audioTab2.playButton.getButtonText() }; };
    // With looping on, the player would run past the end of the sample and not stop by itself as
    // the next steps need.
    window.processor.loopEnabled = false;

    editor.audioTab1.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Audio1);
    EXPECT_EQ (texts(), juce::StringArray ({ "Play", "Stop", "Play" }));

    // Two blocks are 1024 samples, 24 more than the file holds, so the player stops inside
    // processBlock. The buttons learn of it from the timer.
    window.play (512);
    window.play (512);
    ASSERT_EQ (window.processor.playMode.load(), Mode::Stopped) << "the sample ended, looping off";
    editor.timerCallback();
    EXPECT_EQ (texts(), juce::StringArray ({ "Play", "Play", "Play" }));
    editor.audioTab1.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Audio1) << "the first click plays again";

    editor.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (texts(), juce::StringArray ({ "Stop", "Play", "Play" }));
    // The blended sound is playing, but page 1 shows Play, so the click switches to source 1 dry
    // instead of stopping.
    editor.audioTab1.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Audio1) << "a page that shows Play plays its source";

    window.processor.setPlayMode (Mode::Audio2);
    editor.timerCallback();
    EXPECT_EQ (texts(), juce::StringArray ({ "Play", "Play", "Stop" }));
    // Three blocks are 1536 samples, enough to pass the end of the 1000-sample blended sound.
    window.processor.setPlayMode (Mode::Blended);
    for (int block = 0; block < 3; ++block)
        window.play (512);
    ASSERT_EQ (window.processor.playMode.load(), Mode::Stopped);
    editor.timerCallback();
    EXPECT_EQ (texts(), juce::StringArray ({ "Play", "Play", "Play" }));
}

TEST (EditorPlayer, SamplePagesPlayAndLoadTheirOwnSource)
{
    StandaloneWindow window;
    auto& editor = window.editor;
    samplefolder::TemporaryFolder temp;
    const auto loop = samplefolder::writeWav (temp.folder.getChildFile ("Loop.wav"), signals::constant (2, 4800, 0.5f), standalone::kRate);

    editor.playButton.triggerClick();
    pumpMessages();
    ASSERT_EQ (editor.playButton.getButtonText(), "Stop");
    editor.audioTab2.loadChosenFile (loop);
    waitForSamples (editor);
    EXPECT_EQ (window.processor.getSourceLength (2), 4800);
    EXPECT_EQ (window.processor.getBlendedLength(), 1000) << "source 2's file leaves source 1 alone";

    // The blended sound is still playing, so this click switches to source 2 and the bar's button
    // returns to Play. The second click on the same page stops.
    editor.audioTab2.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Audio2);
    EXPECT_EQ (editor.playButton.getButtonText(), "Play");
    editor.audioTab2.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);

    editor.audioTab1.loadChosenFile (loop);
    waitForSamples (editor);
    // The blended length follows source 1, so it goes from 1000 to 4800 here, while the same file
    // in source 2 left it alone.
    EXPECT_EQ (window.processor.getBlendedLength(), 4800);
    editor.audioTab1.playButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (window.processor.playMode.load(), Mode::Audio1);
}

// A file the page refuses is told in the info bar (the page may not be on screen) and the player
// keeps the source it had.
TEST (EditorPlayer, RefusedFileIsToldAndThePlayerKeepsItsSource)
{
    StandaloneWindow window;
    samplefolder::TemporaryFolder temp;
    // The name ends like an audio file's, so the refusal is known only once the file has been
    // read, hence the wait.
    window.editor.audioTab2.loadChosenFile (temp.touch ("Notes.wav"));
    waitForSamples (window.editor);
    EXPECT_TRUE (window.editor.blendComponent.infoBar.getText().contains ("\"Notes.wav\" is not an audio file"))
        << window.editor.blendComponent.infoBar.getText();
    EXPECT_EQ (window.processor.getSourceLength (2), 800);
}

TEST (EditorPlayer, StandaloneOpensWithTheDrumLoop)
{
    ProcessorUnderTest fixture (true);
    KorvanePluginEditor editor (fixture.processor);
    // This has to be checked before the wait, after which the finished load has replaced the text
    // with the sample's name.
    EXPECT_EQ (editor.audioTab1.fileNameLabel.getText(), "Loading \"Full_Drums_120\"...") << "read while the window opens";
    waitForSamples (editor);
    EXPECT_EQ (editor.audioTab1.fileNameLabel.getText(), "Full_Drums_120");
    EXPECT_GT (fixture.processor.getBlendedLength(), 0);
    EXPECT_TRUE (editor.audioTab1.waveform.isShowingSample());
    EXPECT_FALSE (editor.audioTab2.holdsSample()) << "source 2 starts empty";
    EXPECT_EQ (fixture.processor.getSourceLength (2), 0);
    ASSERT_EQ (editor.tabs.getNumTabs(), 2);
    EXPECT_EQ (editor.tabs.getTabContentComponent (1), &editor.audioTab1) << "the Audio tab shows source 1; source 2 is never shown";
}

TEST (EditorPlayer, PluginPagesNameTheLiveInput)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    for (auto* page : { &editor.audioTab1, &editor.audioTab2 })
    {
        EXPECT_EQ (page->fileNameLabel.getText(), "Live input from host track");
        // isVisible reads the button's own flag, so it shows that the button is hidden whether or
        // not the page is on screen.
        EXPECT_FALSE (page->playButton.isVisible());
        EXPECT_FALSE (page->isShowing());
    }
    EXPECT_EQ (fixture.processor.getBlendedLength(), 0) << "the plug-in loads no sample";
}

// Without an open audio device the standalone plays nothing: the info bar says so until a device
// opens, and takes back only its own warning.
TEST (EditorPlayer, SaysWhileNoAudioDeviceIsOpen)
{
    // A processor that is not yet prepared counts as having no open device, so the warning is
    // there from the start. prepareToPlay ends that state and releaseResources restores it, and
    // the info bar follows at the next timerCallback.
    ProcessorUnderTest fixture (true);
    auto& processor = fixture.processor;
    KorvanePluginEditor editor (processor);
    auto& view = editor.blendComponent;
    EXPECT_EQ (view.infoBar.getText(), KorvaneAudioProcessor::noAudioDeviceMessage);

    processor.prepareToPlay (standalone::kRate, standalone::kBlock);
    editor.timerCallback();
    EXPECT_EQ (view.infoBar.getText(), "");
    EXPECT_EQ (view.stickyWarning, "");

    processor.releaseResources();
    editor.timerCallback();
    EXPECT_EQ (view.infoBar.getText(), KorvaneAudioProcessor::noAudioDeviceMessage);

    // This replaces the device warning while no device is open. When one opens, the editor may
    // clear the text only if it is still its own warning, or the preset message would be lost.
    view.setStickyWarning ("The user preset file could not be read.");
    processor.prepareToPlay (standalone::kRate, standalone::kBlock);
    editor.timerCallback();
    EXPECT_EQ (view.stickyWarning, "The user preset file could not be read.");
}

TEST (EditorPlayer, PluginNeverWarnsAboutAudioDevices)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    // The processor is unprepared here too, the state in which the standalone does warn.
    editor.timerCallback();
    EXPECT_EQ (editor.blendComponent.stickyWarning, "");
}
