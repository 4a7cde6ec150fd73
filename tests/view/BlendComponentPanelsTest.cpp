/*
 * Drives the view's embedded preset bar and settings page as a user or host would, then checks
 * where they sit and what reaches the processor and the info line. Button clicks and host
 * parameter changes are followed by pumping the message queue before the result is read; direct
 * calls such as setSettingsViewOpen() are checked at once. Tests that depend on a simulated device
 * set it before building the processor and view.
 */
#include "EditorFixture.h"

#include "widgets/HelpText.h"
#include "widgets/PanelTestTools.h"

namespace
{
    struct ViewPanels : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };
        ViewPanels() { view.setSize (720, 572); }

        juce::String line() const { return view.infoBar.getText(); }
        // Reads the parameter in its own units, so the second shape reads 1.0, not a 0 to 1
        // fraction.
        float smoothShape() const { return fixture.processor.apvts.getRawParameterValue (ParamIDs::smoothShape)->load(); }
    };
}

TEST_F (ViewPanels, ThePresetBarSpeaksThroughTheInfoBarAndOpensItsDialogsOverTheView)
{
    auto& bar = *view.presetBar;
    EXPECT_EQ (bar.getParentComponent(), &view);
    bar.cyclePreset (+1);
    EXPECT_EQ (line(), "Loaded preset: \"Fuzzy Drink\"");
    EXPECT_EQ (view.infoHoldTicks, 150);

    bar.promptSave();
    auto* dialog = bar.getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &view);
    EXPECT_EQ (dialog->getBounds(), view.getLocalBounds());

    // A write that fails is told on the warning line.
    const auto company = PresetManager::getDataDirectory().getParentDirectory();
    // Puts an ordinary file where the data folder's parent belongs, so no folder can be made
    // beneath it and the save must fail. The level above has to exist for that file to be written.
    company.getParentDirectory().createDirectory();
    ASSERT_TRUE (company.replaceWithText ("in the way"));
    dialog->getTextEditor ("name")->setText ("Lost Cause");
    dialog->getButton (1)->triggerClick();
    editortest::pumpMessages();
    EXPECT_EQ (view.stickyWarning, fixture.processor.presetManager.fileProblem);
    EXPECT_TRUE (view.stickyWarning.contains ("could not be saved"));
    EXPECT_FALSE (line().startsWith ("Saved"));
}

TEST_F (ViewPanels, ThePresetListReachesDownToTheInfoPanel)
{
    EXPECT_EQ (view.presetBar->panelBottomLimit, view.infoArea.getY());
    view.presetBar->openPanel();
    auto* list = view.presetBar->getOpenPanel();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getParentComponent(), &view);
    EXPECT_EQ (list->getPanelBounds().getBottom(), view.infoArea.getY());
    // The list is closed and the queue emptied while the view and processor still exist.
    view.presetBar->dismissPanel (-1);
    editortest::pumpMessages();
}

TEST_F (ViewPanels, ThePresetBarSitsInTheTopBarBetweenTheModeMenuAndSpice)
{
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        fixture.processor.themeIndex = theme;
        view.applyColourScheme();
        // Theme 3 is the Steel scheme, which has its own sizes for the bar: it starts 2 pixels
        // higher and is 5 taller, ending at 53 instead of 50.
        const bool steel = theme == 3;
        const auto bar = view.presetBar->getBounds();
        EXPECT_EQ (bar.getY(), steel ? 24 : 26) << theme;
        EXPECT_EQ (bar.getHeight(), steel ? 29 : 24) << theme;
        EXPECT_TRUE (view.topBarArea.contains (bar)) << bar.toString();
        EXPECT_LE (bar.getRight(), 511) << "left of the Spice caption";
        EXPECT_GE (bar.getX(), view.topBarArea.getX() + 38 + 120 + 26) << "right of the mode menu and its arrow";
        // The arrows grow onto the steel art only in the Steel scheme.
        EXPECT_EQ (view.presetBar->prevButton.getWidth(), steel ? 26 : 24) << theme;
    }
}

TEST_F (ViewPanels, TheSettingsPageCoversTheSectionPanels)
{
    struct Case { int theme; juce::Rectangle<int> bounds; int boxHeight; };
    // Both pages end at the same line: 70 + 450 and 66 + 454 are 520. The Steel page starts 4
    // pixels higher, and its box is 4 pixels taller, 163 against 159.
    for (const auto c : { Case { 0, { 23, 70, 674, 450 }, 159 }, Case { 3, { 23, 66, 674, 454 }, 163 } })
    {
        fixture.processor.themeIndex = c.theme;
        view.applyColourScheme();
        EXPECT_EQ (view.settingsView->getBounds(), c.bounds) << c.theme;
        EXPECT_EQ (view.settingsView->getSettingsBox().getHeight(), c.boxHeight) << c.theme;
    }

    EXPECT_FALSE (view.settingsView->isVisible());
    view.gearButton.triggerClick();
    editortest::pumpMessages();
    EXPECT_TRUE (view.settingsView->isVisible());
    EXPECT_TRUE (view.presetBar->isVisible()) << "the preset bar stays usable";
    view.setSettingsViewOpen (false);
    EXPECT_FALSE (view.settingsView->isVisible());
}

