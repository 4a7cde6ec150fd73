/*
 * Checks the theme table, the way a component finds its scheme, the interface font, the combo box
 * with an owner's list and the removal of keyboard focus from buttons. Schemes are compared by
 * address rather than by content, so two equal copies would not pass as one theme. The combo box
 * test has to run the message loop, because its popup opens through a posted message.
 */
#include <gtest/gtest.h>

#include "widgets/SharedInterface.h"
#include "SchemeAddressProbe.h"

namespace
{
    // Joins a scheme holder to a look-and-feel, so one object can be set on a component and then
    // be found as the source of its scheme.
    struct SchemeLookAndFeel : juce::LookAndFeel_V4, KV::SchemeHolder
    {
    };

    // Runs the loop for 30 ms, time for messages already posted to be delivered.
    void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
}

TEST (ColourSchemes, EachThemeIsOneObjectSeenAlikeFromEveryUnit)
{
    const auto fromOtherUnit = schemeAddressesFromAnotherUnit();
    const KV::ColourScheme* here[] = { &KV::kLight, &KV::kDark, &KV::kHardware, &KV::kMetallic };
    // A constant with a separate copy in each translation unit would fail the first check, even
    // with equal contents.
    for (int i = 0; i < KV::kNumThemes; ++i)
    {
        EXPECT_EQ (here[i], fromOtherUnit[(size_t) i]) << i;
        EXPECT_EQ (&KV::schemeForThemeIndex (i), here[i]) << i;
    }
}

TEST (ColourSchemes, ThemeNumbersOutsideTheFourAreLight)
{
    // Covers both sides of the valid range 0 to 3, including its direct neighbours -1 and 4.
    for (int index : { -2, -1, 4, 7, 1000 })
        EXPECT_EQ (&KV::schemeForThemeIndex (index), &KV::kLight) << index;
}

TEST (ColourSchemes, NamesStylesAndBasePalettes)
{
    struct Row { const KV::ColourScheme* scheme; const char* name; bool dark; KV::Skin style; };
    const Row rows[] = {
        { &KV::kLight, "Light", false, KV::Skin::Flat },
        { &KV::kDark, "Dark", true, KV::Skin::Flat },
        { &KV::kHardware, "Cream", true, KV::Skin::Hardware },
        { &KV::kMetallic, "Steel", true, KV::Skin::Metallic },
    };
    for (const auto& row : rows)
    {
        EXPECT_STREQ (row.scheme->name, row.name);
        EXPECT_EQ (row.scheme->dark, row.dark) << row.name;
        EXPECT_EQ (row.scheme->style, row.style) << row.name;
        EXPECT_TRUE (row.scheme->background.isOpaque() && row.scheme->text.isOpaque()) << row.name;
    }
}

TEST (ColourSchemes, AComponentFindsItsSchemeThroughItsLookAndFeel)
{
    SchemeLookAndFeel steel;
    steel.scheme = &KV::kMetallic;
    juce::LookAndFeel_V4 plain;

    juce::Component parent, child;
    parent.addChildComponent (child);
    EXPECT_EQ (&KV::schemeOf (child), &KV::kLight);

    parent.setLookAndFeel (&steel);
    EXPECT_EQ (&KV::schemeOf (child), &KV::kMetallic); // inherited from the parent

    child.setLookAndFeel (&plain);
    EXPECT_EQ (&KV::schemeOf (child), &KV::kLight); // a look-and-feel without a scheme paints Light

    child.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (UiFont, IsTheDefaultSansSerifAtTheAskedHeightAndStyle)
{
    const auto plain = KV::uiFont (14.0f);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (plain.getHeight(), 14.0f);
    EXPECT_FALSE (plain.isBold());

    const auto bold = KV::uiFont (16.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (bold.getHeight(), 16.0f);
    EXPECT_TRUE (bold.isBold());
}

TEST (PanelComboBox, OpensTheOwnersListEveryTimeAndNeverTheFrameworkMenu)
{
    KV::PanelComboBox combo;
    combo.addItem ("One", 1);
    int opened = 0;
    combo.onShowPopup = [&] { ++opened; };

    // Repeated because a combo box that still counted its popup as open would ignore the second
    // key press.
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        // Return opens the popup from the keyboard, through a posted message as a click does.
        EXPECT_TRUE (combo.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        pumpMessages();
        EXPECT_EQ (opened, attempt);
        // The call returns true if it closed a menu, so false shows that none was open.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }
}

TEST (MakeButtonsUnfocusable, ReachesEveryNestedButtonButNotTheRootOrOtherControls)
{
    juce::TextButton root ("root");
    juce::Component group;
    juce::TextButton direct ("direct"), nested ("nested");
    juce::ToggleButton toggle ("toggle");
    juce::TextEditor field;
    root.addChildComponent (direct);
    root.addChildComponent (group);
    group.addChildComponent (nested);
    group.addChildComponent (toggle);
    group.addChildComponent (field);
    // Focus is switched on first, so a false afterwards can only come from the call under test.
    // The text field is left out because it wants focus by default.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &root, &direct, &nested, &toggle })
        c->setWantsKeyboardFocus (true);

    KV::makeButtonsUnfocusable (root);

    EXPECT_TRUE (root.getWantsKeyboardFocus());
    EXPECT_FALSE (direct.getWantsKeyboardFocus());
    EXPECT_FALSE (nested.getWantsKeyboardFocus());
    EXPECT_FALSE (toggle.getWantsKeyboardFocus());
    EXPECT_TRUE (field.getWantsKeyboardFocus());
}
