/*
 * Drives a settings page through its buttons, combo box and tempo stepper, and checks what it
 * reports, how its rows are laid out and what it paints. The fixture routes the page's callbacks
 * into one list of strings, so a single comparison covers which reports came, with what values and
 * in which order. The layout and look tests build pages of their own, some of them under a
 * simulated device. That device is set for the whole process, so it has to be put back before the
 * next test runs.
 */
#include "OverlayProbes.h"
#include "PanelTestTools.h"

#include "widgets/LayoutClass.h"
#include "widgets/SettingsViewComponent.h"

namespace
{
    // Puts the process on a simulated device for one test and back on the desktop afterwards.
    struct ScopedPreviewView
    {
        // The view changes as soon as the object is built, so declare it before the page it should
        // affect. Locals are destroyed in reverse order, so the page is gone before the desktop
        // returns.
        explicit ScopedPreviewView (KV::PreviewView view) { KV::setPreviewView (view); }
        ~ScopedPreviewView() { KV::setPreviewView (KV::PreviewView::Desktop); }
    };

    struct SettingsPageTest : ::testing::Test
    {
        SettingsViewComponent page;
        std::vector<juce::String> calls;

        SettingsPageTest()
        {
            page.setBounds (0, 0, 400, 300);
            page.onThemeChanged = [this] (int i) { calls.push_back ("theme " + juce::String (i)); };
            page.onTempoChanged = [this] (double bpm) { calls.push_back ("tempo " + juce::String (bpm, 1)); };
            page.onInputChanged = [this] (int i) { calls.push_back ("input " + juce::String (i)); };
            page.onSmoothShapeChanged = [this] (int i) { calls.push_back ("smooth " + juce::String (i)); };
            page.onInfo = [this] (const juce::String& line) { calls.push_back ("info " + line); };
        }

        // A triggered click arrives through a posted message, so the queue has to run before a
        // test can see its effect.
        static void click (juce::Button& button)
        {
            button.triggerClick();
            OverlayProbes::pumpMessages();
        }
    };
}

TEST_F (SettingsPageTest, TheInputButtonCyclesAndReportsEachChoiceWithALine)
{
    page.setInputRow (true, 0);
    EXPECT_EQ (page.inputButton.getButtonText(), "Stereo");
    std::vector<juce::String> shown;
    // Starting from choice 0, three clicks give 1, 2 and then 0 again, so the wrap from the last
    // choice to the first is covered too.
    for (int i = 0; i < 3; ++i)
    {
        click (page.inputButton);
        shown.push_back (page.inputButton.getButtonText());
    }
    EXPECT_EQ (shown, (std::vector<juce::String> { "Left", "Right", "Stereo" }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "input 1", "info Input: Left", "input 2", "info Input: Right",
                                                   "input 0", "info Input: Stereo" }));
}

TEST_F (SettingsPageTest, TheSmoothingButtonReportsTheNextShapeWithoutALine)
{
    // The click moves choice 1 to 2, and the setter itself adds nothing to the list. An info line
    // would show up as a second entry.
    page.setSmoothShapeChoice (1);
    click (page.smoothingButton);
    EXPECT_EQ (page.smoothingButton.getButtonText(), "Rhythmic");
    EXPECT_EQ (calls, (std::vector<juce::String> { "smooth 2" }));
}

TEST_F (SettingsPageTest, ClicksWithoutCallbacksStillAdvanceTheChoice)
{
    // None of this page's callbacks is set. Smoothing wraps from 2 to 0, shown as Linear, and the
    // input goes from its initial 0 to 1.
    SettingsViewComponent bare;
    bare.setSmoothShapeChoice (2);
    click (bare.smoothingButton);
    click (bare.inputButton);
    EXPECT_EQ (bare.smoothingButton.getButtonText(), "Linear");
    EXPECT_EQ (bare.getInputChoice(), 1);
}

TEST_F (SettingsPageTest, SettersClampAndNotifyNobody)
{
    // Values beyond a range land on its nearest end: shape 5 becomes 2, input -1 becomes 0 and
    // tempo 400 becomes 300. The list stays empty even though the values were altered.
    page.setSmoothShapeChoice (5);
    EXPECT_EQ (page.smoothingButton.getButtonText(), "Rhythmic");
    EXPECT_EQ (page.getSmoothShapeChoice(), 2);
    page.setInputRow (true, -1);
    EXPECT_EQ (page.inputButton.getButtonText(), "Stereo");
    page.setTempoRow (true, 400.0, 20.0, 300.0);
    EXPECT_EQ (page.tempoStepper.getValue(), 300.0);
    EXPECT_TRUE (calls.empty());
}

