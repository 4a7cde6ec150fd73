// The in-window overlays the view shows: the dropdown list that replaces its combos' popups, and
// the dialogs it makes for the preset bar. Each overlay is closed at once and deleted from a later
// message (KV::closeOverlay), because the callback that closes it runs inside it.

#include "view/BlendComponent.h"

#include "widgets/OverlaySupport.h"

void BlendComponent::openDropdownPanel (juce::ComboBox& combo, std::vector<DropdownPanel::Entry> entries, bool showDots)
{
    if (dropdownPanel != nullptr)
        return;

    dropdownPanel = std::make_unique<DropdownPanel> (activeScheme(), std::move (entries), combo.getSelectedId(),
                                                     combo.getJustificationType(), showDots);
    dropdownCombo = &combo;
    dropdownPanel->onChoose = [this] (int id) { dismissDropdownPanel (id); };
    dropdownPanel->onDismiss = [this] { dismissDropdownPanel (0); };
    addAndMakeVisible (*dropdownPanel);
    anchorDropdownPanel();
    dropdownPanel->grabKeyboardFocus();
}

void BlendComponent::dismissDropdownPanel (int id)
{
    if (dropdownPanel == nullptr)
        return;

    auto combo = dropdownCombo;
    dropdownCombo = nullptr;
    KV::closeOverlay (dropdownPanel, [view = SafePointer<BlendComponent> (this), combo, id]
    {
        if (view != nullptr && combo != nullptr && id != 0)
            combo->setSelectedId (id, juce::sendNotificationSync);
    });
}

// One row per item of the combo; its section headings and separators are no items.
std::vector<DropdownPanel::Entry> BlendComponent::entriesFromCombo (const juce::ComboBox& combo)
{
    std::vector<DropdownPanel::Entry> entries;
    for (int index = 0; index < combo.getNumItems(); ++index)
    {
        const int id = combo.getItemId (index);
        entries.push_back ({ combo.getItemText (index), id, combo.isItemEnabled (id), false });
    }
    return entries;
}

InlineDialog* BlendComponent::showInlineDialog (const juce::String& title, const juce::String& message)
{
    auto* dialog = new InlineDialog (activeScheme(), title, message);
    addAndMakeVisible (dialog);
    dialog->grabKeyboardFocus();
    return dialog;
}

// Run last by every layout: the info bar in its panel, and the lists, which may reach down to it.
void BlendComponent::positionOverlays()
{
    juce::Rectangle<int> line { infoArea.getX() + 12, infoArea.getY() + 5, std::max (infoArea.getWidth() - 24, 0),
                                std::max (infoArea.getHeight() - 10, 0) };
    // The steel faceplate's printed display window sits a little further left and up.
    if (KV::SkeuomorphicSkin::faceplatePrintsDetail (activeScheme()))
        line = { line.getX() - 6, line.getY() - 2, line.getWidth() + 6, line.getHeight() };
    infoBar.setBounds (line);

    presetBar->panelBottomLimit = infoArea.getY();
    anchorDropdownPanel();
}

// An open list covers the view and opens against its combo, above the info bar.
void BlendComponent::anchorDropdownPanel()
{
    if (dropdownPanel == nullptr || dropdownCombo == nullptr)
        return;
    dropdownPanel->setBounds (getLocalBounds());
    dropdownPanel->setAnchor (getLocalArea (dropdownCombo, dropdownCombo->getLocalBounds()), 0, infoArea.getY());
}
