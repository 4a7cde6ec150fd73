// Where the modulator section sits in its desktop panel: header, step editor and footer at fixed
// offsets from the panel (the skinned styles nudge a few controls to fit the printed art), and the
// timing controls, where Rate takes the place of Bars and Div while the modulator runs free.

#include "view/BlendComponent.h"

#include "widgets/SharedInterface.h"
#include "view/DesignRect.h"

namespace
{
    namespace D = DesignCoordinates;

    constexpr int kHeaderHeight = 22, kFooterHeight = 22;

    bool isMetallic (const KV::ColourScheme& scheme) { return scheme.style == KV::Skin::Metallic; }

    // A caption as wide as its text in its own look-and-feel's label font, rounded up.
    int captionWidth (juce::Label& caption)
    {
        return KV::textWidth (caption.getLookAndFeel().getLabelFont (caption), caption.getText());
    }
}

int BlendComponent::modPanelTitleWidth()
{
    static const int width = KV::textWidth (panelTitleFont(), D::modulator.title);
    return width;
}

//==============================================================================
void BlendComponent::layoutModulatorSectionDesktop (int x0, int y3)
{
    const auto& scheme = activeScheme();
    const bool faceplate = KV::SkeuomorphicSkin::drawsFaceplate (scheme);
    const bool metallic = isMetallic (scheme);

    // Header: master switch, target arrows and menu, On, the step tools and Random.
    const int hy = y3 + 8, bx = x0 + 10;
    const int title = modPanelTitleWidth();
    const int off = faceplate ? 130 : title + 54;
    const int tw = faceplate ? 112 : title < 105 ? juce::jmin (200 - title, 112) : 96;
    const auto header = [hy] (int x, int w) { return juce::Rectangle<int> (x, hy, w, kHeaderHeight); };

    // The steel keys are taller than their slots; the tall ones sit a little higher.
    const auto tallKey = [metallic, y3] (juce::Rectangle<int> r)
    { return metallic ? juce::Rectangle<int> (r.getX() - 1, y3 + 2, r.getWidth() + 2, 29) : r; };
    const auto key = [metallic, y3] (juce::Rectangle<int> r)
    { return metallic ? juce::Rectangle<int> (r.getX() - 1, y3 + 4, r.getWidth() + 2, 26) : r; };

    modsEnabledButton.setBounds (metallic ? juce::Rectangle<int> (x0 + 6, y3 + 1, 43, 29) : header (bx, 38));
    modPrevButton.setBounds (tallKey (header (bx + off, 24)));
    modSelectCombo.setBounds (header (bx + off + 26, tw).translated (0, metallic ? -2 : 0));
    modNextButton.setBounds (tallKey (header (bx + off + tw + 28, 24)));
    modOnButton.setBounds (tallKey (header (bx + off + tw + 54, 38)));
    shiftLeftButton.setBounds (tallKey (header (bx + off + tw + 100, 24)));
    shiftRightButton.setBounds (tallKey (header (bx + off + tw + 126, 24)));
    flipButton.setBounds (key (header (bx + off + tw + 158, 56)));
    clearButton.setBounds (key (header (bx + off + tw + 216, 56)));
    shapeButton.setBounds (key (header (bx + off + tw + 274, 56)));
    modRandomButton.setBounds (key (header (x0 + 602, 62)));

    // The step editor; on the steel faceplate its numbers are printed, so it needs their places.
    const juce::Point<int> panel { x0 - (int) D::contentX, y3 - (int) D::modulatorRowY };
    stepSequencer.setBounds (toRect (D::stepEditor, panel));
    const bool printed = KV::SkeuomorphicSkin::faceplatePrintsDetail (scheme);
    stepSequencer.labelX0 = printed ? D::stepLabelX0 - (float) stepSequencer.getX() : 0.0f;
    stepSequencer.labelPitch = printed ? D::stepLabelPitch : 0.0f;
    stepSequencer.labelY = printed ? D::stepLabelY - (float) stepSequencer.getY() : 0.0f;
    stepSequencer.repaint();

    // Footer: timing on the left, Depth and Smoothing on the right.
    const int fy = y3 + 166;
    syncButton.setBounds (bx, fy, 52, kFooterHeight);
    barsLabel.setBounds (x0 + 66, fy, 40, kFooterHeight);
    barsCombo.setBounds (x0 + 106, fy, 50, kFooterHeight);
    divLabel.setBounds (x0 + 160, fy, 40, kFooterHeight);
    divCombo.setBounds (x0 + 200, fy, 50, kFooterHeight);
    for (auto* caption : { &barsLabel, &divLabel })
        caption->setJustificationType (juce::Justification::centredLeft);
    layoutModTimingControls (true);

    // Depth and Smoothing: each caption ends 2 short of its dial, as wide as its text and border.
    smoothingDial.setBounds (x0 + 634, y3 + 162, 30, 30);
    depthDial.setBounds (x0 + 518, y3 + 162, 30, 30);
    for (auto [caption, dial] : { std::pair (&depthLabel, &depthDial), std::pair (&smoothingLabel, &smoothingDial) })
    {
        const int width = captionWidth (*caption) + caption->getBorderSize().getLeftAndRight();
        caption->setBounds (dial->getX() - 2 - width, fy, width, kFooterHeight);
        caption->setJustificationType (juce::Justification::centredRight);
    }

    if (faceplate)
        layoutSkinnedModFooter (y3 + D::footerTop, D::footerHeight, x0 + D::footerRight);
    else
        logoArea = {};
}

