// Where the section panels and the top bar's controls sit on the desktop and tablet canvas, what the
// desktop and phone layouts share, and the painting of the background, the panels and the logo.
// The desktop column is the design canvas's (view/DesignCoordinates.h), centred in a wider view;
// a lower view keeps every panel's size and moves the rows below the top bar up.

#include "view/BlendComponent.h"

#include "widgets/LayoutClass.h"
#include "widgets/SharedInterface.h"
#include "view/DesignRect.h"

namespace
{
    namespace D = DesignCoordinates;

    constexpr int phoneGearGrowthInCream = 6;

    bool isMetallic (const KV::ColourScheme& scheme) { return scheme.style == KV::Skin::Metallic; }
}

void BlendComponent::resized()
{
    if (KV::layoutClass() != KV::kPhoneLayout)
        layoutDesktop();
    else if (getWidth() > getHeight())
        layoutPhoneLandscape();
    else
        layoutPhone();
}

// The phone layouts change these settings; this puts the desktop's back.
void BlendComponent::prepareDesktopWidgets()
{
    spiceLabel.setVisible (true);
    smoothingLabel.setText (D::smoothingCaption, juce::dontSendNotification);
    for (auto* caption : { &barsLabel, &divLabel, &depthLabel, &smoothingLabel })
        caption->setBorderSize ({ 1, 5, 1, 5 });
    infoBar.setMinimumHorizontalScale (0.0f);
}

void BlendComponent::layoutDesktop()
{
    prepareDesktopWidgets();

    // Every row height and gap is capped by the height still free; the panels keep their sizes.
    FreeSpace height { std::max (getHeight() - 2 * D::margin, 0) };
    const int x0 = D::margin + std::max (0, (std::max (getWidth() - 2 * D::margin, 0) - D::contentWidth) / 2);
    const int y0 = D::margin;
    const int dx = x0 - (int) D::contentX;

    topBarArea = toRect (D::topBar.box, { dx, 0 });
    layoutTopBarDesktop (x0, y0);
    const int y1 = y0 + height.take (D::topBarHeight) + height.take (D::rowGap);

    const juce::Point<int> modeRow { dx, y1 - (int) D::modeRowY };
    modeControlsArea = toRect (D::modeControls.box, modeRow);
    levelsArea = toRect (D::levels.box, modeRow);
    const bool printed = KV::SkeuomorphicSkin::faceplatePrintsDetail (activeScheme());
    inputMeter.setBounds (toRect (printed ? D::inMeter.steel : D::inMeter.cream, modeRow));
    outputMeter.setBounds (toRect (printed ? D::outMeter.steel : D::outMeter.cream, modeRow));
    inLabel.setBounds (toRect (D::inMeter.caption, modeRow));
    outLabel.setBounds (toRect (D::outMeter.caption, modeRow));
    const int y2 = y1 + height.take (D::dialRowHeight) + height.take (D::rowGap);

    const juce::Point<int> toneRow { dx, y2 - (int) D::toneRowY };
    toneArea = toRect (D::tone.box, toneRow);
    envelopeArea = toRect (D::envelope.box, toneRow);
    dryWetArea = toRect (D::dryWet.box, toneRow);
    layoutDialsDesktop (modeRow, toneRow);
    const int y3 = y2 + height.take (D::dialRowHeight) + height.take (D::rowGap);

    modulatorArea = toRect (D::modulator.box, { dx, y3 - (int) D::modulatorRowY });
    layoutModulatorSectionDesktop (x0, y3);
    const int modulatorRow = height.take (D::modulatorHeight);
    placeSettingsView();

    infoArea = { x0, y3 + modulatorRow + height.take (D::rowGap), D::contentWidth, D::infoHeight };
    positionOverlays();
}

