// The modulator section: which of the twelve step modulators the view edits, the target menu and
// its arrows, the edited modulator's Depth, Smoothing, On, Sync, Rate, Bars and Div controls bound
// to that modulator's parameters, the master switch, and how the section fades and speaks.

#include "view/BlendComponent.h"

#include "widgets/SharedInterface.h"
#include "processor/ParameterLayout.h"
#include "processor/ParameterText.h"
#include "view/DialProperties.h"

namespace
{
    constexpr int kLineTicks = 60;
    // Faded, not disabled: in the flat schemes a switched-off section stays usable.
    constexpr float kFadedAlpha = 0.35f;
    // Targets 3 to 7 are the five mode dial slots, and target minus 3 is the slot index, so target
    // 5 is slot 2. The null entries in the two tables below sit at the same five indices, so the
    // bounds and the tables must move together.
    constexpr int kFirstDialTarget = 3, kLastDialTarget = 7;
    // Mix is the fallback when a target cannot be edited. Its entry in the parameter table is not
    // null and does not depend on the mode, so falling back to it cannot fail in turn.
    constexpr int kMixTarget = 0;

    // The names and parameters of the targets that do not follow the mode's dial slots.
    const char* const kModTargetLabels[ParamIDs::kNumModulators] = {
        "Mix", "Tube", "Dynamics", nullptr, nullptr, nullptr, nullptr, nullptr, "Release", "Low Cut", "High Cut", "Volume"
    };
    // Runs parallel to the labels above, both indexed by target. The null entries are not read,
    // because modTargetParamId and modTargetName send dial targets to the mode's slot table first.
    const char* const kModTargetParams[ParamIDs::kNumModulators] = {
        ParamIDs::morph, ParamIDs::heat, ParamIDs::dynamics, nullptr, nullptr, nullptr, nullptr, nullptr,
        ParamIDs::dynRelease, ParamIDs::fxLowCut, ParamIDs::fxHiCut, ParamIDs::outputVolDb
    };

    // showLengthLine parses these texts back into numbers, so they must stay plain integers. The
    // attachments map a parameter to an item by its position, not its text: "8" is the seventh
    // item here.
    const char* const kBarsItems[] = { "1", "2", "3", "4", "5", "6", "8", "12", "16" };
    const char* const kDivItems[] = { "1", "2", "3", "4", "5", "6", "7", "8" };

    bool isDialTarget (int target) { return target >= kFirstDialTarget && target <= kLastDialTarget; }

    // Both bounds are inclusive, so the result can index the per-modulator arrays directly: -1
    // becomes 0, and anything past the end becomes the last modulator.
    int clampedTarget (int target) { return juce::jlimit (0, ParamIDs::kNumModulators - 1, target); }

    float fadedAlphaFor (const KV::ColourScheme& scheme, bool faded)
    {
        return faded && scheme.style == KV::Skin::Flat ? kFadedAlpha : 1.0f;
    }

    // Item ids start at 1 because a JUCE combo box reserves 0 for "nothing selected".
    void fillMenu (juce::ComboBox& menu, const char* const* items, int count)
    {
        for (int i = 0; i < count; ++i)
            menu.addItem (items[i], i + 1);
        menu.setJustificationType (juce::Justification::centred);
    }
}

//==============================================================================
void BlendComponent::makeModulatorSection()
{
    addDial (depthDial, depthLabel, "Depth", 0.0, 100.0, 100.0, 1.0);
    depthDial.setTextValueSuffix ("%");
    // The Depth dial's hover shows the edited modulator's range on its target dial.
    depthDial.addMouseListener (this, false);
    // The id of modulator 0 serves whichever modulator is edited, here and for Smoothing below.
    // The number comes from the dial, so the line follows the edited modulator without being bound
    // again.
    bindValueText (depthDial, [this] { return ParameterText::dialLine (ParamIDs::modDepthFor[0], "Depth", depthDial.getValue()); },
                   ParamIDs::modDepthFor[0]);

    addDial (smoothingDial, smoothingLabel, "Smoothing", 0.0, 100.0, 100.0, 1.0);
    smoothingDial.setTextValueSuffix ("%");
    bindValueText (smoothingDial,
                   [this] { return ParameterText::dialLine (ParamIDs::smoothingFor[0], "Smoothing", smoothingDial.getValue()); },
                   ParamIDs::smoothingFor[0]);

    // The Bars and Div menus get their items here, before rebuildModulatorAttachments binds them:
    // a combo attachment picks an item by position and would find nothing to select in an empty
    // menu.
    makeTimingControls();
    makeModulatorSwitches();
    makeTargetMenu();

    // No line while the view is built: the first edited modulator is simply taken.
    selectedModulator = isModulatorAvailable (kFirstDialTarget) ? kFirstDialTarget : kMixTarget;
    // Binds to selectedModulator, so it has to come after the choice above.
    rebuildModulatorAttachments();
    // The Sync button reads "Sync" or "Free" from the start, whether or not binding toggled it.
    updateModTimingControls();
    populateModSelectCombo();
    refreshStepSequencerFromProcessor();
}

