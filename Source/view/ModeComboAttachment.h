#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The row of the mode registry whose menu item id this is, or -1. The mode menu's item ids are the
// registry's own ids, not the row index + 1.
int registryIndexForMenuId (int itemId) noexcept;

// Binds the mode menu to the "mode" parameter, whose value is a registry row index. The framework's
// combo attachment maps items to values by position and would write back what it received: the
// parameter holds 64 entries of which the menu shows 28, and a host's placeholder value (say 40)
// must select the mode the engine plays for it ("Cloud") and stay as the host set it.
class ModeComboAttachment : public juce::ComboBox::Listener
{
public:
    // choose: sets the parameter to a registry row as one complete gesture (the processor's own
    // operation, which also tells the host the new latency at once).
    ModeComboAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& combo,
                         std::function<void (int registryIndex)> choose);
    ~ModeComboAttachment() override;

    // A choice in the menu is handed to choose.
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void showParameterValue (float value);

    juce::ComboBox& combo;
    const std::function<void (int)> choose;
    juce::ParameterAttachment attachment;
    // Set while the attachment itself selects an item, so that the selection is not written back.
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ModeComboAttachment)
};