TEST_F (ViewPanels, AThemePickedOnTheSettingsPageGoesToTheEditorsHandler)
{
    std::vector<int> picked;
    view.onThemeChanged = [&] (int index) { picked.push_back (index); };
    // Menu ids start at 1, as 0 means no selection in a ComboBox, so id 3 is theme index 2. The
    // synchronous notification runs the handler before the next line.
    view.settingsView->themeCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (picked, (std::vector<int> { 2 }));

    // Calling an empty std::function throws, so the view has to test the handler before using it.
    view.onThemeChanged = nullptr;
    view.settingsView->themeCombo.setSelectedId (4, juce::sendNotificationSync); // no handler: nothing happens
}

TEST_F (ViewPanels, TheThemeMenuOpensTheViewsDropdownList)
{
    view.settingsView->themeCombo.showPopup();
    ASSERT_NE (view.dropdownPanel, nullptr);
    view.dismissDropdownPanel (0);
    editortest::pumpMessages();
}

TEST_F (ViewPanels, TempoAndInputGoToTheProcessorWithinTheirRanges)
{
    auto& page = *view.settingsView;
    auto& processor = fixture.processor;
    struct Case { double asked, stored; };
    // Tempo is clamped to 20 to 300 BPM: 10 becomes 20, 400 becomes 300 and 97 passes unchanged.
    for (const auto c : { Case { 10.0, 20.0 }, Case { 400.0, 300.0 }, Case { 97.0, 97.0 } })
    {
        page.onTempoChanged (c.asked);
        EXPECT_EQ (processor.standaloneBpm.load(), c.stored) << c.asked;
    }
    // Starts from choice 0, so one click steps to 1, which is stored as the channel choice and
    // named Left.
    page.setInputRow (true, 0);
    page.inputButton.triggerClick();
    editortest::pumpMessages();
    EXPECT_EQ (processor.inputChannels.load(), 1);
    EXPECT_EQ (line(), "Input: Left");
}

TEST_F (ViewPanels, ASmoothingShapePickedOnThePageIsOneGestureWithItsLine)
{
    // Starts the page at choice 0 so that the click steps to 1; the parameter and the info line
    // both have to follow.
    view.settingsView->setSmoothShapeChoice (0);
    view.settingsView->smoothingButton.triggerClick();
    editortest::pumpMessages();
    EXPECT_EQ (smoothShape(), 1.0f);
    EXPECT_EQ (line(), "Smoothing: Curved. " + HelpText::lookup ("action.smoothCurved"));
    EXPECT_EQ (view.infoHoldTicks, 60);
}

TEST_F (ViewPanels, AHostChangeOfTheSmoothingShapeShowsOnThePageWithoutALine)
{
    // Empties the line first, so that a message written by the host change would show up in the
    // last check.
    view.showInfoMessage ({}, 0);
    auto* parameter = fixture.processor.apvts.getParameter (ParamIDs::smoothShape);
    // Hosts pass values from 0 to 1, so shape 2 is converted before it is sent.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    editortest::pumpMessages();
    EXPECT_EQ (view.settingsView->smoothingButton.getButtonText(), "Rhythmic");
    EXPECT_EQ (view.settingsView->getSmoothShapeChoice(), 2);
    EXPECT_EQ (line(), "");
}

TEST (ViewPanelsLayoutClass, TempoAndInputRowsOnlyOnSimulatedTabletsAndPhonesInTheStandalone)
{
    struct Case { KV::PreviewView device; bool standalone; bool rows; };
    const Case cases[] = {
        { KV::PreviewView::Desktop, true, false },
        { KV::PreviewView::iPad, true, true },
        { KV::PreviewView::iPhonePortrait, true, true },
        { KV::PreviewView::iPad, false, false },
        { KV::PreviewView::iPhoneLandscape, false, false },
    };
    for (const auto& c : cases)
    {
        editortest::ScopedPreviewView preview (c.device);
        editortest::ProcessorUnderTest fixture (c.standalone);
        // Set before the view exists, so the rows must pick up the stored state when they are
        // built; 2 shows as Right.
        fixture.processor.standaloneBpm = 133.0;
        fixture.processor.inputChannels = 2;
        BlendComponent view (fixture.processor);
        auto& page = *view.settingsView;
        const auto trace = KV::previewViewName (c.device) + (c.standalone ? " standalone" : " plug-in");
        EXPECT_EQ (page.tempoStepper.isVisible(), c.rows) << trace;
        EXPECT_EQ (page.inputButton.isVisible(), c.rows) << trace;
        EXPECT_EQ (page.desktopLink.isVisible(), c.device != KV::PreviewView::Desktop) << trace;
        if (c.rows)
        {
            EXPECT_EQ (page.tempoStepper.getValue(), 133.0) << trace;
            EXPECT_EQ (page.inputButton.getButtonText(), "Right") << trace;
        }
    }
}

