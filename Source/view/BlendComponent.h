#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#include "editor/DropdownPanel.h"
#include "editor/InlineDialog.h"
#include "editor/PresetBarComponent.h"
#include "editor/SettingsViewComponent.h"
#include "editor/SkeuomorphicSkin.h"
#include "processor/PluginProcessor.h"
#include "view/BlendLookAndFeels.h"
#include "view/LevelMeterComponent.h"

// The colour scheme the processor's theme index names (any unknown index is Light).
const KV::ColourScheme& activeSchemeOf (const KorvaneAudioProcessor& processor);

// The effect page: every control of the effect as a direct member, bound to the processor. The
// editor owns exactly one, scales its fixed design canvas into the window, feeds it from its 30 Hz
// timer and recolours it on every theme change. The class spans several units:
//   BlendComponent.cpp          the shell: construction, wiring, colours, layout class, settings swap
//   BlendComponent_Info.cpp     the info bar and the level meters
//   BlendComponent_Layout.cpp   where the panels and controls sit, and the panel painting
//   BlendComponent_Modulators.cpp  what the editor asks of the modulator section
//   BlendComponent_Panels.cpp   the preset bar and the settings page: wiring and placement
// Members are grouped, and declared, in construction order; a group whose controls are not built
// yet is marked where it belongs.
class BlendComponent : public juce::Component,
                       public juce::Timer
{
public:
    // The view's own look-and-feels (view/BlendLookAndFeels.h).
    using FlatDotLookAndFeel = ::FlatDotLookAndFeel;
    using NoArrowComboLookAndFeel = ::NoArrowComboLookAndFeel;
    using RoundedComboLookAndFeel = ::RoundedComboLookAndFeel;
    using ArrowButtonLookAndFeel = ::ArrowButtonLookAndFeel;
    using GearButtonLookAndFeel = ::GearButtonLookAndFeel;

    explicit BlendComponent (KorvaneAudioProcessor& processor);
    ~BlendComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Colours and layout class, both re-read each time: the view keeps no copy of either.
    void applyColourScheme();
    void applyLayoutClass();
    // Caption colours over a skinned faceplate: printed in ink, or left to the faceplate's print.
    void applyPanelInk();

    // The settings page in place of the main controls (the gear toggles it).
    void setSettingsViewOpen (bool open);
    void setSwapWidgetsVisible (bool visible);
    bool isSettingsViewOpen() const noexcept { return settingsOpen; }

    // The info bar: a line held for a number of 30 Hz ticks (0 or less: until replaced), and a
    // persistent warning shown whenever no timed line is held.
    void showInfoMessage (const juce::String& text, int ticks);
    void setStickyWarning (const juce::String& text);
    juce::Colour infoTextColour() const;

    // The In and Out meters, from the processor's published linear peak levels.
    void updateLevels (float input, float output);

    // The info bar's countdown: the view's timer runs only while a timed line is held.
    void timerCallback() override;

    // What the editor asks of the modulator section, from its timer and after a state was applied.
    void refreshModulatedDials();
    void setStepPlaybackPosition (double phase);
    void selectFirstActiveModulator();
    void refreshStepSequencerFromProcessor();
    void refreshSpiceFromProcessor();

    // The in-window list that replaces a combo's popup; one at a time. A choice is applied to the
    // combo from a later message, after the list is gone from the screen; id 0 chooses nothing.
    void openDropdownPanel (juce::ComboBox& combo, std::vector<DropdownPanel::Entry> entries, bool showDots);
    void dismissDropdownPanel (int id);
    static std::vector<DropdownPanel::Entry> entriesFromCombo (const juce::ComboBox& combo);

    // A dialog over the whole view for the preset bar, which owns it from here on and closes it
    // with KV::closeOverlay; the view keeps no pointer to it.
    InlineDialog* showInlineDialog (const juce::String& title, const juce::String& message);

    // The active scheme's colour scheme, as the processor's theme index names it.
    const KV::ColourScheme& activeScheme() const;

    // Text + ". " + the help line of a key, or the text alone when the key has no line.
    static juce::String withHelp (const juce::String& text, const juce::String& key);

    //==============================================================================
    // 1. What to do when the user picks a theme on the settings page (index 0..3); set by the editor.
    std::function<void (int)> onThemeChanged;

    // 2. The section panels, in the view's design coordinates.
    juce::Rectangle<int> topBarArea, modeControlsArea, levelsArea, toneArea, envelopeArea, dryWetArea, modulatorArea, infoArea;

    // 3. The settings page is shown in place of the main controls.
    bool settingsOpen = false;

    // 4-5. Level meters and their captions.
    LevelMeterComponent inputMeter, outputMeter;
    juce::Label inLabel, outLabel;

    // 6. The info bar.
    juce::Label infoBar;
    int infoHoldTicks = 0;
    juce::String stickyWarning;

    // 7. The processor, which outlives the view.
    KorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;

    // 8. Mode menu and its arrows: modeCombo, modePrevButton, modeNextButton.
    // 9. The preset row: made in the constructor, deleted first.
    std::unique_ptr<PresetBarComponent> presetBar;
    // 10. The open dropdown list and the combo it serves.
    std::unique_ptr<DropdownPanel> dropdownPanel;
    juce::Component::SafePointer<juce::ComboBox> dropdownCombo;

    // 11. Spice dial and caption, Random, Shape and modulator Random buttons.

    // 12. Opens and closes the settings page.
    juce::TextButton gearButton;

    // 13. The settings page: made in the constructor, hidden until the gear opens it.
    std::unique_ptr<SettingsViewComponent> settingsView;
    // 14-16. modeDialTable, the 112 mode dials and their captions, the global dials and captions.
    // 17. The step editor and its buttons.

    // 18. The modulator section. The modulator being edited (target 0..11), read by the editor's timer.
    int selectedModulator = 0;

    // 19. The attachments. The settings page's smoothing choice follows "smoothShape".
    std::unique_ptr<juce::ParameterAttachment> smoothShapeAttachment;
    // 20. The one shared skin, held for the view's life.
    juce::SharedResourcePointer<KV::SkeuomorphicSkin> sharedSkin;

    // 21. The view's five look-and-feels. Declared after the controls, so the controls go first;
    // the destructor detaches every control that uses one.
    FlatDotLookAndFeel flatDotLookAndFeel;
    NoArrowComboLookAndFeel noArrowComboLookAndFeel;
    RoundedComboLookAndFeel roundedComboLookAndFeel;
    ArrowButtonLookAndFeel arrowButtonLookAndFeel;
    GearButtonLookAndFeel gearButtonLookAndFeel;

private:
    void toggleSettingsView();
    void showSettingsView (bool open);

    void showWarningLine();
    void clearInfoLine();
    static void feedMeter (LevelMeterComponent& meter, float value);

    void colourLookAndFeels();
    void makePresetBar();
    void makeSettingsView();
    void changeSmoothShape (int shape);
    void applyLayoutClassToSettingsView();
    juce::Rectangle<int> sectionPanelsBounds() const;
    static int modeComboWidth();
    void placePresetBarDesktop();
    void placePresetBarPhone();
    void placeSettingsView();

    void layoutDesktop();
    void layoutPhone();
    void placeInfoBar();
    void positionOverlays();
    void paintPanel (juce::Graphics& g, juce::Rectangle<int> area) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlendComponent)
};