//==============================================================================
// Over a faceplate the footer is built from the right edge leftwards, each caption as wide as its
// text, so the printed art keeps its room; the logo takes what is left beside the step editor.
void BlendComponent::layoutSkinnedModFooter (int top, int height, int right)
{
    for (auto* caption : { &smoothingLabel, &depthLabel, &divLabel, &barsLabel })
    {
        caption->setBorderSize ({});
        caption->setJustificationType (juce::Justification::centredLeft);
    }
    const bool metal = isMetallic (activeScheme());
    const auto footer = D::skinnedFooter (metal, (float) top, (float) height, (float) right, (float) captionWidth (smoothingLabel),
                                          (float) captionWidth (depthLabel), (float) captionWidth (divLabel),
                                          (float) captionWidth (barsLabel));
    smoothingDial.setBounds (toRect (footer.smoothingDial));
    smoothingLabel.setBounds (toRect (footer.smoothingCaption));
    depthDial.setBounds (toRect (footer.depthDial));
    depthLabel.setBounds (toRect (footer.depthCaption));
    divCombo.setBounds (toRect (footer.divMenu));
    divLabel.setBounds (toRect (footer.divCaption));
    barsCombo.setBounds (toRect (footer.barsMenu));
    barsLabel.setBounds (toRect (footer.barsCaption));
    syncButton.setBounds (toRect (footer.syncButton));

    if (metal)
    {
        logoArea = {};
    }
    else
    {
        const int logoX = stepSequencer.getX() + juce::roundToInt (stepSequencer.getBoxBounds (0).getX());
        logoArea = { logoX, top + height / 2 - 13, std::max (0, syncButton.getX() - 7 - logoX), 21 };
    }
    layoutModTimingControls (true);
}

// The Rate caption and stepper take the place of Bars and Div while the modulator runs free.
void BlendComponent::layoutModTimingControls (bool withCaption)
{
    const bool barsPlaced = barsLabel.getWidth() > 0 && barsLabel.getHeight() > 0;
    const bool divPlaced = divCombo.getWidth() > 0 && divCombo.getHeight() > 0;
    juce::Rectangle<int> area = barsLabel.getBounds();
    if (barsPlaced && divPlaced)
    {
        const int top = juce::jmin (barsLabel.getY(), divCombo.getY());
        area = { juce::jmin (barsLabel.getX(), divCombo.getX()), top, 0,
                 juce::jmax (barsLabel.getBottom(), divCombo.getBottom()) - top };
    }
    else if (divPlaced)
    {
        area = divCombo.getBounds();
    }

    const auto& scheme = activeScheme();
    rateLabel.setBounds (area.getX(), area.getY(), withCaption ? 40 : 0, area.getHeight());
    rateLabel.setJustificationType (juce::Justification::centredLeft);
    rateLabel.setBorderSize (KV::SkeuomorphicSkin::drawsFaceplate (scheme) ? juce::BorderSize<int>() : juce::BorderSize<int> (1, 5, 1, 5));

    const int x = withCaption ? area.getX() + 40 : area.getX();
    constexpr int stepperWidth = 112, steelStepperHeight = 26;
    if (isMetallic (scheme))
    {
        rateStepper.fixedButtonSize = steelStepperHeight;
        rateStepper.fixedValueHeight = area.getHeight();
        rateStepper.setBounds (x, area.getY() + (area.getHeight() - steelStepperHeight) / 2, stepperWidth, steelStepperHeight);
    }
    else
    {
        rateStepper.fixedButtonSize = 0;
        rateStepper.fixedValueHeight = 0;
        rateStepper.setBounds (x, area.getY(), stepperWidth, area.getHeight());
    }
    rateStepper.resized();
    rateStepper.repaint();
    updateModTimingControls();
}