void BlendComponent::makeTimingControls()
{
    syncButton.setClickingTogglesState (true);
    // The attachment toggles the button with a notification, so this also runs when the parameter
    // changes elsewhere or when another modulator with a different setting is bound, not just on a
    // click.
    syncButton.onClick = [this]
    {
        updateModTimingControls();
        showModulatorLine (juce::String ("Timing: ") + (syncButton.getToggleState() ? "Sync" : "Free"), "action.modSync");
    };
    addAndMakeVisible (syncButton);

    rateLabel.setText ("Rate", juce::dontSendNotification);
    addAndMakeVisible (rateLabel);
    rateStepper.setRange (0.001, 20.0, 0.001);
    rateStepper.minusButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "minus_png");
    rateStepper.plusButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "plus_png");
    rateStepper.stepFunction = modulatorRateStep;
    rateStepper.setTextFromValue (modulatorRateText);
    // Looks up rateAttachment at the time of the call, so the handler survives a change of
    // modulator, and the null check covers the spell when nothing is bound. The complete gesture
    // gives the host one finished edit per change. The attachment's own updates reach the stepper
    // silently and so do not come back through here.
    rateStepper.onValueChange = [this] (double rate)
    {
        if (rateAttachment != nullptr)
            rateAttachment->setValueAsCompleteGesture ((float) rate);
        showInfoMessage (withHelp ("Rate: " + modulatorRateText (rate), ParamIDs::modRateFor[0]), kLineTicks);
    };
    addAndMakeVisible (rateStepper);
    rateStepper.refreshColors();

    barsLabel.setText ("Bars", juce::dontSendNotification);
    divLabel.setText ("Div", juce::dontSendNotification);
    fillMenu (barsCombo, kBarsItems, (int) std::size (kBarsItems));
    fillMenu (divCombo, kDivItems, (int) std::size (kDivItems));
    for (auto* caption : { &barsLabel, &divLabel })
    {
        caption->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*caption);
    }
    for (auto* menu : { &barsCombo, &divCombo })
    {
        menu->setLookAndFeel (&noArrowComboLookAndFeel);
        menu->onChange = [this] { showLengthLine(); };
        // Captures the pointer by value. It points at a member combo box, so it stays valid after
        // the loop variable is gone.
        menu->onShowPopup = [this, menu] { openDropdownPanel (*menu, entriesFromCombo (*menu), false); };
        addAndMakeVisible (*menu);
    }
}

