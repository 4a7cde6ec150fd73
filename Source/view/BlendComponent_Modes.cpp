// The mode menu and its "<" and ">" buttons, bound to the "mode" parameter, and what the view does
// whenever the mode changes, whoever changed it: the mode's dials in their slots, captioned for it,
// the Resolution dial's reach, the modulators that follow the slots, and the mode's line.

#include "view/BlendComponent.h"

#include "processor/ParameterLayout.h"
#include "view/DesignCoordinates.h"
#include "view/DialProperties.h"

namespace
{
    constexpr int modeLineTicks = 150;
    // The distorted vocoder's bank tops out at 1024 bands.
    constexpr double distortedVocoderResolutionMaximum = 10.0;
    // The knob image each slot's dial wears.
    constexpr int kSlotKnobArt[kNumDialSlots] = { 1, 0, 2, 0, 0 };
}

// The registry is stored grouped; a heading goes in as each category first appears.
std::vector<DropdownPanel::Entry> BlendComponent::modeMenuRows()
{
    juce::StringArray categories;
    for (const auto& row : kBlendModeRegistry)
        categories.addIfNotAlreadyThere (row.category);

    std::vector<DropdownPanel::Entry> rows;
    for (const auto& category : categories)
    {
        rows.push_back ({ category, 0, false, false });
        for (const auto& row : kBlendModeRegistry)
            if (category == row.category)
                rows.push_back ({ row.name, row.id, true, false });
    }
    return rows;
}

void BlendComponent::makeModeMenu()
{
    for (const auto& row : modeMenuRows())
    {
        if (row.id == 0)
            modeCombo.addSectionHeading (row.text);
        else
            modeCombo.addItem (row.text, row.id);
    }

    modeCombo.onChange = [this]
    {
        updateDialVisibility();
        if (isShowing())
            showCurrentBlendModeMessage (modeLineTicks);
    };
    modeCombo.onShowPopup = [this]
    {
        auto rows = modeMenuRows();
        for (auto& row : rows)
            row.enabled = row.id != 0 && modeCombo.isItemEnabled (row.id);
        openDropdownPanel (modeCombo, std::move (rows), false);
    };
    modeCombo.setLookAndFeel (&roundedComboLookAndFeel);
    addAndMakeVisible (modeCombo);

    // Its first update selects the stored mode at once, before the mode dials exist.
    if (auto* mode = apvts.getParameter (ParamIDs::mode))
        modeComboAttachment = std::make_unique<ModeComboAttachment> (*mode, modeCombo,
                                                                     [this] (int row) { processor.selectMode (row); });

    modePrevButton.onClick = [this] { stepModeSelection (-1); };
    modeNextButton.onClick = [this] { stepModeSelection (+1); };
    modePrevButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "mode_previous_png");
    modeNextButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "mode_next_png");
    for (auto* arrow : { &modePrevButton, &modeNextButton })
    {
        arrow->setLookAndFeel (&arrowButtonLookAndFeel);
        addAndMakeVisible (arrow);
    }
}

//==============================================================================
const BlendModeEntry* BlendComponent::selectedModeEntry() const
{
    const int index = registryIndexForMenuId (modeCombo.getSelectedId());
    return index >= 0 ? &kBlendModeRegistry[(size_t) index] : nullptr;
}

BlendMode BlendComponent::getSelectedBlendMode() const
{
    const auto* entry = selectedModeEntry();
    return entry != nullptr ? entry->mode : BlendMode::VocoderFFT;
}

MathOp BlendComponent::getSelectedMathOp() const
{
    const auto* entry = selectedModeEntry();
    return entry != nullptr ? entry->mathOp : MathOp::Multiply;
}

std::array<BlendComponent::ModeDialSlot, kNumDialSlots> BlendComponent::currentModeDialSlots()
{
    std::array<ModeDialSlot, kNumDialSlots> slots {};
    for (int slot = 0; slot < kNumDialSlots; ++slot)
    {
        const auto info = dialSlotInfoForMode (getSelectedBlendMode(), getSelectedMathOp(), slot);
        if (info.paramId != nullptr)
            slots[(size_t) slot] = { modeDialFor (info.paramId), info.label };
    }
    return slots;
}

void BlendComponent::updateDialVisibility()
{
    // The settings page hides every mode dial; closing it comes back here.
    if (settingsOpen)
        return;

    for (auto& row : modeDialTable)
    {
        row.dial->setVisible (false);
        row.label->setVisible (false);
    }

    const auto slots = currentModeDialSlots();
    for (int slot = 0; slot < kNumDialSlots; ++slot)
    {
        const auto& shown = slots[(size_t) slot];
        if (shown.dial == nullptr)
            continue;
        const auto place = DesignCoordinates::modeDial (slot);
        auto& art = shown.dial->dial->getProperties();
        art.set (KVDialProps::knobArt, kSlotKnobArt[slot]);
        art.set (KVDialProps::socketDx, (double) place.socketDx);
        art.set (KVDialProps::socketDy, (double) place.socketDy);
        shown.dial->dial->setVisible (true);
        shown.dial->label->setVisible (true);
        // A dial is captioned for the mode that shows it ("sgDistortion" reads "Drive").
        shown.dial->label->setText (shown.label, juce::dontSendNotification);
    }

    fitResolutionDialToMode();
    followModeWithModulators();
    resized();
}

// The distorted vocoder reaches a smaller resolution than the other spectral modes. A narrower
// range clamps the dial's own value silently; the parameter keeps what it holds (the engine limits
// it for that mode), so the dial shows the stored value again, clamped for display only, and
// writes nothing back. Widened, it shows the stored value in full.
void BlendComponent::fitResolutionDialToMode()
{
    auto* row = modeDialFor (ParamIDs::resolution);
    auto* resolution = apvts.getParameter (ParamIDs::resolution);
    if (row == nullptr || resolution == nullptr)
        return;

    const auto range = resolution->getNormalisableRange();
    const double maximum = getSelectedBlendMode() == BlendMode::VocoderDistorted ? distortedVocoderResolutionMaximum : range.end;
    if (juce::approximatelyEqual (row->dial->getMaximum(), maximum))
        return;

    row->dial->setRange (range.start, maximum, range.interval);
    row->dial->setValue (resolution->convertFrom0to1 (resolution->getValue()), juce::dontSendNotification);
}

void BlendComponent::showCurrentBlendModeMessage (int ticks)
{
    if (const auto* entry = selectedModeEntry())
    {
        const juce::String name (entry->name);
        showInfoMessage (withHelp ("Mode: " + name, "mode." + name), ticks);
    }
}

void BlendComponent::stepModeSelection (int direction)
{
    const int count = modeCombo.getNumItems();
    int index = modeCombo.getSelectedItemIndex();
    for (int tries = 0; tries < count; ++tries)
    {
        index = (count + (index + direction) % count) % count;
        if (registryIndexForMenuId (modeCombo.getItemId (index)) >= 0)
        {
            modeCombo.setSelectedItemIndex (index, juce::sendNotificationSync);
            return;
        }
    }
}
