/*
 * Drives the plug-in's window against a processor without a host and reads the result straight
 * from its components. Notices travel from the processor's callbacks to the window: called on the
 * message thread they take effect at once, called elsewhere they wait until pumpMessages has run
 * the queue. The other tests change the processor, the look or a control and then tick or click by
 * hand. Wherever a test has both, the fixture is declared before the editor, so that the window is
 * destroyed while its processor is still there.
 */
#include "EditorFixture.h"
#include "OpenedFolders.h"

#include <thread>

using editortest::ProcessorUnderTest;
using editortest::pumpMessages;

namespace
{
    // The join makes the call synchronous: work has ended when this returns, so lambdas may
    // capture the test's locals by reference, and what the window has not done by then is still
    // waiting for the message thread.
    void onAnotherThread (std::function<void()> work)
    {
        std::thread thread (std::move (work));
        thread.join();
    }
}

TEST (PluginEditor, StateAppliedOnAHostThreadIsHandledOnTheMessageThread)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    ASSERT_EQ (editor.mainLookAndFeel.scheme, &KV::kMetallic);

    fixture.processor.themeIndex = 1;
    onAnotherThread ([&] { fixture.processor.onStateApplied(); });
    EXPECT_EQ (editor.mainLookAndFeel.scheme, &KV::kMetallic); // nothing ran on the host's thread
    pumpMessages();
    EXPECT_EQ (editor.mainLookAndFeel.scheme, &KV::kDark);
}

TEST (PluginEditor, NoticesPostedFromAHostThreadAreDroppedOnceTheEditorIsGone)
{
    ProcessorUnderTest fixture;
    auto editor = std::make_unique<KorvanePluginEditor> (fixture.processor);
    // Copies, so that these two calls on the host's thread do not read the processor's members,
    // which the window empties when it closes.
    const auto stateApplied = fixture.processor.onStateApplied;
    const auto statusMessage = fixture.processor.onStatusMessage;
    onAnotherThread ([&]
    {
        stateApplied();
        statusMessage ("late");
        fixture.processor.applyPresetState (statetest::parse (R"({"mode": "Delay"})"));
    });
    // The test's own thread handles the messages and has not pumped since the three calls, so
    // whatever they posted is still queued when the window goes.
    editor.reset();
    EXPECT_FALSE (fixture.processor.onStateApplied);
    EXPECT_FALSE (fixture.processor.onStatusMessage);
    pumpMessages(); // the posts find no editor
}

TEST (PluginEditor, StatusMessagesReachTheInfoBarFromAnyThread)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    // On the message thread the text must be there as soon as the call returns; the call from the
    // other thread below needs the pump first.
    fixture.processor.onStatusMessage ("here");
    EXPECT_EQ (editor.blendComponent.infoBar.getText(), "here");
    onAnotherThread ([&] { fixture.processor.onStatusMessage ("there"); });
    pumpMessages();
    EXPECT_EQ (editor.blendComponent.infoBar.getText(), "there");
    EXPECT_EQ (editor.blendComponent.infoHoldTicks, 60);
}

// A host may open two windows on one processor: each hears the processor's notices, and closing one
// leaves the other's, whichever closes first.
TEST (PluginEditor, EveryOpenEditorHearsTheProcessorWhicheverClosesFirst)
{
    // Sends one line and one theme through the processor and tells whether this window took both.
    // It reads the window without pumping, so it has to be called on the message thread.
    const auto hears = [] (ProcessorUnderTest& fixture, KorvanePluginEditor& editor, int theme, const juce::String& line)
    {
        fixture.processor.onStatusMessage (line);
        fixture.processor.themeIndex = theme;
        fixture.processor.onStateApplied();
        return editor.blendComponent.infoBar.getText() == line && editor.mainLookAndFeel.scheme == &KV::schemeForThemeIndex (theme);
    };

    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "the first opened closes first" : "the last opened closes first");
        ProcessorUnderTest fixture;
        auto first = std::make_unique<KorvanePluginEditor> (fixture.processor);
        auto second = std::make_unique<KorvanePluginEditor> (fixture.processor);
        EXPECT_TRUE (hears (fixture, *first, 1, "to both"));
        EXPECT_TRUE (hears (fixture, *second, 1, "to both"));

        auto& closing = firstClosesFirst ? first : second;
        auto& staying = firstClosesFirst ? second : first;
        closing.reset();
        // Closing one window must not empty the callbacks the other still needs. Asserted, because
        // hears calls both of them next.
        ASSERT_TRUE (fixture.processor.onStatusMessage && fixture.processor.onStateApplied);
        // Theme 0 differs from the 1 both windows already show, so a window that had gone deaf
        // would keep kDark and fail.
        EXPECT_TRUE (hears (fixture, *staying, 0, "to the one left"));
        onAnotherThread ([&] { fixture.processor.onStatusMessage ("from the host"); });
        pumpMessages();
        EXPECT_EQ (staying->blendComponent.infoBar.getText(), "from the host");

        staying.reset();
        EXPECT_FALSE (fixture.processor.onStatusMessage);
        EXPECT_FALSE (fixture.processor.onStateApplied);
    }
}

