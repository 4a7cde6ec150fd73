// The in-window overlays the view shows: the dropdown list that replaces its combos' popups, and
// the dialogs it makes for the preset bar. Each overlay is closed at once and deleted from a later
// message (KV::closeOverlay), because the callback that closes it runs inside it.

#include "view/BlendComponent.h"

#include "editor/OverlaySupport.h"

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
    positionOverlays();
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

// The combo's items, and its section headings as rows that cannot be chosen.
std::vector<DropdownPanel::Entry> BlendComponent::entriesFromCombo (const juce::ComboBox& combo)
{
    std::vector<DropdownPanel::Entry> entries;
    for (juce::PopupMenu::MenuItemIterator items (*combo.getRootMenu()); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSectionHeader)
            entries.push_back ({ item.text, 0, false, false });
        else if (item.itemID != 0)
            entries.push_back ({ item.text, item.itemID, item.isEnabled, false });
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

// The open lists keep covering the view and follow their combos; they may reach down to the info bar.
void BlendComponent::positionOverlays()
{
    presetBar->panelBottomLimit = infoArea.getY();
    if (dropdownPanel == nullptr || dropdownCombo == nullptr)
        return;
    dropdownPanel->setBounds (getLocalBounds());
    dropdownPanel->setAnchor (getLocalArea (dropdownCombo->getParentComponent(), dropdownCombo->getBounds()), 0, infoArea.getY());
}
