/*
 * Checks the view as a whole: swapping the main controls with the settings page, restyling between
 * schemes, choosing a modulator to show, and fitting the phone canvases. The tests change the
 * processor's state or the view's size, let the view respond and read its child components or
 * areas. One builds the full editor to sample the painted background.
 */
#include "EditorFixture.h"

namespace
{
    // The view is sized at once, as layout runs on a size change and the tests read bounds.
    struct View : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };
        View() { view.setSize (720, 572); }
    };
}

TEST_F (View, GearSwapsTheSettingsPageWithTheMainControls)
{
    EXPECT_FALSE (view.isSettingsViewOpen());
    EXPECT_TRUE (view.inputMeter.isVisible());

    view.gearButton.triggerClick();
    editortest::pumpMessages();
    EXPECT_TRUE (view.isSettingsViewOpen());
    EXPECT_FALSE (view.inputMeter.isVisible());
    EXPECT_FALSE (view.outLabel.isVisible());
    // What stays usable while the page is open.
    EXPECT_TRUE (view.gearButton.isVisible());
    EXPECT_TRUE (view.infoBar.isVisible());

    view.gearButton.triggerClick();
    editortest::pumpMessages();
    EXPECT_FALSE (view.isSettingsViewOpen());
    EXPECT_TRUE (view.inputMeter.isVisible());
}

TEST_F (View, OpeningTheSettingsPageTwiceOpensItOnce)
{
    view.setSettingsViewOpen (true);
    view.setSettingsViewOpen (true);
    EXPECT_TRUE (view.isSettingsViewOpen());
    // A single close has to bring the controls back. If the second open had noted the already
    // hidden controls as their normal state, the label would stay hidden here.
    view.setSettingsViewOpen (false);
    EXPECT_TRUE (view.inLabel.isVisible());
}

TEST_F (View, SteelPrintsTheMeterCaptionsAndDarkRestoresThem)
{
    fixture.processor.themeIndex = 3;
    view.applyColourScheme();
    EXPECT_EQ (view.inLabel.findColour (juce::Label::textColourId), juce::Colours::transparentBlack);
    // Against Dark's (517, 90, 18, 75), the Steel meter is 1 pixel wider on each side and sits 1
    // pixel higher.
    EXPECT_EQ (view.inputMeter.getBounds(), juce::Rectangle<int> (516, 89, 20, 75));
    EXPECT_EQ (view.infoBar.getBounds(), juce::Rectangle<int> (29, 531, 656, 20));

    fixture.processor.themeIndex = 1;
    view.applyColourScheme();
    // The override has to be removed, not replaced, so the label takes its colour from the
    // look-and-feel again.
    EXPECT_FALSE (view.inLabel.isColourSpecified (juce::Label::textColourId));
    EXPECT_EQ (view.inputMeter.getBounds(), juce::Rectangle<int> (517, 90, 18, 75));
    EXPECT_EQ (view.infoBar.getBounds(), juce::Rectangle<int> (35, 533, 650, 20));
}

// The flat styles fill with the window's background, which the editor's look-and-feel takes from the scheme.
TEST (ViewInTheEditor, EachSchemePaintsItsOwnBackground)
{
    editortest::ProcessorUnderTest fixture;
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        // Set before the editor is built, so its constructor has to apply the scheme by itself.
        fixture.processor.themeIndex = theme;
        KorvanePluginEditor editor (fixture.processor);
        const auto& scheme = KV::schemeForThemeIndex (theme);
        const auto corner = editortest::pixelAt (editor.blendComponent, 5, 300);
        if (scheme.style == KV::Skin::Flat)
            EXPECT_EQ (corner, scheme.background) << scheme.name;
        else
            EXPECT_NE (corner, KV::kLight.background) << scheme.name; // the faceplate
    }
}

TEST_F (View, FirstRunningModulatorInDisplayOrderIsSelected)
{
    auto& apvts = fixture.processor.apvts;
    // Starts with all modulators off, so the defaults cannot decide the result.
    for (int target = 0; target < KorvaneAudioProcessor::kNumModulators; ++target)
        apvts.getParameter (ParamIDs::seqEnabledFor[target])->setValueNotifyingHost (0.0f);
    for (int target : { 9, 0 })
        apvts.getParameter (ParamIDs::seqEnabledFor[target])->setValueNotifyingHost (1.0f);
    view.selectFirstActiveModulator();
    EXPECT_EQ (view.selectedModulator, 9); // 9 comes before 0 in the display order

    for (int target : { 9, 0 })
        apvts.getParameter (ParamIDs::seqEnabledFor[target])->setValueNotifyingHost (0.0f);
    view.selectFirstActiveModulator();
    EXPECT_EQ (view.selectedModulator, 9); // none runs: unchanged
}

TEST (ViewLayouts, PhoneCanvasesKeepEveryPanelInside)
{
    for (auto device : { KV::PreviewView::iPhonePortrait, KV::PreviewView::iPhoneLandscape })
    {
        editortest::ScopedPreviewView preview (device);
        editortest::ProcessorUnderTest fixture;
        BlendComponent view (fixture.processor);
        // Its origin is (0, 0), so the view's areas, which are in view coordinates, compare with
        // it directly.
        const auto canvas = device == KV::PreviewView::iPhonePortrait ? juce::Rectangle<int> (402, 778) : juce::Rectangle<int> (750, 381);
        view.setBounds (canvas);
        for (auto area : { view.topBarArea, view.levelsArea, view.modulatorArea, view.infoArea })
        {
            // Emptiness is checked separately, because an area of zero size inside the canvas
            // would pass the contains check.
            EXPECT_FALSE (area.isEmpty()) << KV::previewViewName (device);
            EXPECT_TRUE (canvas.contains (area)) << area.toString();
        }
        EXPECT_TRUE (view.levelsArea.contains (view.inputMeter.getBounds()));
        EXPECT_TRUE (view.infoArea.contains (view.infoBar.getBounds()));
    }
}
