/*
 * Tests the preset list by itself, with made-up entries and no bar or processor. Each fixture test
 * opens a panel in a view, works it by keys, clicks or direct calls, and checks its exact bounds,
 * its selection and a log of its callbacks. Indices run through both sections while rows count
 * within one: with 38 system presets, user row 1 is reported as index 39.
 */
#include "OverlayProbes.h"
#include "PanelTestTools.h"

#include "widgets/PresetPanel.h"
#include "widgets/SkeuomorphicSkin.h"

namespace
{
    // Makes entries numbered from first, the number being the index that a choice reports:
    // entriesFrom (38, 3) gives 38, 39 and 40. A count of 0 gives an empty section.
    std::vector<PresetPanel::Entry> entriesFrom (int first, int count)
    {
        std::vector<PresetPanel::Entry> entries;
        for (int i = first; i < first + count; ++i)
            entries.push_back ({ "Preset " + juce::String (i), i });
        return entries;
    }

    // A list of 38 system presets and a number of user presets in a view-sized parent.
    struct PresetListTest : ::testing::Test
    {
        juce::Component view;
        std::unique_ptr<PresetPanel> panel;
        // One log for all three callbacks, so a test also checks their order and that nothing else
        // was reported.
        std::vector<juce::String> calls;

        PresetListTest() { view.setBounds (0, 0, 720, 572); }

        // Replaces any earlier panel, so a reference from a previous call is no longer valid.
        // selectedIndex counts through both sections, and -1 selects nothing.
        PresetPanel& open (int users, int selectedIndex, bool showUser, juce::Rectangle<int> anchor = { 200, 10, 210, 26 },
                           int bottomLimit = 500)
        {
            panel = std::make_unique<PresetPanel> (KV::kDark, entriesFrom (0, 38), entriesFrom (38, users), selectedIndex, showUser);
            // Connected before the panel is shown and anchored, so a report made by those steps
            // would appear in the log.
            panel->onChoose = [this] (int index) { calls.push_back ("choose " + juce::String (index)); };
            panel->onDismiss = [this] { calls.push_back ("dismiss"); };
            panel->onSectionChanged = [this] (bool user) { calls.push_back (user ? "section user" : "section system"); };
            view.addAndMakeVisible (*panel);
            panel->setAnchor (anchor, bottomLimit);
            return *panel;
        }

        // How far the list is scrolled down, in pixels.
        int viewTop() const { return panel->list.getViewport()->getViewPositionY(); }
    };
}

TEST_F (PresetListTest, CoversItsParentAndHangsBelowTheAnchor)
{
    auto& list = open (0, 0, false);
    EXPECT_EQ (list.getBounds(), view.getLocalBounds());
    // The anchor ends at y 36 and the panel starts 4 below it; from 40 to the limit of 500 leaves
    // 460. Margins of 8, pills of 22 and a gap of 6 take 44 of that, which leaves 416 for the
    // list.
    EXPECT_EQ (list.getPanelBounds(), juce::Rectangle<int> (200, 40, 210, 460)) << "cut at the bottom limit";
    EXPECT_EQ (list.systemPill.getBounds(), juce::Rectangle<int> (208, 48, 94, 22));
    EXPECT_EQ (list.userPill.getBounds(), juce::Rectangle<int> (308, 48, 94, 22));
    EXPECT_EQ (list.list.getBounds(), juce::Rectangle<int> (208, 76, 194, 416));
}

TEST_F (PresetListTest, HeightFollowsTheRowsButNeverBelowSixtySix)
{
    // The wanted height is 44 plus 22 for each row: three rows give 110, one gives 66, and none is
    // raised to 66. Thirty rows want 704 but are cut to 400 - 40 = 360. A limit of 60 leaves only
    // 20, and there the minimum wins over the limit.
    struct Case { int users; int bottomLimit; int height; };
    for (const auto c : { Case { 0, 500, 66 }, Case { 1, 500, 66 }, Case { 3, 500, 110 }, Case { 3, 60, 66 }, Case { 30, 400, 360 } })
    {
        auto& list = open (c.users, -1, true, { 200, 10, 210, 26 }, c.bottomLimit);
        EXPECT_EQ (list.getPanelBounds().getHeight(), c.height) << c.users << " rows, limit " << c.bottomLimit;
    }
}

TEST_F (PresetListTest, TheSelectedRowIsCentred)
{
    // 197 is half the space left around a row, (416 - 22) / 2. Row 20 gives 440 - 197 = 243; row
    // 37 gives 617, held at 836 - 416 = 420.
    struct Case { int selectedIndex; int top; };
    // 38 rows of 22 in a list 416 high: the top moves to row x 22 - 197, within 0..420.
    for (const auto c : { Case { 20, 243 }, Case { 37, 420 }, Case { 0, 0 }, Case { 9, 1 }, Case { -1, 0 } })
    {
        open (0, c.selectedIndex, false);
        EXPECT_EQ (viewTop(), c.top) << c.selectedIndex;
        EXPECT_EQ (panel->list.getSelectedRow(), c.selectedIndex) << c.selectedIndex;
    }
}