void BlendComponent::makeModulatorSwitches()
{
    modOnButton.setClickingTogglesState (true);
    // JUCE calls a button's listeners, the attachment among them, before onClick. The parameter
    // therefore already holds the new state when updateSequencerEnabled reads it.
    modOnButton.onClick = [this]
    {
        updateSequencerEnabled();
        const auto name = modTargetName (selectedModulator);
        const bool on = modOnButton.getToggleState();
        showModulatorLine ((name.isEmpty() ? juce::String ("This modulator") : name) + " modulator: " + (on ? "On" : "Off"),
                           on ? "action.modOn" : "action.modOff");
    };
    addAndMakeVisible (modOnButton);

    modsEnabledButton.setClickingTogglesState (true);
    modsEnabledButton.onClick = [this]
    {
        updateModsMasterEnabled();
        const bool on = modsEnabledButton.getToggleState();
        showModulatorLine (juce::String ("Modulators: ") + (on ? "On" : "Off"), on ? "action.modsOn" : "action.modsOff");
    };
    addAndMakeVisible (modsEnabledButton);
    modsEnabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, ParamIDs::modsEnabled,
                                                                                                   modsEnabledButton);
    // The button attachment moves the toggle; this second listener refreshes the button text and
    // the fading when the parameter changes by any route. It sends no initial update, hence the
    // direct call below.
    if (auto* master = apvts.getParameter (ParamIDs::modsEnabled))
        modsEnabledWatcher = std::make_unique<juce::ParameterAttachment> (*master, [this] (float) { updateModsMasterEnabled(); });
    // Runs before makeModulatorSection has chosen a modulator. The clamp in editedModulatorId
    // keeps that early lookup in range, and the choice that follows binds the real one.
    updateModsMasterEnabled();
}

void BlendComponent::makeTargetMenu()
{
    modSelectCombo.onShowPopup = [this] { openDropdownPanel (modSelectCombo, modSelectEntries(), true); };
    modSelectCombo.setJustificationType (juce::Justification::centredLeft);
    // Menu ids are target plus 1, so an empty selection (id 0) arrives as -1 and is clamped to
    // Mix.
    modSelectCombo.onChange = [this] { selectModulator (modSelectCombo.getSelectedId() - 1); };
    addAndMakeVisible (modSelectCombo);

    // Watches the On parameter of every modulator once, rather than moving one watcher with the
    // selection. The comparison is made when the callback runs, so a change to a modulator that is
    // not being edited leaves the controls alone.
    for (int target = 0; target < ParamIDs::kNumModulators; ++target)
        if (auto* on = apvts.getParameter (ParamIDs::seqEnabledFor[target]))
            seqEnabledWatchers.push_back (std::make_unique<juce::ParameterAttachment> (*on, [this, target] (float)
            {
                if (target == selectedModulator)
                    updateSequencerEnabled();
            }));

    modPrevButton.onClick = [this] { cycleModulator (-1); };
    modNextButton.onClick = [this] { cycleModulator (+1); };
    for (auto* arrow : { &modPrevButton, &modNextButton })
    {
        arrow->setLookAndFeel (&arrowButtonLookAndFeel);
        addAndMakeVisible (*arrow);
    }
}

//==============================================================================
const char* BlendComponent::modTargetParamId (int target) const
{
    // Null means the target cannot be edited, and isModulatorAvailable rests on that. For a dial
    // target the answer depends on the mode: target 4 gives the parameter in slot 1 of the
    // selected mode, or null if that slot is empty.
    if (target < 0 || target >= ParamIDs::kNumModulators)
        return nullptr;
    if (isDialTarget (target))
        return dialSlotInfoForMode (getSelectedBlendMode(), getSelectedMathOp(), target - kFirstDialTarget).paramId;
    return kModTargetParams[target];
}

juce::String BlendComponent::modTargetName (int target) const
{
    if (target < 0 || target >= ParamIDs::kNumModulators)
        return {};
    // Takes the caption from the same slot entry that modTargetParamId reads, so a target's name
    // and its parameter change together with the mode.
    if (isDialTarget (target))
        return dialSlotInfoForMode (getSelectedBlendMode(), getSelectedMathOp(), target - kFirstDialTarget).label;
    return kModTargetLabels[target];
}

bool BlendComponent::isModulatorAvailable (int target) const
{
    return modTargetParamId (target) != nullptr;
}

// Picks the edited modulator's id from a per-modulator list. The bindings and the fading both go
// through here, so selectedModulator must be up to date before either is refreshed.
const char* BlendComponent::editedModulatorId (const ParamIDs::ModulatorIds& ids) const
{
    return ids[clampedTarget (selectedModulator)];
}