TEST_F (SettingsPageTest, ChoosingAThemeReportsItsNumberAndTheSchemeSelectsSilently)
{
    struct Case { const char* text; int reported; };
    // The reported number is the item's id less one, not its place in the menu: Cream has id 3 and
    // reports 2. Each case differs from the one before, because a combo box sends no change when
    // its selection stays the same.
    for (const Case c : { Case { "Cream", 2 }, Case { "Steel", 3 }, Case { "Light", 0 }, Case { "Dark", 1 } })
    {
        calls.clear();
        // The item is looked up by its text, so this test does not depend on the menu's order.
        for (int i = 0; i < page.themeCombo.getNumItems(); ++i)
            if (page.themeCombo.getItemText (i) == c.text)
                page.themeCombo.setSelectedItemIndex (i, juce::sendNotificationSync);
        EXPECT_EQ (calls, (std::vector<juce::String> { "theme " + juce::String (c.reported) })) << c.text;
    }

    calls.clear();
    for (const auto* scheme : paneltest::kAllSchemes)
    {
        paneltest::SchemeLookAndFeel lookAndFeel (*scheme);
        page.setLookAndFeel (&lookAndFeel);
        page.applyColourScheme();
        EXPECT_EQ (page.themeCombo.getText(), scheme->name);
        EXPECT_EQ (page.manualLink.findColour (juce::HyperlinkButton::textColourId), scheme->accent);
        // The page outlives this look-and-feel, which ends with the loop body, so it must be
        // detached first.
        page.setLookAndFeel (nullptr);
    }
    EXPECT_TRUE (calls.empty());

    // Id 0 is the combo box's state of having nothing selected. Treated like the other ids it
    // would report theme -1.
    page.themeCombo.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_TRUE (calls.empty()) << "no selection reports nothing";
}

TEST_F (SettingsPageTest, TheThemeMenuListsDarkestArtFirst)
{
    std::vector<std::pair<juce::String, int>> items;
    for (int i = 0; i < page.themeCombo.getNumItems(); ++i)
        items.emplace_back (page.themeCombo.getItemText (i), page.themeCombo.getItemId (i));
    EXPECT_EQ (items, (std::vector<std::pair<juce::String, int>> { { "Steel", 4 }, { "Cream", 3 }, { "Dark", 2 }, { "Light", 1 } }));
}

TEST_F (SettingsPageTest, ATempoChangeByTheUserReportsTheTempoThenALine)
{
    // One press of the plus button takes 119 to 120. The fixture prints the tempo with one
    // decimal, while the page's own line shows a whole number.
    page.setTempoRow (true, 119.0, 20.0, 300.0);
    page.tempoStepper.mouseDown (paneltest::mouseAt (page.tempoStepper.plusButton, { 4.0f, 4.0f }));
    page.tempoStepper.mouseUp (paneltest::mouseAt (page.tempoStepper.plusButton, { 4.0f, 4.0f }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "tempo 120.0", "info Tempo: 120 BPM" }));
}

TEST_F (SettingsPageTest, ThePopupCanBeReplacedByTheOwnersList)
{
    // The replacement gets the combo box itself, so an owner can tell which list to open. The
    // count separates a second call from the remembered pointer of the first.
    int opened = 0;
    juce::ComboBox* openedFor = nullptr;
    page.setComboChrome (nullptr, [&] (juce::ComboBox& combo) { ++opened; openedFor = &combo; });
    page.themeCombo.showPopup();
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (openedFor, &page.themeCombo);

    page.setComboChrome (nullptr, {});
    page.themeCombo.showPopup();
    EXPECT_EQ (opened, 2) << "an empty popup function leaves the replacement in place";
}

TEST (SettingsPageLayout, BoxHeightsOfTheLayoutClasses)
{
    struct Case { KV::PreviewView view; bool tempo, input; int height; };
    // Without optional rows the desktop needs 128 and the other classes need 188. The tempo and
    // input rows add 30 each, so a portrait phone with both comes to 188 + 60 = 248.
    const Case cases[] = {
        { KV::PreviewView::Desktop, false, false, 128 },
        { KV::PreviewView::Desktop, true, false, 158 },
        { KV::PreviewView::iPhonePortrait, true, true, 248 },
        { KV::PreviewView::iPad, false, true, 218 },
        { KV::PreviewView::iPhoneLandscape, false, false, 188 },
    };
    for (const auto& c : cases)
    {
        ScopedPreviewView device (c.view);
        SettingsViewComponent page;
        page.setTempoRow (c.tempo, 120.0, 20.0, 300.0);
        page.setInputRow (c.input, 0);
        EXPECT_EQ (page.settingsBoxContentHeight(), c.height) << (int) c.view << c.tempo << c.input;
    }
}

