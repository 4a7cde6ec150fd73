#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PresetPanel.h"
#include "widgets/SharedInterface.h"

#include <functional>
#include <memory>

class InlineDialog;
class KorvaneAudioProcessor;

// The preset row of the blend view: a combo naming the current preset, "<" and ">" stepping
// through the presets, and "Save", which reads "Edit" while a user preset is current. Clicking the
// combo opens the in-window preset list; the save button runs the save, overwrite and delete
// dialogs. The bar is the one owner of the list and of the dialog it has open, and deletes either
// from a later message, never inside the overlay's own callback. Message thread only.
class PresetBarComponent : public juce::Component
{
public:
    PresetBarComponent (KorvaneAudioProcessor& processor, juce::LookAndFeel& comboLookAndFeel,
                        juce::LookAndFeel& arrowLookAndFeel);
    ~PresetBarComponent() override;

    void resized() override;

    // Set by the view; a missing callback drops its lines, and without makeDialog the save button
    // does nothing.
    std::function<void (const juce::String& text, int ticks)> onInfoMessage;
    std::function<void (const juce::String& text)> onNotice;
    std::function<InlineDialog* (const juce::String& title, const juce::String& message)> makeDialog;

    void refreshCombo();
    void updateSaveButtonLabel();
    void setImageButtonGrowth (int arrows, int save, int comboHeight);
    void showInfoMessage (const juce::String& text, int ticks);
    void cyclePreset (int step);
    void openPanel();
    void dismissPanel (int index);
    void promptSave();

    bool isPanelOpen() const noexcept { return presetPanel != nullptr; }
    PresetPanel* getOpenPanel() const noexcept { return presetPanel.get(); }
    InlineDialog* getOpenDialog() const noexcept { return openDialog.get(); }

private:
    KorvaneAudioProcessor& processor;

public:
    KV::PanelComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" };
    juce::String currentPresetId;

private:
    std::unique_ptr<PresetPanel> presetPanel;

public:
    // Lowest y the preset list may reach, in the parent's coordinates; written by the view.
    int panelBottomLimit = 0;
    // Widest the combo may grow; written by the view.
    int maxComboWidth = 132;

private:
    int arrowGrowth = 0, saveGrowth = 0, comboHeightCap = 0;
    std::unique_ptr<InlineDialog> openDialog;

    // The preset the save dialog works on: a user preset being edited, or none (empty id).
    struct EditTarget
    {
        juce::String id, name;
    };

    void applySelectedPreset();
    const KV::ColourScheme& activeScheme() const;
    EditTarget currentUserPreset() const;
    bool openDialogWith (const juce::String& title, const juce::String& message);
    void closeDialog();
    void handleSaveResult (int code, const EditTarget& target);
    void store (int code, const EditTarget& target);
    void confirmDelete (const EditTarget& target);
    void reportFileProblem();
    static juce::String quoted (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBarComponent)
};
