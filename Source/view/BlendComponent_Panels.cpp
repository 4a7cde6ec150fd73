// The preset bar and the settings page: the panels the view owns, the callbacks through which they
// reach the view and the processor, and where the settings page sits in the layouts.

#include "view/BlendComponent.h"

#include "widgets/LayoutClass.h"
#include "processor/ParameterLayout.h"

namespace
{
    constexpr int kLineTicks = 60;
    // The settings page gets these limits for its tempo row, and onTempoChanged clamps to the same
    // pair, so the two cannot drift apart.
    constexpr double kLowestTempo = 20.0, kHighestTempo = 300.0;

    bool isSkinned (const KV::ColourScheme& scheme) { return scheme.style != KV::Skin::Flat; }
}

// Must run before the first layout: positionOverlays and the phone top bars use presetBar without
// a null check, while placeSettingsView returns early when its page does not exist yet.
void BlendComponent::makePresetBar()
{
    presetBar = std::make_unique<PresetBarComponent> (processor, roundedComboLookAndFeel, arrowButtonLookAndFeel);
    presetBar->onInfoMessage = [this] (const juce::String& text, int ticks) { showInfoMessage (text, ticks); };
    presetBar->onNotice = [this] (const juce::String& text) { setStickyWarning (text); };
    presetBar->makeDialog = [this] (const juce::String& title, const juce::String& message)
    {
        return showInlineDialog (title, message);
    };
    addAndMakeVisible (*presetBar);
}

void BlendComponent::makeSettingsView()
{
    settingsView = std::make_unique<SettingsViewComponent>();
    settingsView->onThemeChanged = [this] (int index)
    {
        // Inside the lambda this name means the view's own callback, which may be unset; calling
        // an empty std::function would throw.
        if (onThemeChanged)
            onThemeChanged (index);
    };
    // The entries are read from the combo each time its list opens, so they match its current
    // items. The choice returns through setSelectedId with a synchronous notification, as if made
    // in the combo itself.
    settingsView->setComboChrome (&noArrowComboLookAndFeel, [this] (juce::ComboBox& combo)
    {
        openDropdownPanel (combo, entriesFromCombo (combo), false);
    });
    settingsView->onInfo = [this] (const juce::String& text) { showInfoMessage (text, kLineTicks); };
    settingsView->onTempoChanged = [this] (double bpm)
    {
        // A tempo of 500 is stored as 300, and one of 5 as 20.
        processor.standaloneBpm.exchange (juce::jlimit (kLowestTempo, kHighestTempo, bpm));
    };
    settingsView->onInputChanged = [this] (int choice) { processor.inputChannels.store (choice, std::memory_order_relaxed); };
    settingsView->onSmoothShapeChanged = [this] (int shape) { changeSmoothShape (shape); };

    // The attachment's callback uses settingsView, so the page is made first. Without the
    // parameter the attachment stays null and changeSmoothShape does nothing.
    if (auto* shapeParameter = apvts.getParameter (ParamIDs::smoothShape))
    {
        smoothShapeAttachment = std::make_unique<juce::ParameterAttachment> (
            *shapeParameter, [this] (float value) { settingsView->setSmoothShapeChoice (juce::roundToInt (value)); }, nullptr);
        // The attachment otherwise calls back only on a change, so this shows the parameter's
        // present value.
        smoothShapeAttachment->sendInitialUpdate();
    }
    addChildComponent (*settingsView);
}

void BlendComponent::changeSmoothShape (int shape)
{
    auto* shapeParameter = apvts.getParameter (ParamIDs::smoothShape);
    if (smoothShapeAttachment == nullptr || shapeParameter == nullptr)
        return;
    // Sends the host one complete gesture. The text is read afterwards, so it names the new shape;
    // it also forms the help key, so renaming a choice changes the key looked up.
    smoothShapeAttachment->setValueAsCompleteGesture ((float) shape);
    const auto shown = shapeParameter->getCurrentValueAsText();
    showInfoMessage (withHelp ("Smoothing: " + shown, "action.smooth" + shown), kLineTicks);
}

// The tempo and input rows serve the standalone's simulated tablets and phones only.
void BlendComponent::applyLayoutClassToSettingsView()
{
    if (settingsView == nullptr)
        return;
    const bool rows = KV::layoutClass() != KV::kDesktopLayout
                   && processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    settingsView->refreshLayoutRows();
    settingsView->setTempoRow (rows, processor.standaloneBpm.load(), kLowestTempo, kHighestTempo);
    settingsView->setInputRow (rows, processor.inputChannels.load());
}

//==============================================================================
// Over the section panels: a box as high as the desktop's mode row, or as the rows need.
void BlendComponent::placeSettingsView()
{
    if (settingsView == nullptr)
        return;
    const auto panels = sectionPanelsBounds();
    const bool skinned = isSkinned (activeScheme());
    const int inset = skinned ? 4 : 0;
    if (KV::layoutClass() == KV::kDesktopLayout)
    {
        settingsView->setBounds (panels.withTop (panels.getY() - inset));
        // Reads the panel areas, so the layout must set them first. The 42 moves from the third
        // height to the first, so the three still add up to the span from mode row to modulator
        // bottom, plus the inset.
        settingsView->setPanelHeights (modeControlsArea.getHeight() + inset + 42, toneArea.getY() - modeControlsArea.getBottom(),
                                       modulatorArea.getBottom() - toneArea.getY() - 42);
        return;
    }
    if (skinned)
    {
        settingsView->setBounds (panels.withTop (panels.getY() - inset));
        settingsView->setPanelHeights (panels.getHeight() + inset, 0, 0);
        return;
    }
    const int height = settingsView->settingsBoxContentHeight();
    // Keeps the panels' top edge and takes the content's height, whatever height the panels have.
    settingsView->setBounds (panels.withHeight (height));
    settingsView->setPanelHeights (height, 0, 0);
}