// The mode arrows and menu from the left; the gear, Random, Spice and its caption from the right;
// the preset bar centred in what is left between the next-mode arrow and the Spice caption.
void BlendComponent::layoutTopBarDesktop (int x0, int y0)
{
    const int y = y0 + D::topRowOffset, h = D::topRowHeight;
    const int menuWidth = std::min (modeComboWidth(), D::topRowRoom);
    modePrevButton.setBounds (x0 + D::modeArrowX, y, D::arrowWidth, h);
    modeCombo.setBounds (x0 + D::modeMenuX, y, menuWidth, h);

    FreeSpace free { D::topRowRoom - menuWidth };
    int c = x0 + D::modeMenuX + menuWidth;
    c += free.take (D::menuGap);
    const int arrow = free.take (D::arrowWidth);
    modeNextButton.setBounds (c, y, arrow, h);
    c += arrow;

    const int gear = free.take (D::gearWidth);
    gearButton.setBounds (x0 + D::topRowRight - gear, y, gear, h);
    free.take (D::gearGap);
    // Each of the next three ends where the free room ends, before it takes its width.
    const int randomRight = c + free.left;
    const int random = free.take (D::randomWidth);
    randomButton.setBounds (randomRight - random, y, random, h);
    free.take (D::randomGap);
    const int spiceRight = c + free.left;
    const int spice = free.take (D::spiceSize);
    spiceDial.setBounds (spiceRight - spice - (D::spiceSize - spice) / 2, y0 + D::spiceOffset, D::spiceSize, D::spiceSize);
    free.take (D::spiceGap);
    const int captionRight = c + free.left;
    const int caption = free.take (D::spiceCaptionWidth);
    spiceLabel.setBounds (captionRight - caption, y, caption, h);

    // The steel keys are larger than their slots; the cream gear key is wider.
    const auto& scheme = activeScheme();
    if (isMetallic (scheme))
    {
        for (auto* key : { &modePrevButton, &modeNextButton })
            key->setBounds (key->getBounds().withSizeKeepingCentre (26, 29));
        randomButton.setBounds (randomButton.getBounds().withSizeKeepingCentre (randomButton.getWidth() + 4, 29));
        gearButton.setBounds (gearButton.getBounds().withSizeKeepingCentre (gearButton.getWidth() + 6, 29));
    }
    else if (scheme.style == KV::Skin::Hardware)
    {
        gearButton.setBounds (gearButton.getBounds().withSizeKeepingCentre (30, gearButton.getHeight()));
    }

    const int growth = isMetallic (scheme) ? 1 : 0;
    presetBar->setImageButtonGrowth (growth, 3 * growth, 24);
    const int width = std::min (free.left, D::presetBarWidth) + 6 * growth - 16;
    presetBar->setBounds (c + (free.left - width) / 2, y - 2 * growth, width, h + 5 * growth);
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

int BlendComponent::phoneGearWidth (int width) const
{
    return width + (activeScheme().style == KV::Skin::Hardware ? phoneGearGrowthInCream : 0);
}

juce::Font BlendComponent::panelTitleFont()
{
    return juce::Font (14.0f);
}

// The mode menu is as wide as the longest mode name needs, within limits.
int BlendComponent::modeComboWidth()
{
    static const int width = []
    {
        int w = 0;
        for (const auto& entry : kBlendModeRegistry)
            w = std::max (w, KV::textWidth (KV::uiFont (14.0f), entry.name));
        return w < 80 ? 120 : w < 160 ? w + 40 : 200;
    }();
    return width;
}

//==============================================================================
void BlendComponent::paint (juce::Graphics& g)
{
    const auto& scheme = activeScheme();
    // A faceplate is the whole background, its panels and titles printed on it.
    const bool faceplate = KV::SkeuomorphicSkin::drawsFaceplate (scheme);
    if (faceplate)
        sharedSkin->drawFaceplate (g, getLocalBounds().toFloat(), scheme);
    else
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (scheme.style == KV::Skin::Hardware && ! logoArea.isEmpty())
        sharedSkin->drawLogo (g, logoArea.toFloat(), scheme.heading.withAlpha (0.75f));
    if (faceplate)
        return;

    paintPanel (g, topBarArea, D::topBar);
    // With the settings page open only the top bar and the info bar keep their panels.
    if (! settingsOpen)
        for (const auto& [area, design] : { std::pair (modeControlsArea, &D::modeControls), std::pair (levelsArea, &D::levels),
                                            std::pair (toneArea, &D::tone), std::pair (envelopeArea, &D::envelope),
                                            std::pair (dryWetArea, &D::dryWet), std::pair (modulatorArea, &D::modulator) })
            paintPanel (g, area, *design);
    paintPanel (g, infoArea, D::info);
}

// A rounded box and the title of its design panel, where the current layout put the panel.
void BlendComponent::paintPanel (juce::Graphics& g, juce::Rectangle<int> area, const DesignCoordinates::Panel& design) const
{
    if (area.getWidth() < 1 || area.getHeight() < 1 || ! g.clipRegionIntersects (area))
        return;

    const auto& scheme = activeScheme();
    const auto box = area.toFloat();
    g.setColour (scheme.panel);
    g.fillRoundedRectangle (box, D::panelCornerRadius);
    g.setColour (scheme.outline);
    g.drawRoundedRectangle ({ box.getX() + 0.5f, box.getY() + 0.5f, std::max (box.getWidth() - 1.0f, 0.0f),
                              std::max (box.getHeight() - 1.0f, 0.0f) },
                            D::panelCornerRadius, 1.0f);

    if (design.title == nullptr)
        return;
    const auto title = D::titleBox ({ box.getX(), box.getY(), box.getWidth(), box.getHeight() }, design.titleBesideSwitch);
    g.setColour (scheme.heading);
    g.setFont (panelTitleFont());
    g.drawText (design.title, juce::Rectangle<float> (title.x, title.y, title.w, title.h), juce::Justification::centredLeft, true);
}
