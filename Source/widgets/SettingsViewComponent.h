#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SharedInterface.h"
#include "widgets/StepperControl.h"

#include <functional>

// The settings page: one box of label and control rows (colour theme, smoothing shape, the
// standalone's tempo and input rows when the view asks for them, build number, manual and desktop
// links). The page owns no setting: each control reports the user's choice through a callback and
// the owner mirrors stored values back through the setters, which notify nobody.
class SettingsViewComponent : public juce::Component
{
public:
    SettingsViewComponent();
    ~SettingsViewComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (int)> onThemeChanged;          // 0 Light, 1 Dark, 2 Cream, 3 Steel
    std::function<void (double)> onTempoChanged;       // beats per minute
    std::function<void (int)> onInputChanged;          // 0 Stereo, 1 Left, 2 Right
    std::function<void (int)> onSmoothShapeChanged;    // 0 Linear, 1 Curved, 2 Rhythmic
    std::function<void (const juce::String&)> onInfo;  // a line for the info bar

    void applyColourScheme();
    // Only the first value is used: the height of the settings box.
    void setPanelHeights (int boxHeight, int, int);
    void setTempoRow (bool visible, double tempo, double minimum, double maximum);
    void setInputRow (bool visible, int choice);
    void setSmoothShapeChoice (int shape);
    // The owner's combo look-and-feel (when not null) and its in-window list in place of the popup
    // (when set).
    void setComboChrome (juce::LookAndFeel* lookAndFeel, std::function<void (juce::ComboBox&)> openPopup);
    // Shows the manual row on the desktop, the desktop link on tablets and phones.
    void refreshLayoutRows();

    // The height the shown rows need inside the box.
    int settingsBoxContentHeight() const;

    static juce::StringArray inputChoiceNames();
    static juce::StringArray smoothShapeChoiceNames();

    int getInputChoice() const noexcept { return inputChoice; }
    int getSmoothShapeChoice() const noexcept { return smoothShapeChoice; }
    juce::Rectangle<int> getSettingsBox() const noexcept { return settingsBox; }

private:
    int settingsBoxHeight = 0;
    bool showTempoRow = false;
    bool showInputRow = false;
    int inputChoice = 0;
    int smoothShapeChoice = 0;
    juce::Rectangle<int> settingsBox;

public:
    // The controls are public so that the owner and the tests can reach them as a user would.
    juce::Label themeLabel;
    KV::PanelComboBox themeCombo;
    juce::Label tempoLabel;
    StepperControl tempoStepper;
    juce::Label inputLabel;
    juce::TextButton inputButton;
    juce::Label smoothingLabel;
    juce::TextButton smoothingButton;
    juce::Label manualLabel;
    juce::HyperlinkButton manualLink;
    juce::Label buildLabel;
    juce::Label buildValue;
    juce::HyperlinkButton desktopLink;

private:
    void setUpLabel (juce::Label& label, const juce::String& text, bool visible);
    void setUpLink (juce::HyperlinkButton& link, const juce::String& text, const juce::URL& url);
    void layoutRow (juce::Label& label, juce::Component& control, int y, int controlWidth, int labelColumn);
    int labelColumnWidth() const;
    void showLayoutRows();
    void relayout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsViewComponent)
};