TEST (SettingsPageLayout, RowsFollowTheLayoutClass)
{
    {
        SettingsViewComponent page;
        page.setBounds (0, 0, 400, 300);
        // Rows are 30 apart: theme at 34, smoothing at 64, build at 94 and manual at 124.
        page.setPanelHeights (128, 0, 0);
        EXPECT_TRUE (page.manualLabel.isVisible());
        EXPECT_FALSE (page.desktopLink.isVisible());
        EXPECT_TRUE (page.manualLink.getButtonText().startsWith ("https://"));
        EXPECT_EQ (page.themeLabel.getY(), 34);
        // Setting x to 0 leaves only the top edge and the size to compare.
        EXPECT_EQ (page.smoothingButton.getBounds().withX (0), juce::Rectangle<int> (0, 64, 84, 22));
        EXPECT_EQ (page.buildLabel.getY(), 94);
        EXPECT_EQ (page.manualLink.getY(), 124);
        EXPECT_EQ (page.themeCombo.getX(), page.themeLabel.getRight());
        EXPECT_EQ (page.buildValue.getRight(), 380);
    }
    {
        ScopedPreviewView device (KV::PreviewView::iPhonePortrait);
        SettingsViewComponent page;
        page.setBounds (0, 0, 402, 400);
        page.setTempoRow (true, 120.0, 20.0, 300.0);
        page.setInputRow (true, 2);
        page.refreshLayoutRows();
        // The two optional rows take 94 and 124, which moves the build row from 94 to 154. The
        // links span from x 24 to 20 short of the right edge: 402 - 24 - 20 = 358.
        page.setPanelHeights (page.settingsBoxContentHeight(), 0, 0);
        EXPECT_FALSE (page.manualLabel.isVisible());
        EXPECT_TRUE (page.desktopLink.isVisible());
        EXPECT_EQ (page.manualLink.getButtonText(), "Read the manual");
        EXPECT_EQ (page.tempoStepper.getBounds().getY(), 94);
        EXPECT_EQ (page.inputButton.getBounds().getY(), 124);
        EXPECT_EQ (page.buildLabel.getY(), 154);
        EXPECT_EQ (page.manualLink.getBounds(), juce::Rectangle<int> (24, 184, 358, 22));
        EXPECT_EQ (page.desktopLink.getBounds(), juce::Rectangle<int> (24, 214, 358, 22));
        EXPECT_LE (page.desktopLink.getBottom(), page.getSettingsBox().getBottom());
    }
}

TEST (SettingsPageLook, DrawsTheBoxInEveryScheme)
{
    for (const auto* scheme : paneltest::kAllSchemes)
    {
        for (const bool phone : { false, true })
        {
            ScopedPreviewView device (phone ? KV::PreviewView::iPhonePortrait : KV::PreviewView::Desktop);
            paneltest::SchemeLookAndFeel lookAndFeel (*scheme);
            SettingsViewComponent page;
            page.setLookAndFeel (&lookAndFeel);
            page.applyColourScheme();
            page.setBounds (0, 0, phone ? 402 : 654, 300);
            page.setTempoRow (phone, 120.0, 20.0, 300.0);
            page.setInputRow (phone, 1);
            page.setSmoothShapeChoice (1);
            page.refreshLayoutRows();
            // The desktop view gives the box room for the manual row below the content height.
            page.setPanelHeights (phone ? page.settingsBoxContentHeight() : 170, 0, 0);

            const auto image = paneltest::snapshot (page, juce::String ("settings_") + scheme->name + (phone ? "_phone" : "_desktop"));
            // The snapshot has two pixels per unit, hence the doubled coordinates. Height 290 lies
            // below the box in both views, while (300, 25) lies inside it.
            EXPECT_EQ (image.getPixelAt (4, 2 * 290), scheme->background) << scheme->name;
            EXPECT_EQ (image.getPixelAt (2 * 300, 2 * 25), scheme->panel) << scheme->name;
            page.setLookAndFeel (nullptr);
        }
    }
}

TEST (SettingsPageLook, WithoutABoxOnlyTheBackgroundIsPainted)
{
    // No panel heights are set, so there is no box, and without a look-and-feel carrying a scheme
    // the page falls back to Light.
    SettingsViewComponent page;
    page.setBounds (0, 0, 200, 100);
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (100, 10), KV::kLight.background);
    EXPECT_EQ (image.getPixelAt (2, 2), KV::kLight.background);
}
