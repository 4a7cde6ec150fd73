/*
 * Lays a list of entries over the whole parent and reports which one was picked, or that the panel
 * was dismissed. The owner passes the combo's position to setAnchor, from which resized works out
 * the panel's place and height, then sizes the list and scrolls it. Clicks and the Return key both
 * end in chooseRow, which ignores headings and disabled rows. Selection changes pass through
 * selectedRowsChanged, which remembers the last selectable row and moves the highlight off any
 * other.
 */
#include "widgets/DropdownPanel.h"

#include "widgets/OverlaySupport.h"

namespace
{
    constexpr int kGapToCombo = 4;
    constexpr int kInset = 8;
}

DropdownPanel::DropdownPanel (const KV::ColourScheme& schemeToUse, std::vector<Entry> entriesToShow, int selectedIdToShow,
                              juce::Justification justificationToUse, bool showDotsToUse)
    : scheme (schemeToUse),
      entries (std::move (entriesToShow)),
      selectedId (selectedIdToShow),
      justification (justificationToUse),
      showDots (showDotsToUse)
{
    KV::makeOverlayModal (*this);

    KV::setUpOverlayList (list, kRowHeight);
    addAndMakeVisible (list);
    // The list must learn its row count before the selection below, since it ignores rows beyond
    // the count it knows.
    list.updateContent();

    // An id of 0 means no current choice; searching for it could only match a heading.
    if (selectedId != 0)
    {
        const auto current = std::find_if (entries.begin(), entries.end(),
                                           [this] (const Entry& e) { return e.id == selectedId && e.enabled; });
        if (current != entries.end())
        {
            currentRow = (int) std::distance (entries.begin(), current);
            // The second argument stops the list from scrolling now, as it has no size yet;
            // resized does that later.
            list.selectRow (currentRow, true);
        }
    }
}

DropdownPanel::~DropdownPanel() = default;

void DropdownPanel::setAnchor (juce::Rectangle<int> newAnchor, int newTopLimit, int newBottomLimit)
{
    anchor = newAnchor;
    topLimit = newTopLimit;
    bottomLimit = newBottomLimit;
    // Called directly because a new anchor leaves this component's own bounds unchanged, so no
    // resize would follow.
    resized();
}

bool DropdownPanel::isSelectable (int row) const
{
    return juce::isPositiveAndBelow (row, (int) entries.size()) && entries[(size_t) row].id != 0 && entries[(size_t) row].enabled;
}

// The start row itself is not tested, and step must not be 0 or the loops would not end. With
// headings at rows 0 and 2 and choices at 1 and 3, (2, 1) gives 3, while (0, -1) finds nothing
// above and turns back to 1.
int DropdownPanel::nextSelectable (int start, int step) const
{
    const auto rows = (int) entries.size();
    for (int row = start + step; juce::isPositiveAndBelow (row, rows); row += step)
        if (isSelectable (row))
            return row;
    for (int row = start - step; juce::isPositiveAndBelow (row, rows); row -= step)
        if (isSelectable (row))
            return row;
    return -1;
}

void DropdownPanel::chooseRow (int row)
{
    if (isSelectable (row))
        KV::invokeCallback (onChoose, entries[(size_t) row].id);
}

void DropdownPanel::dismiss()
{
    KV::invokeCallback (onDismiss);
}

void DropdownPanel::clearCallbacks()
{
    onChoose = nullptr;
    onDismiss = nullptr;
}

void DropdownPanel::scrollToSelectedRow()
{
    const auto row = list.getSelectedRow();
    auto* viewport = list.getViewport();
    if (row < 0 || viewport == nullptr)
        return;

    const auto visible = viewport->getViewHeight();
    const auto lowest = std::max (0, getNumRows() * kRowHeight - visible);
    // Centres the row where the list's ends allow. With 20 rows of 22 pixels and 220 visible, row
    // 10 gives 220 - 99 = 121, and row 2 gives 44 - 99 = -55, held at 0.
    const auto top = juce::jlimit (0, lowest, row * kRowHeight - (visible - kRowHeight) / 2);
    viewport->setViewPosition (viewport->getViewPositionX(), top);
}

bool DropdownPanel::rowIsUnderMouse (int row) const
{
    // The row component the pointer last reached; no query of the window system.
    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // The pointer may be over a child of a row, so this climbs the parents until one is a row;
    // reaching the list or running out of parents means no row is under it.
    for (auto* c = under; c != nullptr && c != &list; c = c->getParentComponent())
        if (const auto rowOfComponent = list.getRowNumberOfComponent (c); rowOfComponent >= 0)
            return rowOfComponent == row;
    return false;
}

//==============================================================================
void DropdownPanel::mouseDown (const juce::MouseEvent& event)
{
    // The padding around the list belongs to the panel, so a click there does nothing.
    if (! panelBounds.contains (event.getPosition()))
        dismiss();
}

