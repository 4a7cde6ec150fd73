// Where the section panels and the shell's controls sit on the design canvas, and the panel
// painting. The desktop and tablet classes share one 720 x 572 canvas; the phone canvases are
// narrower or lower, so the phone layout stacks the sections.

#include "view/BlendComponent.h"

#include "editor/LayoutClass.h"
#include "editor/SharedInterface.h"
#include "view/DesignRect.h"

namespace
{
    const juce::Rectangle<int> desktopGear { 661, 26, 24, 24 };
    constexpr int phoneMargin = 8, phoneTopBarHeight = 48, phoneInfoHeight = 30, phoneGap = 8;
}

void BlendComponent::resized()
{
    if (KV::layoutClass() == KV::kPhoneLayout)
        layoutPhone();
    else
        layoutDesktop();
    placeInfoBar();
    positionOverlays();
}

void BlendComponent::layoutDesktop()
{
    namespace D = DesignCoordinates;
    topBarArea = toRect (D::topBar.box);
    modeControlsArea = toRect (D::modeControls.box);
    levelsArea = toRect (D::levels.box);
    toneArea = toRect (D::tone.box);
    envelopeArea = toRect (D::envelope.box);
    dryWetArea = toRect (D::dryWet.box);
    modulatorArea = toRect (D::modulator.box);
    infoArea = toRect (D::info.box);

    gearButton.setBounds (desktopGear);
    layoutModeMenu (topBarArea);
    // The steel faceplate's meter wells are a little wider.
    const bool printed = KV::SkeuomorphicSkin::faceplatePrintsDetail (activeScheme());
    inputMeter.setBounds (toRect (printed ? D::inMeter.steel : D::inMeter.cream));
    outputMeter.setBounds (toRect (printed ? D::outMeter.steel : D::outMeter.cream));
    inLabel.setBounds (toRect (D::inMeter.caption));
    outLabel.setBounds (toRect (D::outMeter.caption));
    layoutDialsDesktop();
    placePresetBarDesktop();
    placeSettingsView();
    placeSpiceAndRandomDesktop();
    layoutModulatorSectionDesktop (modulatorArea.getX(), modulatorArea.getY());
}

// The sections in a column of equal rows (two per row when the canvas is landscape) between the
// top bar and the info bar.
void BlendComponent::layoutPhone()
{
    auto area = getLocalBounds().reduced (phoneMargin);
    topBarArea = area.removeFromTop (phoneTopBarHeight);
    infoArea = area.removeFromBottom (phoneInfoHeight);
    area.removeFromTop (phoneGap);
    area.removeFromBottom (phoneGap);

    juce::Rectangle<int>* sections[] = { &levelsArea, &modeControlsArea, &toneArea, &envelopeArea, &dryWetArea, &modulatorArea };
    const int columns = getWidth() > getHeight() ? 2 : 1;
    const int rows = (int) std::size (sections) / columns;
    const int rowHeight = (area.getHeight() - phoneGap * (rows - 1)) / rows;
    const int columnWidth = (area.getWidth() - phoneGap * (columns - 1)) / columns;
    for (int i = 0; i < (int) std::size (sections); ++i)
        *sections[i] = { area.getX() + (i % columns) * (columnWidth + phoneGap), area.getY() + (i / columns) * (rowHeight + phoneGap),
                         columnWidth, rowHeight };

    gearButton.setBounds (topBarArea.withSizeKeepingCentre (24, 24).withRightX (topBarArea.getRight() - 8));
    const auto meterColumn = levelsArea.reduced (10, 6);
    const int meterHeight = std::max (meterColumn.getHeight() - 18, 0);
    inputMeter.setBounds (meterColumn.getX() + 10, meterColumn.getY(), 18, meterHeight);
    outputMeter.setBounds (meterColumn.getX() + 52, meterColumn.getY(), 18, meterHeight);
    inLabel.setBounds (inputMeter.getX() - 10, inputMeter.getBottom(), 38, 16);
    outLabel.setBounds (outputMeter.getX() - 10, outputMeter.getBottom(), 38, 16);
    layoutDialsPhone();
    placePresetBarPhone();
    placeSettingsView();
    placeSpiceAndRandomPhone();
    layoutModulatorSectionPhone();
}

void BlendComponent::placeInfoBar()
{
    juce::Rectangle<int> line { infoArea.getX() + 12, infoArea.getY() + 5, std::max (infoArea.getWidth() - 24, 0),
                                std::max (infoArea.getHeight() - 10, 0) };
    // The steel faceplate's printed display window sits a little further left and up.
    if (KV::SkeuomorphicSkin::faceplatePrintsDetail (activeScheme()))
        line = { line.getX() - 6, line.getY() - 2, line.getWidth() + 6, line.getHeight() };
    infoBar.setBounds (line);
}

//==============================================================================
void BlendComponent::paint (juce::Graphics& g)
{
    const auto& scheme = activeScheme();
    // A faceplate is the whole background, its panels printed on it.
    if (KV::SkeuomorphicSkin::drawsFaceplate (scheme))
    {
        sharedSkin->drawFaceplate (g, getLocalBounds().toFloat(), scheme);
        return;
    }

    g.fillAll (scheme.background);

    // With the settings page open only the top bar and the info bar keep their panels.
    paintPanel (g, topBarArea);
    paintPanel (g, infoArea);
    if (settingsOpen)
        return;
    for (auto area : { modeControlsArea, levelsArea, toneArea, envelopeArea, dryWetArea, modulatorArea })
        paintPanel (g, area);
}

void BlendComponent::paintPanel (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;
    const auto& scheme = activeScheme();
    const auto box = area.toFloat();
    g.setColour (scheme.panel);
    g.fillRoundedRectangle (box, DesignCoordinates::panelCornerRadius);
    g.setColour (scheme.outline);
    g.drawRoundedRectangle (box.reduced (0.5f), DesignCoordinates::panelCornerRadius, 1.0f);
}
