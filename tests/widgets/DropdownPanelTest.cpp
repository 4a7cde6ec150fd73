/*
 * Checks where a dropdown panel opens, which rows can be selected and chosen, what dismisses it
 * and how it is painted. The tests build an OpenPanel, which puts the panel over a view and
 * records its callbacks in chosen and dismissed. Positions are tested by calling setAnchor and
 * comparing bounds, keys and presses by calling the handlers directly, so no window or keyboard
 * focus is needed. An entry with id 0 is a heading, and neither headings nor disabled entries can
 * be chosen.
 */
#include <gtest/gtest.h>

#include "widgets/DropdownPanel.h"
#include "OverlayProbes.h"

using namespace OverlayProbes;
using Entry = DropdownPanel::Entry;

namespace
{
    // Ids run from firstId in row order, so with the default of 1 row r has id r + 1 and none
    // turns into a heading. A count of 0 gives an empty list.
    std::vector<Entry> items (int count, int firstId = 1)
    {
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back ({ "Item " + juce::String (firstId + i), firstId + i });
        return entries;
    }

    // A panel over a 400 x 600 view, with what it reported.
    struct OpenPanel
    {
        explicit OpenPanel (std::vector<Entry> entries, int selectedId = 0, bool showDots = false,
                            const KV::ColourScheme& scheme = KV::kDark)
            : panel (scheme, std::move (entries), selectedId, juce::Justification::centredLeft, showDots)
        {
            view.setSize (400, 600);
            view.addAndMakeVisible (panel);
            panel.onChoose = [this] (int id) { chosen.push_back (id); };
            panel.onDismiss = [this] { ++dismissed; };
        }

        // Takes the panel off the view while both still exist; the members are destroyed in
        // reverse order, the panel before the view.
        ~OpenPanel() { view.removeAllChildren(); }

        juce::ListBox& list() { return panel.getList(); }
        // Sent to the list box, where arrows, Home, End and Return take effect; the panel's own
        // handler leaves Return unhandled.
        bool key (int keyCode) { return press (list(), keyCode); }

        juce::Component view;
        DropdownPanel panel;
        std::vector<int> chosen;
        int dismissed = 0;
    };

    // An anchor with the vertical limits the panel has to respect, and the bounds expected for
    // that number of rows.
    struct GeometryCase
    {
        const char* what;
        int rows;
        juce::Rectangle<int> anchor;
        int topLimit, bottomLimit;
        juce::Rectangle<int> panel;
    };

    // The height is 22 per row plus 8 at top and bottom, and the panel keeps 4 away from the
    // anchor. With 10 rows that is 10 * 22 + 16 = 236, starting at 20 + 20 + 4 = 44. In the second
    // case 478 - 328 leaves 150 below and 304 - 4 leaves 300 above, so it opens upwards at 300 -
    // 236 = 64. When neither side fits, the roomier one is used, below on a tie, and the height is
    // cut to it, but not under 22 + 16 = 38.
    const GeometryCase geometryCases[] = {
        { "room below", 10, { 10, 20, 100, 20 }, 0, 600, { 10, 44, 100, 236 } },
        { "150 below, 300 above: opens above", 10, { 10, 304, 100, 20 }, 0, 478, { 10, 64, 100, 236 } },
        { "150 below, 100 above: stays below, shortened", 10, { 10, 104, 100, 20 }, 0, 278, { 10, 128, 100, 150 } },
        { "above, limited by the top limit", 30, { 10, 304, 100, 20 }, 100, 478, { 10, 100, 100, 200 } },
        { "no rows", 0, { 10, 20, 100, 20 }, 0, 600, { 10, 44, 100, 38 } },
        { "one row", 1, { 10, 20, 100, 20 }, 0, 600, { 10, 44, 100, 38 } },
        { "three rows", 3, { 10, 20, 100, 20 }, 0, 600, { 10, 44, 100, 82 } },
        { "no room anywhere: at least 38, past the limit", 3, { 0, 10, 50, 20 }, 0, 40, { 0, 34, 50, 38 } },
    };
}

TEST (DropdownGeometry, OpensWhereTheRowsFitAndNeverShorterThanOneRow)
{
    for (const auto& c : geometryCases)
    {
        OpenPanel open (items (c.rows));
        // The component covers the whole view even before it has an anchor; the visible panel is
        // only the rectangle from getPanelBounds. That is how a press beside the panel can reach
        // it.
        EXPECT_EQ (open.panel.getBounds(), open.view.getLocalBounds()) << c.what;
        open.panel.setAnchor (c.anchor, c.topLimit, c.bottomLimit);
        EXPECT_EQ (open.panel.getPanelBounds(), c.panel) << c.what;
        EXPECT_EQ (open.list().getBounds(), c.panel.reduced (8)) << c.what;
    }
}

