/*
 * Checks which texts the modulator controls write into the view's info bar, and when they stay
 * quiet. SetUp builds the view on the fixture's processor and shows it in a window; a test then
 * acts on the view directly or moves a parameter through setFromHost, and compares line() with a
 * text and help key joined by withHelp. The bar is read straight after each action, so the view
 * has to react before the call returns.
 */
#include "ViewWindow.h"

namespace
{
    // The view in a real window on the private X server: only a showing view speaks.
    struct ModulatorLines : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<BlendComponent> view;

        void SetUp() override
        {
            ASSERT_TRUE (XvfbDisplay::shared().isRunning()) << "Xvfb could not be started (scripts/setup.sh installs it)";
            view = editortest::showViewInWindow (fixture.processor);
            ASSERT_TRUE (view->isShowing());
        }

        // The view works on the fixture's processor, so it goes first; if SetUp stopped before
        // building it, reset does nothing.
        void TearDown() override { view.reset(); }

        void setFromHost (const char* id, float value)
        {
            auto& p = *fixture.processor.apvts.getParameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        juce::String line() const { return view->infoBar.getText(); }
        static juce::String withHelp (const juce::String& text, const char* key) { return BlendComponent::withHelp (text, key); }
    };
}

// Opening the view binds the first preset's running modulators without a word.
TEST_F (ModulatorLines, OpeningTheViewWritesNothing)
{
    EXPECT_EQ (line(), "");
}

TEST_F (ModulatorLines, SwitchesAndTimingSpeakWhileTheViewShows)
{
    view->selectModulator (1);
    EXPECT_EQ (line(), withHelp ("Editing the Tube modulator", "action.editModulator"));
    // Emptied so that a repeated choice can be told from the line still standing there.
    view->showInfoMessage ("", 0);
    view->selectModulator (1);
    EXPECT_EQ (line(), "") << "choosing the edited target again says nothing";
    view->selectModulator (0);
    EXPECT_EQ (line(), withHelp ("Editing the Mix modulator", "action.editMixModulator"));

    setFromHost (ParamIDs::seqEnabledFor[0], 1.0f);
    EXPECT_EQ (line(), withHelp ("Mix modulator: On", "action.modOn"));
    setFromHost (ParamIDs::seqEnabledFor[0], 0.0f);
    EXPECT_EQ (line(), withHelp ("Mix modulator: Off", "action.modOff"));
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    EXPECT_EQ (line(), withHelp ("Modulators: Off", "action.modsOff"));
    setFromHost (ParamIDs::modsEnabled, 1.0f);
    EXPECT_EQ (line(), withHelp ("Modulators: On", "action.modsOn"));
    setFromHost (ParamIDs::modSyncFor[0], 0.0f);
    EXPECT_EQ (line(), withHelp ("Timing: Free", "action.modSync"));
    setFromHost (ParamIDs::modSyncFor[0], 1.0f);
    EXPECT_EQ (line(), withHelp ("Timing: Sync", "action.modSync"));
}

TEST_F (ModulatorLines, TheLengthLineReadsBarsOverTheDivider)
{
    view->selectModulator (0);
    // Starting from index 0 makes index 2 below a real change: a JUCE combo box does not notify
    // when the item is already selected.
    setFromHost (ParamIDs::seqBarsFor[0], 0.0f); // "1"
    // Bars index 2 reads 3 and divider index 1 halves it: 3/2 stays a fraction, 2/2 becomes the
    // singular "1 bar", and 1/2 takes the plural.
    const struct { int barsIndex, divIndex; const char* length; } cases[] = {
        { 2, 1, "Length: 3/2 bars" }, { 1, 1, "Length: 1 bar" }, { 0, 1, "Length: 1/2 bars" },
        { 8, 3, "Length: 4 bars" }, { 6, 0, "Length: 8 bars" },
    };
    for (const auto& c : cases)
    {
        view->barsCombo.setSelectedItemIndex (c.barsIndex, juce::sendNotificationSync);
        view->divCombo.setSelectedItemIndex (c.divIndex, juce::sendNotificationSync);
        EXPECT_EQ (line(), withHelp (c.length, "action.length"));
    }
}

TEST_F (ModulatorLines, AHiddenViewFallsSilentAgain)
{
    view->setVisible (false);
    // Emptied after hiding, so any text found at the end came from a hidden view.
    view->showInfoMessage ("", 0);
    view->selectModulator (2);
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    setFromHost (ParamIDs::seqEnabledFor[2], 1.0f);
    setFromHost (ParamIDs::seqBarsFor[2], 4.0f);
    EXPECT_EQ (line(), "");
}
