#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SharedInterface.h"

#include <functional>
#include <vector>

// The preset list drawn inside the window in place of the preset combo's popup: a "System" and a
// "User" section, one shown at a time, hanging below an anchor. It covers its parent so that it
// sees every click, reports what the user did, and never closes or deletes itself: its owner
// closes it with KV::closeOverlay.
class PresetPanel : public juce::Component,
                    public juce::ListBoxModel
{
public:
    struct Entry
    {
        juce::String name;
        int index; // the preset's index in the preset manager's combined list
    };

    static constexpr int kRowHeight = 22;

    PresetPanel (const KV::ColourScheme& scheme, std::vector<Entry> systemEntries, std::vector<Entry> userEntries,
                 int selectedIndex, bool showUser);
    ~PresetPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int) override {}

    std::function<void (int)> onChoose;          // a preset was chosen: its index
    std::function<void()> onDismiss;             // closed without a choice
    std::function<void (bool)> onSectionChanged; // the shown section changed (true: user)

    // The area the list hangs below and the lowest y it should reach, in the parent's coordinates.
    void setAnchor (juce::Rectangle<int> anchorArea, int lowestY);
    void showSection (bool user);
    const std::vector<Entry>& entries() const;
    void updatePillColours();
    void chooseRow (int row);
    void scrollToSelectedRow();
    // Drops the three callbacks (see KV::closeOverlay).
    void clearCallbacks();

    bool isShowingUser() const noexcept { return showingUser; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

private:
    const KV::ColourScheme scheme;
    std::vector<Entry> systemEntries, userEntries;
    int selectedIndex;
    bool showingUser = false;

public:
    juce::TextButton systemPill { "System" }, userPill { "User" };
    juce::ListBox list { "presets", this };

private:
    juce::Rectangle<int> anchor;
    int bottomLimit = 0;
    juce::Rectangle<int> panelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