// Compares the normalised value, which runs from 0 to 1. A parameter that does not exist counts as
// off.
bool BlendComponent::isParameterOn (const char* paramId) const
{
    const auto* parameter = apvts.getParameter (paramId);
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

// Stays silent while the view is not on screen, because binding the controls can fire their
// handlers without any action by the user.
void BlendComponent::showModulatorLine (const juce::String& text, const juce::String& helpKey)
{
    if (isShowing())
        showInfoMessage (withHelp (text, helpKey), kLineTicks);
}

//==============================================================================
void BlendComponent::selectModulator (int target)
{
    target = clampedTarget (target);
    if (! isModulatorAvailable (target))
        target = kMixTarget;

    // Comes before the early return so that the menu is put right even when the request fell back
    // to the modulator already being edited. It is silent because a notification would call this
    // method again through onChange.
    modSelectCombo.setSelectedId (target + 1, juce::dontSendNotification);
    if (target == selectedModulator)
        return;

    // Must be set before the calls below: the attachments and updateSequencerEnabled look up their
    // parameters through it.
    selectedModulator = target;
    rebuildModulatorAttachments();
    refreshStepSequencerFromProcessor();
    updateSequencerEnabled();
    resized();
    repaint();

    // Written after the rebuild, so it is the line left when the rebuild's updates spoke too.
    if (target == kMixTarget)
        showModulatorLine ("Editing the Mix modulator", "action.editMixModulator");
    else if (const auto name = modTargetName (target); name.isNotEmpty())
        showModulatorLine ("Editing the " + name + " modulator", "action.editModulator");
}

// Steps through the display order, which is not the numeric order of the targets, and skips
// targets the mode leaves empty. The number of tries is bounded by the length of the list, so the
// search ends after one full turn.
void BlendComponent::cycleModulator (int direction)
{
    const auto& order = ModTargets::displayOrder;
    const int count = (int) std::size (order);
    const auto* found = std::find (std::begin (order), std::end (order), selectedModulator);
    int position = (int) (found - std::begin (order));
    for (int tries = 0; tries < count; ++tries)
    {
        // The added count keeps the index from going negative, since C++ gives a negative
        // remainder for a negative operand. In a list of 12, going back from 0 gives -1 % 12 = -1,
        // then 11.
        position = ((position + direction) % count + count) % count;
        if (isModulatorAvailable (order[position]))
        {
            selectModulator (order[position]);
            return;
        }
    }
}

// Goes by display order, so the first match is the one nearest the top of the menu. If no
// available modulator is switched on, the current selection stays.
void BlendComponent::selectFirstActiveModulator()
{
    for (int target : ModTargets::displayOrder)
    {
        if (isModulatorAvailable (target) && isParameterOn (ParamIDs::seqEnabledFor[target]))
        {
            selectModulator (target);
            return;
        }
    }
}

void BlendComponent::populateModSelectCombo()
{
    // Silent on purpose: a notified clear would run onChange with id 0, which selectModulator
    // takes as a request for Mix, and the user's choice would be lost on each refill.
    modSelectCombo.clear (juce::dontSendNotification);
    for (int target : ModTargets::displayOrder)
        if (isModulatorAvailable (target))
            if (const auto name = modTargetName (target); name.isNotEmpty())
                modSelectCombo.addItem (name, target + 1);
    modSelectCombo.setSelectedId (selectedModulator + 1, juce::dontSendNotification);
}

// A Dial target whose slot the new mode leaves empty gives way to Mix, and the target menu takes
// the new slots and captions.
void BlendComponent::followModeWithModulators()
{
    // The fallback comes first so that the refilled menu contains the item it then selects. A dial
    // target that is still available keeps its attachments, since they belong to the modulator's
    // number and not to the mode; just its caption can change.
    if (! isModulatorAvailable (selectedModulator))
        selectModulator (kMixTarget);
    populateModSelectCombo();
}

// Copies the menu's items and marks those whose modulator is active at the moment of the call, so
// an open panel shows the state as it was when it opened. An entry's id is target plus 1, hence
// the subtraction.
std::vector<DropdownPanel::Entry> BlendComponent::modSelectEntries() const
{
    auto entries = entriesFromCombo (modSelectCombo);
    for (auto& entry : entries)
        entry.dot = processor.liveModActive[(size_t) clampedTarget (entry.id - 1)].load();
    return entries;
}

void BlendComponent::rebuildModulatorAttachments()
{
    // An attachment still listening while another pushes its value into the shared control would
    // write that value into the previously edited modulator.
    syncAttachment.reset();
    rateAttachment.reset();
    modOnAttachment.reset();
    barsAttachment.reset();
    divAttachment.reset();
    smoothingAttachment.reset();
    depthAttachment.reset();

    using Tree = juce::AudioProcessorValueTreeState;
    if (auto* rate = apvts.getParameter (editedModulatorId (ParamIDs::modRateFor)))
    {
        // The stepper is not a juce::Slider, so it is bound by a plain ParameterAttachment. That
        // one does not push its value on construction as the attachments below do, so the first
        // update is sent by hand.
        rateAttachment = std::make_unique<juce::ParameterAttachment> (
            *rate, [this] (float value) { rateStepper.setValue (value, juce::dontSendNotification); });
        rateAttachment->sendInitialUpdate();
    }
    syncAttachment = std::make_unique<Tree::ButtonAttachment> (apvts, editedModulatorId (ParamIDs::modSyncFor), syncButton);
    modOnAttachment = std::make_unique<Tree::ButtonAttachment> (apvts, editedModulatorId (ParamIDs::seqEnabledFor), modOnButton);
    barsAttachment = std::make_unique<Tree::ComboBoxAttachment> (apvts, editedModulatorId (ParamIDs::seqBarsFor), barsCombo);
    divAttachment = std::make_unique<Tree::ComboBoxAttachment> (apvts, editedModulatorId (ParamIDs::seqDivFor), divCombo);
    smoothingAttachment = std::make_unique<Tree::SliderAttachment> (apvts, editedModulatorId (ParamIDs::smoothingFor), smoothingDial);
    depthAttachment = std::make_unique<Tree::SliderAttachment> (apvts, editedModulatorId (ParamIDs::modDepthFor), depthDial);
}

//==============================================================================
void BlendComponent::updateModsMasterEnabled()
{
    // Reads the parameter and not the button, so the text and fading are right for host changes
    // too. The four controls faded here follow the master switch alone: the target menu and the On
    // button keep full strength when just the edited modulator is off.
    const bool on = isParameterOn (ParamIDs::modsEnabled);
    modsEnabledButton.setButtonText (on ? "On" : "Off");
    const float alpha = fadedAlphaFor (activeScheme(), ! on);
    for (juce::Component* control : { (juce::Component*) &modPrevButton, (juce::Component*) &modSelectCombo,
                                      (juce::Component*) &modNextButton, (juce::Component*) &modOnButton })
    {
        control->setEnabled (true);
        control->setAlpha (alpha);
    }
    // The master switch also fades the step editor and the footer, which updateSequencerEnabled
    // works out from both switches.
    updateSequencerEnabled();
}

void BlendComponent::updateSequencerEnabled()
{
    // Either switch being off fades the controls, but the On button's text follows the modulator's
    // own switch. With the master off and the modulator on, it still reads "On" while faded.
    const bool modOff = ! isParameterOn (editedModulatorId (ParamIDs::seqEnabledFor));
    const bool allOff = ! isParameterOn (ParamIDs::modsEnabled);
    modOnButton.setButtonText (modOff ? "Off" : "On");

    const float alpha = fadedAlphaFor (activeScheme(), modOff || allOff);
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &stepSequencer, &shiftLeftButton, &clearButton, &shiftRightButton, &flipButton, &shapeButton, &modRandomButton,
             &smoothingDial, &depthDial, &barsCombo, &divCombo })
    {
        control->setEnabled (true);
        control->setAlpha (alpha);
    }
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &smoothingLabel, &depthLabel, &barsLabel, &divLabel, &syncButton, &rateStepper, &rateLabel })
        control->setAlpha (alpha);
}

