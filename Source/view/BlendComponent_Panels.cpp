// The preset bar and the settings page: the panels the view owns, the callbacks through which they
// reach the view and the processor, and where they sit in the layouts.

#include "view/BlendComponent.h"

#include "editor/LayoutClass.h"
#include "processor/ParameterLayout.h"

namespace
{
    constexpr int kLineTicks = 60;
    constexpr double kLowestTempo = 20.0, kHighestTempo = 300.0;

    bool isSkinned (const KV::ColourScheme& scheme) { return scheme.style != KV::Skin::Flat; }
}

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
        if (onThemeChanged)
            onThemeChanged (index);
    };
    settingsView->setComboChrome (&noArrowComboLookAndFeel, [this] (juce::ComboBox& combo)
    {
        openDropdownPanel (combo, entriesFromCombo (combo), false);
    });
    settingsView->onInfo = [this] (const juce::String& text) { showInfoMessage (text, kLineTicks); };
    settingsView->onTempoChanged = [this] (double bpm)
    {
        processor.standaloneBpm.exchange (juce::jlimit (kLowestTempo, kHighestTempo, bpm));
    };
    settingsView->onInputChanged = [this] (int choice) { processor.inputChannels.store (choice, std::memory_order_relaxed); };
    settingsView->onSmoothShapeChanged = [this] (int shape) { changeSmoothShape (shape); };

    if (auto* shapeParameter = apvts.getParameter (ParamIDs::smoothShape))
    {
        smoothShapeAttachment = std::make_unique<juce::ParameterAttachment> (
            *shapeParameter, [this] (float value) { settingsView->setSmoothShapeChoice (juce::roundToInt (value)); }, nullptr);
        smoothShapeAttachment->sendInitialUpdate();
    }
    addChildComponent (*settingsView);
}

void BlendComponent::changeSmoothShape (int shape)
{
    auto* shapeParameter = apvts.getParameter (ParamIDs::smoothShape);
    if (smoothShapeAttachment == nullptr || shapeParameter == nullptr)
        return;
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
juce::Rectangle<int> BlendComponent::sectionPanelsBounds() const
{
    juce::Rectangle<int> bounds;
    for (const auto& area : { modeControlsArea, levelsArea, toneArea, envelopeArea, dryWetArea, modulatorArea })
        if (! area.isEmpty())
            bounds = bounds.isEmpty() ? area : bounds.getUnion (area);
    return bounds;
}

// The mode menu is as wide as the longest mode name needs, within limits.
int BlendComponent::modeComboWidth()
{
    static const int width = []
    {
        float widest = 0.0f;
        for (const auto& entry : kBlendModeRegistry)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (KV::uiFont (14.0f), entry.name, 0.0f, 0.0f);
            widest = juce::jmax (widest, glyphs.getBoundingBox (0, -1, true).getWidth());
        }
        const int w = (int) std::ceil (widest);
        return w < 80 ? 120 : w < 160 ? w + 40 : 200;
    }();
    return width;
}

// Centred in the top bar's room between the next-mode arrow and the Spice caption.
void BlendComponent::placePresetBarDesktop()
{
    const int x0 = topBarArea.getX(), y0 = topBarArea.getY();
    const int growth = activeScheme().style == KV::Skin::Metallic ? 1 : 0;
    presetBar->setImageButtonGrowth (growth, 3 * growth, 24);

    const int comboWidth = juce::jmin (modeComboWidth(), 624);
    int free = 624 - comboWidth;
    int c = x0 + 38 + comboWidth;
    const auto take = [&free] (int wanted)
    {
        const int taken = juce::jmin (free, wanted);
        free -= taken;
        return taken;
    };
    c += take (2);  // gap after the mode menu
    c += take (24); // next-mode arrow
    for (const int rightOfTheBar : { 24, 6, 62, 4, 36, 4, 38 }) // gear, gap, Random, gap, Spice, gap, caption
        take (rightOfTheBar);

    const int width = juce::jmin (free, 252) + 6 * growth - 16;
    presetBar->setBounds (c + (free - width) / 2, y0 + 12 - 2 * growth, width, 24 + 5 * growth);
}

// Left of the gear in the phone's top bar; the combo grows into what the row leaves it.
void BlendComponent::placePresetBarPhone()
{
    presetBar->setImageButtonGrowth (0, 0, 0);
    const auto row = topBarArea.reduced (8, 0).withTrimmedRight (juce::jmax (topBarArea.getRight() - gearButton.getX(), 0));
    const int room = juce::jmax (row.getWidth() - juce::jmin (row.getWidth(), 6), 0);
    const bool landscape = getWidth() > getHeight();
    presetBar->maxComboWidth = landscape ? 132 : juce::jmax (60, room - 104);
    const int width = landscape ? juce::jmax (juce::jmin (room, 252) - 16, 0) : juce::jmin (presetBar->maxComboWidth + 104, room);
    presetBar->setBounds (row.getX() + (landscape ? (room - width) / 2 : 0), row.getCentreY() - 12, width, 24);
}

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
    settingsView->setBounds (panels.withHeight (height));
    settingsView->setPanelHeights (height, 0, 0);
}