TEST (DropdownGeometry, TheListNeverGetsANegativeWidth)
{
    OpenPanel open (items (3));
    // A width of 10 less 8 on both sides would be -6, so the list's width has to be clamped to 0.
    open.panel.setAnchor ({ 10, 20, 10, 20 }, 0, 600);
    EXPECT_EQ (open.list().getWidth(), 0);
}

TEST (DropdownGeometry, TheCurrentRowIsScrolledToTheMiddle)
{
    // Ids are one above their rows. Id 21 is row 20, which gives 440 - 81 = 359; id 2 gives 22 -
    // 81 = -59, clamped to 0; id 40 gives 858 - 81 = 777, clamped to the last scroll position, 880
    // - 184 = 696.
    struct Case { int selectedId; int expectedTop; };
    // 40 rows in a list 184 high (room 200 below): the row's top at r * 22 - (184 - 22) / 2, clamped.
    for (const auto& c : { Case { 21, 20 * 22 - 81 }, Case { 2, 0 }, Case { 40, 40 * 22 - 184 } })
    {
        OpenPanel open (items (40), c.selectedId);
        open.panel.setAnchor ({ 10, 20, 150, 20 }, 0, 244);
        // Asserted first, because the expected positions hold only for this height: 244 - 44 = 200
        // of room, less 16 of margin.
        ASSERT_EQ (open.list().getViewport()->getViewHeight(), 184);
        EXPECT_EQ (open.list().getViewport()->getViewPositionY(), c.expectedTop) << c.selectedId;
    }
}

TEST (DropdownGeometry, FollowsItsParentWhenMovedToAnother)
{
    OpenPanel open (items (3));
    juce::Component other;
    other.setSize (250, 300);
    other.addAndMakeVisible (open.panel);
    EXPECT_EQ (open.panel.getBounds(), other.getLocalBounds());
    // The local parent is destroyed before the OpenPanel, so the panel is detached here while both
    // are alive.
    other.removeAllChildren();
}

TEST (DropdownSelection, OpensOnTheCombosEnabledItem)
{
    auto entries = items (5);
    // A disabled entry still takes up its row, so id 4 is found at row 3.
    entries[2].enabled = false;
    {
        OpenPanel open (entries, 4);
        EXPECT_EQ (open.list().getSelectedRow(), 3);
    }
    {
        OpenPanel open (entries, 3); // disabled: nothing selected
        EXPECT_EQ (open.list().getSelectedRow(), -1);
    }
    {
        OpenPanel open (entries, 0);
        EXPECT_EQ (open.list().getSelectedRow(), -1);
    }
}

TEST (DropdownKeys, ArrowsSkipHeadingsAndDisabledRowsAndTurnBackAtTheEnd)
{
    // Rows 1, 2 and 4 can be selected; 0, 3 and 6 are headings and 5 is disabled.
    std::vector<Entry> entries { { "Drive", 0 }, { "Soft", 1 }, { "Growl", 2 }, { "Time", 0 }, { "Delay", 3 },
                                 { "Helix", 4, false }, { "Math", 0 } };
    OpenPanel open (entries);
    EXPECT_EQ (open.list().getSelectedRow(), -1) << "a heading first and no current item: nothing selected";

    // The steps build on each other: a key starts from the row the previous one left, so their
    // order matters. End aims at row 6 and comes back to 4, Home aims at 0 and goes on to 1.
    const std::pair<int, int> steps[] = {
        { juce::KeyPress::downKey, 1 },  // over the heading to the first item
        { juce::KeyPress::downKey, 2 },
        { juce::KeyPress::downKey, 4 },  // jumps the "Time" heading
        { juce::KeyPress::downKey, 4 },  // the disabled row and the last heading: back to the nearest item behind
        { juce::KeyPress::upKey, 2 },    // up over the heading
        { juce::KeyPress::upKey, 1 },
        { juce::KeyPress::upKey, 1 },    // the top heading: back down to the first item
        { juce::KeyPress::endKey, 4 },
        { juce::KeyPress::homeKey, 1 },
    };
    for (const auto& [keyCode, row] : steps)
    {
        EXPECT_TRUE (open.key (keyCode));
        EXPECT_EQ (open.list().getSelectedRow(), row) << "key " << keyCode;
    }
    // Moving the selection must not report a choice; that takes Return, which answers with the id
    // of row 1.
    EXPECT_TRUE (open.chosen.empty());

    EXPECT_TRUE (open.key (juce::KeyPress::returnKey));
    EXPECT_EQ (open.chosen, std::vector<int> { 1 });
}