void BlendComponent::updateModTimingControls()
{
    // Bars and Div show when synced, Rate when free, never both, as they share one place in the
    // layout. Changing the button's text does not toggle it, so this can be called from the layout
    // code as well as from the click handler.
    const bool synced = syncButton.getToggleState();
    syncButton.setButtonText (synced ? "Sync" : "Free");
    // The settings page hides the Sync button with the rest of the section.
    const bool shown = syncButton.isVisible();
    for (juce::Component* control : { (juce::Component*) &barsLabel, (juce::Component*) &barsCombo,
                                      (juce::Component*) &divLabel, (juce::Component*) &divCombo })
        control->setVisible (shown && synced);
    rateStepper.setVisible (shown && ! synced);
    // A layout without the caption gives it zero width, and it then stays hidden even when running
    // free.
    rateLabel.setVisible (shown && ! synced && rateLabel.getWidth() > 0);
}

// "Length: 3/2 bars", "Length: 2 bars", "Length: 1 bar"; the menus change silently while the view
// is built or hidden.
void BlendComponent::showLengthLine()
{
    if (! isShowing())
        return;
    const int bars = barsCombo.getText().getIntValue();
    // An empty menu text parses as 0, so the floor of 1 keeps the remainder and the division below
    // from dividing by zero.
    const int div = juce::jmax (1, divCombo.getText().getIntValue());
    // A whole result is divided out and anything else is shown unreduced: 4 and 2 give "2", while
    // 6 and 4 give "6/4". The singular needs bars equal to div, so 2 and 2 read "1 bar".
    const auto length = bars % div != 0 ? juce::String (bars) + "/" + juce::String (div) : juce::String (bars / div);
    showInfoMessage (withHelp ("Length: " + length + (bars == div ? " bar" : " bars"), "action.length"), kLineTicks);
}

