#include "view/ModeComboAttachment.h"

#include "engine/BlendParams.h"

int registryIndexForMenuId (int itemId) noexcept
{
    for (size_t i = 0; i < kBlendModeRegistry.size(); ++i)
        if (kBlendModeRegistry[i].id == itemId)
            return (int) i;
    return -1;
}

ModeComboAttachment::ModeComboAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& comboToUse,
                                          std::function<void (int)> chooseRow)
    : combo (comboToUse),
      choose (std::move (chooseRow)),
      attachment (parameter, [this] (float value) { showParameterValue (value); }, nullptr)
{
    combo.addListener (this);
    attachment.sendInitialUpdate();
}

ModeComboAttachment::~ModeComboAttachment()
{
    combo.removeListener (this);
}

// Reads the value as the engine does, so the menu always names the mode that plays.
void ModeComboAttachment::showParameterValue (float value)
{
    const int id = kBlendModeRegistry[(size_t) registryIndexForModeValue (value)].id;
    if (id == combo.getSelectedId())
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // The menu's own onChange still runs: the view follows every change of mode.
    combo.setSelectedId (id, juce::sendNotificationSync);
}

void ModeComboAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;
    const int index = registryIndexForMenuId (combo.getSelectedId());
    if (index >= 0 && choose != nullptr)
        choose (index);
}
