#pragma once

#include "widgets/SharedInterface.h"

#include <vector>

// An in-window list in place of a combo box's popup menu: a rounded panel below (or above) the
// combo, drawn in the scheme it was given, covering its whole parent so that a click anywhere
// outside the list dismisses it. It reports a choice or a dismissal and never closes itself: its
// owner closes it with KV::closeOverlay.
class DropdownPanel : public juce::Component, public juce::ListBoxModel
{
public:
    struct Entry
    {
        juce::String text;
        int id = 0;          // the combo item id; 0 makes the row a section heading
        bool enabled = true; // false: faded, cannot be chosen
        bool dot = false;    // an accent dot before the text, when the panel shows dots
    };

    DropdownPanel (const KV::ColourScheme& scheme, std::vector<Entry> entries, int selectedId,
                   juce::Justification justification, bool showDots);
    ~DropdownPanel() override;

    std::function<void (int id)> onChoose;
    std::function<void()> onDismiss;

    // The combo's bounds and the highest and lowest y the panel should use, in the parent's
    // coordinates. Call again whenever the combo or the limits move.
    void setAnchor (juce::Rectangle<int> anchor, int topLimit, int bottomLimit);

    bool isSelectable (int row) const;
    // The first selectable row from start + step on in the step's direction, else the first the
    // other way from start - step; -1 when there is none.
    int nextSelectable (int start, int step) const;
    void chooseRow (int row);
    void scrollToSelectedRow();
    bool rowIsUnderMouse (int row) const;

    // Drops onChoose and onDismiss (see KV::closeOverlay).
    void clearCallbacks();

    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    juce::ListBox& getList() noexcept { return list; }

    void mouseDown (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    static constexpr int kRowHeight = 22;
    static constexpr int kMinimumHeight = 38;

private:
    void dismiss();

    KV::ColourScheme scheme;
    std::vector<Entry> entries;
    int selectedId = 0;
    juce::Justification justification;
    bool showDots = false;
    juce::ListBox list { "dropdown", this };
    juce::Rectangle<int> anchor;
    int topLimit = 0, bottomLimit = 0;
    juce::Rectangle<int> panelBounds;
    int currentRow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPanel)
};
