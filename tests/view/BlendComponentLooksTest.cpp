// The view's own look-and-feels as the view installs and recolours them.

#include "EditorFixture.h"

namespace
{
    // The processor fixture is declared before the view, which is built from its processor, so it
    // is constructed first and destroyed last.
    struct InstalledLooks : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };
        InstalledLooks() { view.setSize (720, 572); }

        void applyTheme (int theme)
        {
            // The index has to be set first: applyColourScheme() takes no argument and picks the
            // scheme up from the processor.
            fixture.processor.themeIndex = theme;
            view.applyColourScheme();
        }
    };
}

TEST_F (InstalledLooks, TheArtLooksShareTheViewsSkinAndEveryLookFollowsTheScheme)
{
    auto* skin = &view.sharedSkin.get();
    EXPECT_EQ (view.flatDotLookAndFeel.skin, skin);
    EXPECT_EQ (view.arrowButtonLookAndFeel.skin, skin);
    EXPECT_EQ (view.gearButtonLookAndFeel.skin, skin);
    EXPECT_EQ (&view.gearButton.getLookAndFeel(), &view.gearButtonLookAndFeel);

    // Moves between schemes on one view, so a look that kept the previous scheme would fail. The
    // scheme pointers are compared by address, which works because schemeForThemeIndex() hands
    // back the same object the looks point to.
    for (int theme : { 3, 1, 2, 0 })
    {
        applyTheme (theme);
        const auto& scheme = KV::schemeForThemeIndex (theme);
        EXPECT_EQ (view.flatDotLookAndFeel.scheme, &scheme);
        EXPECT_EQ (view.arrowButtonLookAndFeel.scheme, &scheme);
        EXPECT_EQ (&KV::schemeOf (view.gearButton), &scheme);
        EXPECT_EQ (view.noArrowComboLookAndFeel.findColour (juce::ComboBox::backgroundColourId), scheme.control) << scheme.name;
        EXPECT_EQ (view.roundedComboLookAndFeel.findColour (juce::ComboBox::outlineColourId), scheme.controlOutline) << scheme.name;
        EXPECT_EQ (view.gearButton.findColour (juce::TextButton::textColourOffId),
                   scheme.style == KV::Skin::Flat ? scheme.text : scheme.ink) << scheme.name;
    }
}

TEST_F (InstalledLooks, TheGearIsDrawnWithItsHoleInTheSchemesTextOrInk)
{
    for (int theme : { 0, 1, 2 })
    {
        applyTheme (theme);
        const auto& scheme = KV::schemeForThemeIndex (theme);
        // The glyph is centred on the button, which is wider over the cream key.
        const auto gear = view.createComponentSnapshot (view.gearButton.getBounds(), false, 1.0f);
        const auto centre = gear.getBounds().getCentre();
        const auto ink = scheme.style == KV::Skin::Flat ? scheme.text : scheme.ink;
        // The snapshot is taken at scale 1, so one image pixel is one view pixel. Three pixels
        // right of the centre lies on the gear's body and one pixel left lies in the hole; a gear
        // without a hole would fail the second check.
        EXPECT_EQ (gear.getPixelAt (centre.x + 3, centre.y - 1), ink) << scheme.name << ": between the hole and the valleys";
        EXPECT_NE (gear.getPixelAt (centre.x - 1, centre.y - 1), ink) << scheme.name << ": the hole shows the key or button below";
    }
}

TEST_F (InstalledLooks, ThePanelsDrawTheirMenusAndArrowsWithTheViewsLooks)
{
    EXPECT_EQ (&view.presetBar->presetCombo.getLookAndFeel(), &view.roundedComboLookAndFeel);
    EXPECT_EQ (&view.presetBar->prevButton.getLookAndFeel(), &view.arrowButtonLookAndFeel);
    EXPECT_EQ (&view.presetBar->nextButton.getLookAndFeel(), &view.arrowButtonLookAndFeel);
    EXPECT_EQ (&view.settingsView->themeCombo.getLookAndFeel(), &view.noArrowComboLookAndFeel);

    // The settings page's theme menu has no arrow: its text may use the whole width.
    applyTheme (2);
    view.setSettingsViewOpen (true);
    auto& theme = view.settingsView->themeCombo;
    // Rules out a menu that was never laid out, whose label width check would mean nothing.
    ASSERT_GT (theme.getWidth(), 2);
    int labels = 0;
    for (auto* child : theme.getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
        {
            ++labels;
            EXPECT_EQ (text->getWidth(), theme.getWidth() - 2);
        }
    // Without this count the loop would pass when the menu has no label child to measure.
    EXPECT_EQ (labels, 1);
}