// A callback someone else set while the window was open is not the window's to clear.
TEST (PluginEditor, ClosingLeavesACallbackSetByAnotherAlone)
{
    ProcessorUnderTest fixture;
    auto editor = std::make_unique<KorvanePluginEditor> (fixture.processor);
    int notices = 0;
    // This replaces the window's callback with the test's. The count of 1 after the close shows
    // that it is still this very one that runs.
    fixture.processor.onStateApplied = [&notices] { ++notices; };
    editor.reset();
    ASSERT_TRUE (fixture.processor.onStateApplied);
    fixture.processor.onStateApplied();
    EXPECT_EQ (notices, 1);
    // Nobody replaced the status callback, so it was still the window's own and goes with it.
    EXPECT_FALSE (fixture.processor.onStatusMessage);
}

TEST (PluginEditor, ThemeChosenOnTheSettingsPageIsClampedAndApplied)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    // Indexes are held to 0 to 3: 7 is stored as 3 and shows kMetallic, -2 as 0 and shows kLight,
    // while 1 and 2 pass unchanged.
    struct Case { int chosen, stored; const KV::ColourScheme* scheme; };
    for (const auto& c : { Case { 1, 1, &KV::kDark }, Case { 7, 3, &KV::kMetallic }, Case { -2, 0, &KV::kLight }, Case { 2, 2, &KV::kHardware } })
    {
        editor.blendComponent.onThemeChanged (c.chosen);
        EXPECT_EQ (fixture.processor.themeIndex.load(), c.stored) << c.chosen;
        EXPECT_EQ (editor.mainLookAndFeel.scheme, c.scheme) << c.chosen;
        EXPECT_EQ (editor.mainLookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), c.scheme->background);
    }
}

TEST (PluginEditor, SchemeColoursFollowTheStyle)
{
    // One look serves both cases, so the second also has to overwrite the colours the first left.
    // No window is needed, since applySchemeColours works on the look it is given.
    KorvanePluginEditor::PluginLookAndFeel look;
    struct Case { const KV::ColourScheme* scheme; juce::Colour buttonText; };
    for (const auto& c : { Case { &KV::kLight, KV::kLight.text }, Case { &KV::kHardware, KV::kHardware.ink } })
    {
        look.scheme = c.scheme;
        KorvanePluginEditor::applySchemeColours (look, *c.scheme);
        EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), c.buttonText) << c.scheme->name;
        EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), c.scheme->controlOutline);
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), c.scheme->accent.contrasting (0.8f));
        EXPECT_EQ (look.findColour (juce::ScrollBar::trackColourId), juce::Colours::transparentBlack);
    }
}

TEST (PluginEditor, DemoMenuListsTheEmbeddedToursByTitle)
{
    ProcessorUnderTest fixture (true);
    KorvanePluginEditor editor (fixture.processor);
    ASSERT_EQ (editor.demoMenu.getNumItems(), 2);
    EXPECT_EQ (editor.demoMenu.getItemText (0), "Chords");
    EXPECT_EQ (editor.demoMenu.getItemText (1), "Drums");
    EXPECT_EQ (editor.demoController.selectedScriptId, "demo_script_1");

    // Scripts are matched by exact id. The one in other capitals is refused, and the refusal
    // leaves demo_script_2 selected.
    EXPECT_TRUE (editor.selectDemoScript ("demo_script_2"));
    EXPECT_EQ (editor.demoController.selectedScriptId, "demo_script_2");
    EXPECT_FALSE (editor.selectDemoScript ("Demo_Script_1"));
    EXPECT_EQ (editor.demoController.selectedScriptId, "demo_script_2");
}