//==============================================================================
// The art through which the skinned styles draw the section's keys and dials, and Spice and Random.
void BlendComponent::setModulatorArtProperties()
{
    using Skin = KV::SkeuomorphicSkin;
    struct ButtonArt
    {
        juce::Button* button;
        const char* art;
    };
    for (const auto& [button, art] : { ButtonArt { &randomButton, "random_png2" }, ButtonArt { &modsEnabledButton, "modulator_on_red_lit_png" },
                                       ButtonArt { &modOnButton, "modulator_on_cream_lit_png" }, ButtonArt { &modPrevButton, "target_previous_png" },
                                       ButtonArt { &modNextButton, "target_next_png" }, ButtonArt { &shiftLeftButton, "shift_left_png" },
                                       ButtonArt { &shiftRightButton, "shift_right_png" }, ButtonArt { &flipButton, "flip_png" },
                                       ButtonArt { &clearButton, "clear_png" }, ButtonArt { &shapeButton, "shape_png" },
                                       ButtonArt { &modRandomButton, "random_png" }, ButtonArt { &syncButton, "sync_png" } })
        button->getProperties().set (Skin::kButtonArt, art);

    // The same struct is used again, but here its second field is the picture for the off state.
    // The lit picture set above stays in place as the on state.
    for (const auto& [button, unlit] : { ButtonArt { &modsEnabledButton, "modulator_on_red_unlit_png" },
                                         ButtonArt { &modOnButton, "modulator_on_cream_unlit_png" } })
    {
        button->getProperties().set (Skin::kButtonArtOff, unlit);
        button->getProperties().set (Skin::kButtonArtHeight, 0.93);
    }
    // "Sync" and "Free" are the same words updateModTimingControls writes on the button, and each
    // is paired here with its own picture. A change of wording has to be made in both places.
    auto& sync = syncButton.getProperties();
    sync.set (Skin::kButtonArtText, "Sync");
    sync.set (Skin::kButtonArtAlt, "free_png");
    sync.set (Skin::kButtonArtAltText, "Free");

    struct DialArt
    {
        juce::Slider* dial;
        // This is the name of a property, not a value: the loop sets it to true, which marks Spice
        // as a compact knob and the two footer dials as cream ones.
        const juce::Identifier& variant;
        const char* metallicArt;
        double metallicShare;
    };
    namespace D = DesignCoordinates;
    for (const auto& art : { DialArt { &spiceDial, KVDialProps::compactKnobArt, "vol_png", D::spiceDial.steelKnobShare },
                             DialArt { &depthDial, KVDialProps::creamKnobArt, "depth_png", D::footerDialSteelShare },
                             DialArt { &smoothingDial, KVDialProps::creamKnobArt, "smoothing_png", D::footerDialSteelShare } })
    {
        auto& dialProperties = art.dial->getProperties();
        dialProperties.set (art.variant, true);
        dialProperties.set (KVDialProps::metallicKnobArt, art.metallicArt);
        dialProperties.set (KVDialProps::metallicKnobShare, art.metallicShare);
    }
}