TEST (ViewPanelsLayoutClass, PhonesPlaceThePresetBarAndTheSettingsPage)
{
    for (auto device : { KV::PreviewView::iPhonePortrait, KV::PreviewView::iPhoneLandscape })
    {
        editortest::ScopedPreviewView preview (device);
        editortest::ProcessorUnderTest fixture;
        fixture.processor.themeIndex = 0;
        BlendComponent view (fixture.processor);
        const bool portrait = device == KV::PreviewView::iPhonePortrait;
        view.setBounds (portrait ? juce::Rectangle<int> (402, 778) : juce::Rectangle<int> (750, 381));
        const auto bar = view.presetBar->getBounds();
        EXPECT_TRUE (view.topBarArea.contains (bar)) << bar.toString();
        EXPECT_LE (bar.getRight(), view.gearButton.getX()) << bar.toString();
        if (portrait)
            EXPECT_GE (view.presetBar->maxComboWidth, 60);
        else
            EXPECT_EQ (view.presetBar->maxComboWidth, 132);
        EXPECT_GE (view.presetBar->presetCombo.getWidth(), 60);
        // Flat: a box as high as the rows need; skinned: over all the section panels.
        EXPECT_EQ (view.settingsView->getSettingsBox().getHeight(), view.settingsView->settingsBoxContentHeight());
        // The same view is restyled here, which checks that a scheme change lays the page out
        // again and not just at construction.
        fixture.processor.themeIndex = 3;
        view.applyColourScheme();
        // The skinned box is as high as the span from the top of the highest panel to the bottom
        // of the lowest, plus 4 pixels.
        const int panelsHeight = view.modulatorArea.getUnion (view.levelsArea).getUnion (view.modeControlsArea).getHeight();
        EXPECT_EQ (view.settingsView->getSettingsBox().getHeight(), panelsHeight + 4);
    }
}

TEST (ViewPanelsLifetime, ClosingTheEditorWithTheSaveDialogOpenDeletesItUnanswered)
{
    editortest::ProcessorUnderTest fixture;
    auto view = std::make_unique<BlendComponent> (fixture.processor);
    view->setSize (720, 572);
    view->presetBar->promptSave();
    // A SafePointer turns null when its component is deleted, so it can tell after the view is
    // gone whether the dialog went too.
    juce::Component::SafePointer<InlineDialog> dialog (view->presetBar->getOpenDialog());
    ASSERT_NE (dialog, nullptr);
    view->presetBar->openPanel();
    view.reset();
    EXPECT_EQ (dialog, nullptr);
    // Runs whatever the closing left in the queue: a late callback must neither reach the deleted
    // view nor write the presets file.
    editortest::pumpMessages();
    EXPECT_FALSE (PresetManager::getUserPresetsFile().exists());
}

TEST (ViewPanelsLook, ThePresetBarAndTheSettingsPageInEveryScheme)
{
    editortest::ProcessorUnderTest fixture;
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        fixture.processor.themeIndex = theme;
        const auto& scheme = KV::schemeForThemeIndex (theme);
        // Declared before the view so that it outlives it; the view does not own its
        // look-and-feel.
        paneltest::SchemeLookAndFeel editorLook (scheme);
        BlendComponent view (fixture.processor);
        view.setLookAndFeel (&editorLook);
        view.setSize (720, 572);
        view.applyColourScheme();
        paneltest::snapshot (view, juce::String ("view_") + scheme.name);

        view.setSettingsViewOpen (true);
        const auto open = paneltest::snapshot (view, juce::String ("view_") + scheme.name + "_settings");
        const auto box = view.settingsView->getBoundsInParent().getTopLeft() + juce::Point<int> (300, 25);
        // The snapshot holds two pixels per view pixel, hence the doubled coordinates: with the
        // page at (23, 70) the point is (323, 95) in the view and (646, 190) in the image.
        EXPECT_EQ (open.getPixelAt (2 * box.x, 2 * box.y), scheme.panel) << scheme.name;
        view.setLookAndFeel (nullptr);
    }
}