TEST (PluginEditor, RunsRefuseOutsideTheStandalone)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    EXPECT_FALSE (editor.playButton.isVisible());
    EXPECT_FALSE (editor.tabs.isVisible());
    editor.demoController.start();
    EXPECT_FALSE (editor.demoController.running);
    EXPECT_EQ (editor.blendComponent.infoBar.getText(), "Demo mode runs in the desktop standalone only.");
}

// Tours are the standalone's: the plug-in's window lists no "Resources" folder (above the host's
// program) for their files, neither when it opens nor when a run is asked for; the standalone's does.
TEST (PluginEditor, OnlyTheStandalonesWindowLooksForTours)
{
    // Runs the action under a recorder and keeps the folders whose own name is Resources, whatever
    // path leads to them; other folders may be listed freely.
    const auto resourcesFoldersListedBy = [] (auto&& action)
    {
        openedfolders::ScopedRecorder recorder;
        action();
        juce::StringArray listed;
        for (const auto& folder : recorder.folders())
            if (juce::File (folder).getFileName() == "Resources")
                listed.add (folder);
        return listed;
    };

    ProcessorUnderTest plugin;
    std::unique_ptr<KorvanePluginEditor> editor;
    juce::String error;
    const auto listed = resourcesFoldersListedBy ([&]
    {
        editor = std::make_unique<KorvanePluginEditor> (plugin.processor);
        editor->demoController.start();
        editor->demoController.estimateSeconds (error);
    });
    EXPECT_TRUE (listed.isEmpty()) << listed.joinIntoString (", ");
    EXPECT_EQ (editor->demoMenu.getNumItems(), 0);
    EXPECT_EQ (error, "Demo mode runs in the desktop standalone only.");

    ProcessorUnderTest standalone (true);
    // The standalone's list must not be empty, which also shows that the recorder notices such
    // folders and that the empty list above means something.
    EXPECT_FALSE (resourcesFoldersListedBy ([&] { KorvanePluginEditor window (standalone.processor); }).isEmpty());
}

TEST (PluginEditor, TrackLabelShowsTheHostsTrackName)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    EXPECT_TRUE (editor.trackLabel.isVisible());
    juce::AudioProcessor::TrackProperties track;
    // The empty name in the middle must clear the label, prefix included, and the third case shows
    // that the text comes back.
    for (const auto& [name, shown] : { std::pair<const char*, const char*> { "Bass", "on: Bass" }, { "", "" }, { "Keys", "on: Keys" } })
    {
        track.name = name;
        fixture.processor.updateTrackProperties (track);
        editor.timerCallback();
        EXPECT_EQ (editor.trackLabel.getText(), shown);
    }
}

TEST (PluginEditor, StandalonePlayButtonFollowsThePlayer)
{
    ProcessorUnderTest fixture (true);
    KorvanePluginEditor editor (fixture.processor);
    EXPECT_TRUE (editor.playButton.isShowing() || editor.playButton.isVisible());
    editor.playButton.triggerClick();
    // triggerClick only posts the click, so nothing has changed until the queue has run.
    pumpMessages();
    EXPECT_EQ (fixture.processor.playMode.load(), KorvaneAudioProcessor::Blended);
    EXPECT_EQ (editor.playButton.getButtonText(), "Stop");

    // The player stops by itself at the end of a source: the button follows within a tick.
    fixture.processor.playMode = KorvaneAudioProcessor::Stopped;
    editor.timerCallback();
    EXPECT_EQ (editor.playButton.getButtonText(), "Play");

    editor.loopButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (fixture.processor.loopEnabled.load(), editor.loopButton.getToggleState());
}

TEST (PluginEditor, NoButtonTakesTheKeyboardFocus)
{
    ProcessorUnderTest fixture (true);
    KorvanePluginEditor editor (fixture.processor);
    for (auto* button : { static_cast<juce::Button*> (&editor.playButton), static_cast<juce::Button*> (&editor.demoButton),
                          static_cast<juce::Button*> (&editor.blendComponent.gearButton) })
        EXPECT_FALSE (button->getWantsKeyboardFocus());
}