void DropdownPanel::parentHierarchyChanged()
{
    // Filling the parent from its origin makes the two coordinate systems agree, so the anchor can
    // be used here unconverted. There is no parent when the panel has just been removed.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void DropdownPanel::paint (juce::Graphics& g)
{
    KV::paintOverlayPanel (g, panelBounds, scheme, 6.0f);
}

bool DropdownPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys are left unhandled so that they can travel on to the parent.
    if (key != juce::KeyPress::escapeKey)
        return false;
    dismiss();
    return true;
}

void DropdownPanel::focusGained (FocusChangeType)
{
    // The list needs the focus for the arrow and Return keys; Escape, which it does not use, comes
    // back up to keyPressed.
    list.grabKeyboardFocus();
}

void DropdownPanel::resized()
{
    const auto rows = (int) entries.size();
    const auto wanted = rows <= 1 ? kMinimumHeight : rows * kRowHeight + 2 * kInset;

    const auto topBelow = anchor.getBottom() + kGapToCombo;
    const auto roomBelow = bottomLimit - topBelow;
    const auto bottomAbove = anchor.getY() - kGapToCombo;
    const auto roomAbove = bottomAbove - topLimit;

    // Opens above only when the list does not fit below and there is more room above. Ten rows
    // want 236 pixels: with a combo from y 200 to 224 and limits 0 and 400, there are 172 below
    // and 196 above, so the panel opens upwards, 196 high, and the list scrolls.
    const bool opensAbove = wanted > roomBelow && roomAbove > roomBelow;
    // Never shorter than one row's panel, even where that passes the limit.
    const auto height = std::max (kMinimumHeight, std::min (opensAbove ? roomAbove : roomBelow, wanted));

    panelBounds = { anchor.getX(), opensAbove ? bottomAbove - height : topBelow, anchor.getWidth(), height };
    list.setBounds (panelBounds.getX() + kInset, panelBounds.getY() + kInset, std::max (0, anchor.getWidth() - 2 * kInset),
                    height - 2 * kInset);
    scrollToSelectedRow();
}

//==============================================================================
int DropdownPanel::getNumRows()
{
    return (int) entries.size();
}

void DropdownPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, (int) entries.size()))
        return;

    const auto& entry = entries[(size_t) row];
    if (rowIsSelected && isSelectable (row))
    {
        g.setColour (scheme.control);
        g.fillRect (0, 0, width, height);
    }

    // With dots on, every text starts at 22, even in rows without a dot, so that the texts line
    // up.
    const auto textX = showDots ? 22 : kInset;
    const juce::Rectangle<int> textArea (textX, 0, width - textX - kInset, height);

    if (entry.id == 0)
    {
        if (row > 0)
        {
            g.setColour (scheme.outline.withAlpha (0.6f));
            g.fillRect (kInset, 0, width - 2 * kInset, 1);
        }
        g.setColour (scheme.heading);
        g.setFont (KV::uiFont (16.0f, juce::Font::bold));
        g.drawText (entry.text, textArea, justification, true);
        return;
    }

    if (showDots && entry.dot)
    {
        constexpr float dot = 6.0f;
        g.setColour (scheme.accent);
        g.fillEllipse ((float) kInset, ((float) height - dot) / 2.0f, dot, dot);
    }

    // Marks the choice the panel was opened with, which stays put while the highlight moves.
    const bool current = entry.id == selectedId;
    const auto colour = current ? scheme.accent : scheme.text;
    g.setColour (entry.enabled ? colour : colour.withAlpha (0.45f));
    g.setFont (KV::uiFont (14.0f, current ? juce::Font::bold : juce::Font::plain));
    g.drawText (entry.text, textArea, justification, true);
}

void DropdownPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    chooseRow (row);
}

void DropdownPanel::returnKeyPressed (int row)
{
    chooseRow (row);
}

void DropdownPanel::selectedRowsChanged (int row)
{
    // Deselecting arrives here as -1; currentRow keeps its value, so a later move still has a row
    // to start from.
    if (row < 0)
        return;

    if (isSelectable (row))
    {
        currentRow = row;
        return;
    }

    // A heading or a disabled row is never left selected.
    if (rowIsUnderMouse (row))
    {
        // The pointer passed over it: keep the row chosen before (none when there was none).
        if (isSelectable (currentRow))
            list.selectRow (currentRow);
        else
            list.deselectAllRows();
        return;
    }

    // The keyboard moved onto it: skip it in the direction of travel.
    const auto next = nextSelectable (row, currentRow <= row ? 1 : -1);
    // Selecting a row calls this method again, this time with a selectable row, which updates
    // currentRow and ends there. Moving up from row 1 onto a heading at row 0 therefore returns to
    // row 1.
    if (next >= 0)
        list.selectRow (next);
    else
        list.deselectAllRows();
}