TEST (DropdownKeys, NextSelectableLooksAheadThenBack)
{
    std::vector<Entry> entries { { "A", 1 }, { "h", 0 }, { "B", 2 }, { "C", 3, false }, { "h", 0 } };
    OpenPanel open (entries);
    // The starting row itself does not count: row 2 is selectable, yet looking up from it gives 0.
    // If nothing is found ahead, the search turns round. From 3 going down, 4 is a heading, so the
    // answer is 2; from 0 going up there is no row left, so it passes the heading at 1 and finds
    // 2.
    EXPECT_EQ (open.panel.nextSelectable (1, 1), 2);
    EXPECT_EQ (open.panel.nextSelectable (3, 1), 2);
    EXPECT_EQ (open.panel.nextSelectable (2, -1), 0);
    EXPECT_EQ (open.panel.nextSelectable (0, -1), 2);

    // With no selectable row in either direction the result is -1, and the arrow key is still
    // consumed.
    OpenPanel headingsOnly ({ { "h", 0 }, { "d", 5, false } });
    EXPECT_EQ (headingsOnly.panel.nextSelectable (0, 1), -1);
    EXPECT_TRUE (headingsOnly.key (juce::KeyPress::downKey));
    EXPECT_EQ (headingsOnly.list().getSelectedRow(), -1);
}

TEST (DropdownKeys, EscapeDismissesAndOtherKeysAreLeftToTheFramework)
{
    OpenPanel open (items (3), 2);
    // Pressed on the panel, not on its list. False hands the key on to whoever is next.
    EXPECT_FALSE (press (open.panel, 'a'));
    EXPECT_FALSE (press (open.panel, juce::KeyPress::returnKey));
    EXPECT_EQ (open.dismissed, 0);
    EXPECT_TRUE (press (open.panel, juce::KeyPress::escapeKey));
    EXPECT_EQ (open.dismissed, 1);
    EXPECT_TRUE (open.chosen.empty());
}

TEST (DropdownKeys, ReturnAndClicksChooseOnlySelectableRows)
{
    std::vector<Entry> entries { { "h", 0 }, { "A", 7 }, { "B", 8, false } };
    OpenPanel open (entries);
    // A heading, a disabled row, a row past the end and -1 for no row all have to be ignored, not
    // used as an index.
    open.panel.chooseRow (0);
    open.panel.chooseRow (2);
    open.panel.chooseRow (9);
    open.panel.returnKeyPressed (-1);
    EXPECT_TRUE (open.chosen.empty());
    // The entry's id is reported, 7, and not its row.
    open.panel.returnKeyPressed (1);
    EXPECT_EQ (open.chosen, std::vector<int> { 7 });

    OpenPanel empty ({});
    empty.key (juce::KeyPress::returnKey);
    EXPECT_TRUE (empty.chosen.empty());
}

TEST (DropdownMouse, APressOutsideThePanelDismissesIt)
{
    OpenPanel open (items (3));
    open.panel.setAnchor ({ 50, 50, 100, 20 }, 0, 600);
    // The anchor ends at y 70, so the panel spans x 50 to 150 and y 74 to 156. Its centre is
    // inside, while 300, 500 is beyond both edges.
    pressAt (open.panel, open.panel.getPanelBounds().getCentre());
    EXPECT_EQ (open.dismissed, 0);
    pressAt (open.panel, { 300, 500 });
    EXPECT_EQ (open.dismissed, 1);
}

TEST (DropdownPainting, DrawsInTheSchemeItWasHanded)
{
    for (const auto* scheme : { &KV::kLight, &KV::kHardware })
    {
        OpenPanel open (items (4), 2, true, *scheme);
        open.panel.setAnchor ({ 50, 50, 160, 20 }, 0, 600);
        const auto image = snapshot (open.view);
        const auto panel = open.panel.getPanelBounds();
        // 4 in from the left edge lies in the margin of 8 around the list, so no row is drawn over
        // the panel colour there.
        EXPECT_EQ (image.getPixelAt (panel.getX() + 4, panel.getCentreY()), scheme->panel) << scheme->name;
        // The selected row (id 2, the second) is filled with the control colour, right of its text.
        const auto rowY = panel.getY() + 8 + 22 + 11;
        // The sample is halfway down the second row: 74 for the panel's top, then 8 + 22 + 11,
        // makes 115. At 12 from the panel's right edge it is 4 inside the list.
        EXPECT_EQ (image.getPixelAt (panel.getRight() - 12, rowY), scheme->control) << scheme->name;
    }
}