TEST_F (PresetListTest, OpensOnTheUserSectionWithTheCurrentUserPresetSelected)
{
    auto& list = open (5, 40, true);
    EXPECT_TRUE (list.isShowingUser());
    // Index 40 less the 38 system presets is row 2 of the user section.
    EXPECT_EQ (list.list.getSelectedRow(), 2);
    // The mere presence of the property marks the active pill, so it must be absent from the other
    // one.
    EXPECT_TRUE (list.userPill.getProperties().contains (KV::SkeuomorphicSkin::kButtonPressed));
    EXPECT_FALSE (list.systemPill.getProperties().contains (KV::SkeuomorphicSkin::kButtonPressed));
    EXPECT_EQ (list.userPill.findColour (juce::TextButton::buttonColourId), KV::kDark.control);
    EXPECT_EQ (list.systemPill.findColour (juce::TextButton::buttonColourId), KV::kDark.panel);
    EXPECT_TRUE (calls.empty()) << "no section report while it is built";
}

TEST_F (PresetListTest, KeysSwitchSectionsAndEscapeDismisses)
{
    auto& list = open (5, 40, true);
    EXPECT_TRUE (OverlayProbes::press (list, juce::KeyPress::leftKey));
    EXPECT_FALSE (list.isShowingUser());
    EXPECT_EQ (list.list.getSelectedRow(), -1) << "the current preset is not in this section";
    EXPECT_TRUE (list.systemPill.getProperties().contains (KV::SkeuomorphicSkin::kButtonPressed));
    EXPECT_TRUE (OverlayProbes::press (list, juce::KeyPress::rightKey));
    EXPECT_TRUE (list.isShowingUser());
    // An unused key is reported as not handled and leaves nothing in the log.
    EXPECT_FALSE (OverlayProbes::press (list, 'a'));
    EXPECT_TRUE (OverlayProbes::press (list, juce::KeyPress::escapeKey));
    EXPECT_EQ (calls, (std::vector<juce::String> { "section system", "section user", "dismiss" }));
}

TEST_F (PresetListTest, ThePillsSwitchSections)
{
    auto& list = open (2, 0, false);
    list.userPill.triggerClick();
    // The click is only posted, so the section changes during the pump; the keys switch it at
    // once.
    OverlayProbes::pumpMessages();
    EXPECT_TRUE (list.isShowingUser());
    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (calls, (std::vector<juce::String> { "section user" }));
}

TEST_F (PresetListTest, ARowChoosesItsPresetAndAPressOutsideDismisses)
{
    auto& list = open (3, 0, true);
    // The row is passed explicitly, so the mouse position plays no part.
    list.listBoxItemClicked (1, paneltest::mouseAt (list, { 0.0f, 0.0f }));
    list.returnKeyPressed (2);
    list.chooseRow (7); // no such row
    OverlayProbes::pressAt (list, { 300, 60 }); // inside the panel: nothing
    // The panel spans x 200 to 410, so this press lands on the part that covers the view around
    // it.
    OverlayProbes::pressAt (list, { 10, 300 });
    EXPECT_EQ (calls, (std::vector<juce::String> { "choose 39", "choose 40", "dismiss" }));
}

TEST_F (PresetListTest, AfterItsCallbacksAreClearedItReportsNothing)
{
    auto& list = open (3, 0, true);
    // After this, choosing, dismissing and switching sections must all cope with empty callbacks.
    list.clearCallbacks();
    list.chooseRow (0);
    OverlayProbes::press (list, juce::KeyPress::escapeKey);
    OverlayProbes::press (list, juce::KeyPress::leftKey);
    EXPECT_TRUE (calls.empty());
}

TEST (PresetListLook, DrawnInEveryScheme)
{
    for (const auto* scheme : paneltest::kAllSchemes)
    {
        for (const bool user : { false, true })
        {
            paneltest::SchemeLookAndFeel lookAndFeel (*scheme);
            juce::Component view;
            view.setLookAndFeel (&lookAndFeel);
            view.setBounds (0, 0, 420, 300);
            // The user section is empty, so it shows the minimum height of 66, while the system
            // section fills the 250 between y 40 and the limit of 290.
            PresetPanel panel (*scheme, entriesFrom (0, 38), {}, 3, user);
            view.addAndMakeVisible (panel);
            panel.setAnchor ({ 20, 10, 240, 26 }, 290);

            // The picture has two pixels to each unit. x 255 lies between the list's right edge at
            // 252 and the panel's at 260, and y 90 is inside even the 66 high panel, which ends at
            // 106.
            const auto image = paneltest::snapshot (view, juce::String ("presetlist_") + scheme->name + (user ? "_user" : "_system"));
            // The panel's fill beside the list.
            EXPECT_EQ (image.getPixelAt (2 * 255, 2 * 90), scheme->panel) << scheme->name;
            EXPECT_EQ (panel.getPanelBounds().getHeight(), user ? 66 : 250) << scheme->name;
            view.setLookAndFeel (nullptr);
        }
    }
}
