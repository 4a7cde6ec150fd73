#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "widgets/DropdownPanel.h"
#include "widgets/InlineDialog.h"
#include "widgets/PresetBarComponent.h"
#include "widgets/SettingsViewComponent.h"
#include "widgets/SkeuomorphicSkin.h"
#include "widgets/StepSequencerComponent.h"
#include "widgets/StepperControl.h"
#include "processor/DialSlots.h"
#include "processor/PluginProcessor.h"
#include "view/BlendLookAndFeels.h"
#include "view/DesignCoordinates.h"
#include "view/LevelMeterComponent.h"
#include "view/ModeComboAttachment.h"

// The colour scheme the processor's theme index names (any unknown index is Light).
const KV::ColourScheme& activeSchemeOf (const KorvaneAudioProcessor& processor);

// The effect page: every control of the effect as a direct member, bound to the processor. The
// editor owns exactly one, scales its fixed design canvas into the window, feeds it from its 30 Hz
// timer and recolours it on every theme change. The class spans several units:
//   BlendComponent.cpp          the shell: construction, wiring, colours, layout class, settings swap
//   BlendComponent_Info.cpp     the info bar and the level meters
//   BlendComponent_Layout.cpp   the desktop layout of the panels and the top bar, and the painting
//   BlendComponent_PhoneLayout.cpp  the phone's portrait and landscape layouts
//   BlendComponent_Modulators.cpp  what the editor asks of the modulator section
//   BlendComponent_Dials.cpp    how every dial is made, bound and explained; the global dials
//   BlendComponent_Panels.cpp   the preset bar and the settings page: wiring and placement
//   BlendComponent_DialLayout.cpp  where the dials sit, and their art properties
//   BlendComponent_ModeDials.cpp   the 112 mode dials, one per parameter of a mode family
//   BlendComponent_Modes.cpp    the mode menu, its arrows, and what a change of mode shows
//   BlendComponent_ModulatorLayout.cpp  where the modulator section, Spice and Random sit
//   BlendComponent_Steps.cpp    the step editor, its buttons and the shapes
//   BlendComponent_LiveModulation.cpp  the live dots and ranges on the target dials, the playhead
//   BlendComponent_Randomise.cpp  Spice and the randomisers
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

    // One row of the mode dial table: the dial of one mode-family parameter and its caption.
    struct ModeDial
    {
        const char* paramId; // also the dial's help key
        juce::Slider* dial;
        juce::Label* label;
    };

    static constexpr int kNumModeDials = 112;

    // One of the five dial slots of the selected mode: its row (null when the slot is empty) and
    // the caption the slot gives it.
    struct ModeDialSlot
    {
        ModeDial* dial = nullptr;
        const char* label = nullptr;
    };

    explicit BlendComponent (KorvaneAudioProcessor& processor);
    ~BlendComponent() override;

    void paint (juce::Graphics& g) override;
    // The desktop layout in the desktop and tablet classes; on a phone the landscape layout when the
    // view is wider than high, else the portrait one.
    void resized() override;

    // What the layouts share. The desktop's caption and info bar settings, which the phone's change.
    void prepareDesktopWidgets();
    // Run last by every layout: the info bar, the preset list's reach, an open list's anchor.
    void positionOverlays();
    // The union of the six section panels (empty when all are).
    juce::Rectangle<int> sectionPanelsBounds() const;
    // The phone's gear: wider in the cream style, whose key needs the room.
    int phoneGearWidth (int width) const;
    // The section titles' font: the framework's default typeface, 14 high.
    static juce::Font panelTitleFont();

    // The phone layouts: the caption settings both share, portrait (squeezed down to 674 high),
    // landscape, and the one-row modulator footer, whose dial size it returns.
    void preparePhoneWidgets (bool landscape);
    void layoutPhone();
    void layoutPhoneLandscape();
    int layoutPhoneModFooter (int x, int right, int y, int maxDial);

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

    // The modulator section edits one modulator at a time. Targets 0..2 and 8..11 always exist;
    // the Dial targets 3..7 only while the mode in the menu fills that dial slot.
    bool isModulatorAvailable (int target) const;
    // Makes a target the edited one (an unavailable one gives Mix) and binds the section to it.
    void selectModulator (int target);
    // The ">" (+1) and "<" (-1) arrows: the next available target in display order, wrapping round.
    void cycleModulator (int direction);
    void populateModSelectCombo();
    // Re-binds the seven controls of the edited modulator; the old bindings go first, so binding
    // never writes one modulator's values into another's parameters.
    void rebuildModulatorAttachments();
    void updateModsMasterEnabled();
    void updateSequencerEnabled();
    void updateModTimingControls();
    void layoutModTimingControls (bool withCaption);
    void layoutSkinnedModFooter (int top, int height, int right);
    // The target menu's entries, with a dot on every target a modulator moves at this moment.
    std::vector<DropdownPanel::Entry> modSelectEntries() const;
    // The width of the modulator panel's title, measured once per run.
    static int modPanelTitleWidth();

    // The step buttons and the Shape button, on the edited modulator's pattern.
    void clearSteps();
    void flipSteps();
    // +1 moves every step one place left (the first to the end), -1 one place right.
    void shiftSteps (int direction);
    void applyNextShape();

    // The live modulation on one dial: the dot, the range arc between the values at step -1 and
    // +1, and their removal. Each repaints the dial only when what it draws changes.
    void setModLive (juce::Slider& dial, float value);
    void setModArc (juce::Slider& dial, int target);
    void clearModOverlay (juce::Slider& dial);
    void clearModArc (juce::Slider& dial);

    // The randomisers. Every draw comes from the framework's shared generator; amounts are 0..1.
    enum class ModSpeed { Short, Medium, Slow };
    void randomiseEverything();
    void randomiseBlendModeAndSettings (float amount);
    void randomiseGlobalDials (float amount);
    void randomiseAllModulators (float amount);
    void randomiseModulator (int target, ModSpeed speed);
    void randomiseLengthAndSmoothing (int target, ModSpeed speed);
    // The modulator section's own Random button: a new pattern for the edited modulator, switched on.
    void randomiseEditedModulator();
    // Sets a parameter in its own units, telling the host; an unknown id changes nothing.
    void setParamValue (const char* paramId, float value);

    // The in-window list that replaces a combo's popup; one at a time. A choice is applied to the
    // combo from a later message, after the list is gone from the screen; id 0 chooses nothing.
    void openDropdownPanel (juce::ComboBox& combo, std::vector<DropdownPanel::Entry> entries, bool showDots);
    void dismissDropdownPanel (int id);
    static std::vector<DropdownPanel::Entry> entriesFromCombo (const juce::ComboBox& combo);
    // The mode menu's rows: a heading before each category, then its modes.
    static std::vector<DropdownPanel::Entry> modeMenuRows();

    // A dialog over the whole view for the preset bar, which owns it from here on and closes it
    // with KV::closeOverlay; the view keeps no pointer to it.
    InlineDialog* showInlineDialog (const juce::String& title, const juce::String& message);

    // Dial wiring, the one way every dial of the view is made: addDial gives a dial its style and
    // caption, attachDial binds it to a parameter (whose range, step, skew and default then rule
    // it), and bindValueText makes it write its line into the info bar while the pointer is over it
    // or drags it, and only then.
    void addDial (juce::Slider& dial, juce::Label& caption, const juce::String& captionText,
                  double minimum, double maximum, double startValue, double step);
    void attachDial (juce::Slider& dial, const char* paramId);
    void bindValueText (juce::Slider& dial, std::function<juce::String()> valueText, const char* helpKey);

    // The mode dial table, filled once in its fixed row order, and the row of a parameter id
    // (compared as text), or null.
    void buildModeDialTable();
    ModeDial* modeDialFor (const char* paramId);

    // The mode the menu selects; Vocoder (and the multiply operation) while it selects none.
    BlendMode getSelectedBlendMode() const;
    MathOp getSelectedMathOp() const;
    std::array<ModeDialSlot, kNumDialSlots> currentModeDialSlots();
    // Shows the selected mode's dials in its slots, captioned for it, and hides every other row.
    void updateDialVisibility();
    // "Mode: " and the mode's name, with its help, for a number of ticks.
    void showCurrentBlendModeMessage (int ticks);
    // The "<" (-1) and ">" (+1) buttons: the previous or next mode of the menu, wrapping round.
    void stepModeSelection (int direction);
    // The width the mode menu takes in the top bar: its widest name, measured once per run.
    static int modeComboWidth();

    // Entering or leaving a bound dial refreshes the live modulation on the dials.
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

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

    // 8. The mode menu and its arrows.
    KV::PanelComboBox modeCombo;
    juce::TextButton modePrevButton { "<" }, modeNextButton { ">" };
    // 9. The preset row: made in the constructor, deleted first.
    std::unique_ptr<PresetBarComponent> presetBar;
    // 10. The open dropdown list and the combo it serves.
    std::unique_ptr<DropdownPanel> dropdownPanel;
    juce::Component::SafePointer<juce::ComboBox> dropdownCombo;

    // 11. Spice dial and caption, Random, Shape and modulator Random buttons.
    juce::Slider spiceDial;
    juce::Label spiceLabel;
    juce::TextButton randomButton { "Random" }, shapeButton { "Shape" }, modRandomButton { "Random" };

    // 12. Opens and closes the settings page.
    juce::TextButton gearButton;

    // 13. The settings page: made in the constructor, hidden until the gear opens it.
    std::unique_ptr<SettingsViewComponent> settingsView;
    // 14-15. The mode dial table and the 112 mode dials with their captions, in the table's row
    // order. A mode shows at most five of them; 29 belong to retired modes and are never shown.
    std::vector<ModeDial> modeDialTable;
    std::array<juce::Slider, kNumModeDials> modeDials;
    std::array<juce::Label, kNumModeDials> modeDialCaptions;

    // 16. The global dials that every mode shares, and their captions.
    juce::Slider lowCutDial, tubeDial, highCutDial;
    juce::Label lowCutLabel, tubeLabel, highCutLabel;
    juce::Slider dynamicsDial, releaseDial, mixDial;
    juce::Label dynamicsLabel, releaseLabel, mixLabel;
    juce::Slider volDial, clipDial;
    juce::Label volLabel, clipLabel;

    // 17. The step editor and its buttons; the row of shapes the next Shape click draws, one
    // counter for every modulator.
    StepSequencerComponent stepSequencer;
    juce::TextButton shiftLeftButton { "<" }, clearButton { "Clear" }, shiftRightButton { ">" }, flipButton { "Flip" };
    int nextShapeIndex = 0;

    // 18. The modulator section. The modulator being edited (target 0..11), read by the editor's timer.
    juce::Slider smoothingDial;
    juce::Label smoothingLabel;
    juce::TextButton modOnButton, modsEnabledButton;
    juce::Slider depthDial;
    juce::Label depthLabel;
    KV::PanelComboBox barsCombo, divCombo;
    juce::Label barsLabel, divLabel, rateLabel;
    juce::TextButton syncButton;
    StepperControl rateStepper;
    juce::Rectangle<int> logoArea;
    KV::PanelComboBox modSelectCombo;
    juce::TextButton modPrevButton { "<" }, modNextButton { ">" };
    int selectedModulator = 0;

    // 19. The attachments: the settings page's smoothing choice follows "smoothShape"; the mode
    // menu's; one slider attachment per bound dial, in binding order, and the dial bound to each
    // parameter id (a second binding of an id replaces the first).
    std::unique_ptr<juce::ParameterAttachment> smoothShapeAttachment;
    std::unique_ptr<ModeComboAttachment> modeComboAttachment;
    // The edited modulator's seven, rebuilt whenever it changes; the master switch's, and the
    // watchers of the master switch and of every modulator's On, made once.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment, smoothingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> modOnAttachment, syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> barsAttachment, divAttachment;
    std::unique_ptr<juce::ParameterAttachment> rateAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> modsEnabledAttachment;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> seqEnabledWatchers;
    std::unique_ptr<juce::ParameterAttachment> modsEnabledWatcher;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::map<juce::String, juce::Slider*> dialsByParam;
    // Per target, the parameter id whose dial last received the live modulation, so that it can be
    // taken off that dial when the target moves to another dial or stops.
    std::array<const char*, ParamIDs::kNumModulators> modOverlayIds {};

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
    void makeModeMenu();
    const BlendModeEntry* selectedModeEntry() const;
    void fitResolutionDialToMode();
    // The edited modulator and the target menu follow the mode's dial slots.
    void followModeWithModulators();
    void makeModeDials();
    void makeGlobalDials();
    void addParameterDial (juce::Slider& dial, juce::Label& caption, const juce::String& captionText,
                           const char* paramId, std::function<juce::String()> valueText);
    void setDialArtProperties();
    void layoutDialsDesktop (juce::Point<int> modeRow, juce::Point<int> toneRow);

    void toggleSettingsView();
    void showSettingsView (bool open);

    void showWarningLine();
    void clearInfoLine();
    static void feedMeter (LevelMeterComponent& meter, float value);

    void colourLookAndFeels();
    void makeModulatorSection();
    void makeTimingControls();
    void makeModulatorSwitches();
    void makeTargetMenu();
    // The edited modulator's parameter id in one of the per-modulator tables.
    const char* editedModulatorId (const ParamIDs::ModulatorIds& ids) const;
    bool isParameterOn (const char* paramId) const;
    // The name the section gives a target: fixed, or the caption of the mode's slot (empty: none).
    juce::String modTargetName (int target) const;
    // The parameter a target moves: fixed, or the mode's slot parameter (null: an empty slot).
    const char* modTargetParamId (int target) const;
    void showLengthLine();
    // A line the section writes for a change that an attachment may push: only a showing view
    // speaks, so building, rebinding or a hidden view write nothing.
    void showModulatorLine (const juce::String& text, const juce::String& helpKey);
    void setModulatorArtProperties();
    void layoutModulatorSectionDesktop (int x0, int y3);
    // The phone's modulator panel: header, tools row, step editor and footer.
    void layoutModulatorSectionPhone (int rowGap, int toolsToStep, int stepHeight, int stepToFooter);
    void layoutPhoneTopBarPortrait (int firstRow, int secondRow);
    void layoutPhoneTopBarLandscape();

    void makeStepEditor();
    void onStepEdited (int step, float value);
    // Writes a step of the edited modulator into the processor and the step editor alike.
    void storeStep (int step, float value);

    void makeRandomisers();
    void onSpiceChanged();

    void makePresetBar();
    void makeSettingsView();
    void changeSmoothShape (int shape);
    void applyLayoutClassToSettingsView();
    void placeSettingsView();

    void layoutDesktop();
    void layoutTopBarDesktop (int x0, int y0);
    void anchorDropdownPanel();
    void paintPanel (juce::Graphics& g, juce::Rectangle<int> area, const DesignCoordinates::Panel& design) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlendComponent)
};
