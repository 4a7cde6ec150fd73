// Where the modulator section sits in its panel, and Spice and Random in the top bar: the desktop
// places them at fixed offsets from the panels on the design canvas (the skinned styles nudge a few
// to fit the printed art); the phone stacks header, tools, step editor and footer in the panel.

#include "view/BlendComponent.h"

#include "editor/SharedInterface.h"
#include "view/DesignRect.h"

namespace
{
    constexpr int kHeaderHeight = 22, kFooterHeight = 22;
    const juce::BorderSize<int> kDesktopCaptionBorder { 1, 5, 1, 5 };

    int textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, 0.0f, 0.0f);
        return (int) std::ceil (line.getBoundingBox (0, -1, true).getWidth());
    }

    int captionWidth (juce::Label& caption)
    {
        return textWidth (caption.getLookAndFeel().getLabelFont (caption), caption.getText());
    }

    // The phone footer spaces its captions by their text in the interface font.
    int phoneCaptionWidth (const juce::Label& caption)
    {
        return textWidth (KV::uiFont (14.0f), caption.getText()) + 4;
    }

    bool isMetallic (const KV::ColourScheme& scheme) { return scheme.style == KV::Skin::Metallic; }
}

int BlendComponent::modPanelTitleWidth()
{
    static const int width = textWidth (juce::Font (14.0f), "MODULATOR");
    return width;
}

//==============================================================================
void BlendComponent::placeSpiceAndRandomDesktop()
{
    namespace D = DesignCoordinates;
    const int dx = topBarArea.getX() - (int) D::topBar.box.x;
    const int dy = topBarArea.getY() - (int) D::topBar.box.y;
    spiceLabel.setVisible (true);
    spiceDial.setBounds (toRect (D::spiceDial.bounds).translated (dx, dy));
    spiceLabel.setBounds (toRect (D::spiceDial.caption).translated (dx, dy));

    // Right of the Spice dial, left of the gear.
    const juce::Rectangle<int> random { topBarArea.getX() + 570, topBarArea.getY() + 12, 62, 24 };
    randomButton.setBounds (isMetallic (activeScheme()) ? random.withSizeKeepingCentre (random.getWidth() + 4, 29) : random);
}

void BlendComponent::layoutModulatorSectionDesktop (int x0, int y3)
{
    const auto& scheme = activeScheme();
    const bool faceplate = KV::SkeuomorphicSkin::drawsFaceplate (scheme);
    const bool metallic = isMetallic (scheme);

    smoothingLabel.setText ("Smoothing", juce::dontSendNotification);
    for (auto* caption : { &barsLabel, &divLabel, &depthLabel, &smoothingLabel })
        caption->setBorderSize (kDesktopCaptionBorder);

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
    const int sy = y3 + 46;
    stepSequencer.setBounds (bx, sy, 654, 106);
    const bool printed = KV::SkeuomorphicSkin::faceplatePrintsDetail (scheme);
    stepSequencer.labelX0 = printed ? DesignCoordinates::stepLabelX0 - (float) bx : 0.0f;
    stepSequencer.labelPitch = printed ? DesignCoordinates::stepLabelPitch : 0.0f;
    stepSequencer.labelY = printed ? DesignCoordinates::stepLabelY - (float) sy : 0.0f;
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

    smoothingDial.setBounds (x0 + 634, y3 + 162, 30, 30);
    smoothingLabel.setBounds (x0 + 562, fy, 70, kFooterHeight);
    depthDial.setBounds (x0 + 518, y3 + 162, 30, 30);
    depthLabel.setBounds (x0 + 468, fy, 48, kFooterHeight);
    for (auto* caption : { &depthLabel, &smoothingLabel })
        caption->setJustificationType (juce::Justification::centredRight);

    if (faceplate)
        layoutSkinnedModFooter (y3 + 162, 30, x0 + 664);
    else
        logoArea = {};
}

//==============================================================================
// Over a faceplate the footer is built from the right edge leftwards, each caption as wide as its
// text, so the printed art keeps its room; the logo takes what is left beside the step editor.
void BlendComponent::layoutSkinnedModFooter (int top, int height, int right)
{
    const bool metal = isMetallic (activeScheme());
    const int dialSize = metal ? 30 : 36;
    const int syncWidth = metal ? 58 : 52;
    const int centre = top + height / 2 - (metal ? 3 : 0);

    int edge = right;
    const auto place = [&edge, centre] (juce::Component& control, int width, int h, juce::Label* caption)
    {
        control.setBounds (edge - width, centre - h / 2, width, h);
        edge -= width;
        if (caption != nullptr)
        {
            edge -= 3;
            caption->setBorderSize ({});
            caption->setJustificationType (juce::Justification::centredLeft);
            const int w = captionWidth (*caption);
            caption->setBounds (edge - w, centre - 11, w, 22);
            edge -= w;
        }
        edge -= 7;
    };

    place (smoothingDial, dialSize, dialSize, &smoothingLabel);
    edge += 4;
    place (depthDial, dialSize, dialSize, &depthLabel);
    edge -= 4;
    place (divCombo, 50, 22, &divLabel);
    place (barsCombo, 50, 22, &barsLabel);

    if (metal)
        syncButton.setBounds (edge - syncWidth, centre - 13, syncWidth, 26);
    else
        syncButton.setBounds (edge - syncWidth, centre - 11 + 1, syncWidth, 22);

    if (metal)
    {
        logoArea = {};
    }
    else
    {
        const int logoX = stepSequencer.getX() + juce::roundToInt (stepSequencer.getBoxBounds (0).getX());
        logoArea = { logoX, top + height / 2 - 13, juce::jmax (0, syncButton.getX() - 7 - logoX), 21 };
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

//==============================================================================
// Header, tools row, step editor and a one-row footer, in the modulator panel the phone gives.
void BlendComponent::layoutModulatorSectionPhone()
{
    constexpr int rowHeight = 24, rowGap = 6, maxDial = 32;
    spiceLabel.setVisible (getWidth() > getHeight());
    smoothingLabel.setText ("Smooth", juce::dontSendNotification);
    for (auto* caption : { &barsLabel, &divLabel, &depthLabel, &smoothingLabel })
        caption->setBorderSize (juce::BorderSize<int> (1));
    logoArea = {};

    const int bx = modulatorArea.getX() + 10, br = modulatorArea.getRight() - 10, right = modulatorArea.getRight();
    const int hy = modulatorArea.getY() + 8;
    const int room = (br - bx) - modPanelTitleWidth() - 54;
    const int tw = room >= 180 ? juce::jmin (room, 204) - 92 : 88;
    modsEnabledButton.setBounds (bx, hy, 38, rowHeight);
    modPrevButton.setBounds (right - tw - 102, hy, 24, rowHeight);
    modSelectCombo.setBounds (right - tw - 76, hy, tw, rowHeight);
    modNextButton.setBounds (right - 74, hy, 24, rowHeight);
    modOnButton.setBounds (right - 48, hy, 38, rowHeight);

    const int ty = hy + rowHeight + rowGap;
    shiftLeftButton.setBounds (bx, ty, 24, rowHeight);
    shiftRightButton.setBounds (bx + 26, ty, 24, rowHeight);
    flipButton.setBounds (bx + 58, ty, 56, rowHeight);
    clearButton.setBounds (bx + 116, ty, 56, rowHeight);
    shapeButton.setBounds (bx + 174, ty, 56, rowHeight);
    modRandomButton.setBounds (br - 62, ty, 62, rowHeight);

    // The footer's dials hang from its top; the step editor takes what is left above it.
    const int footerY = modulatorArea.getBottom() - 8 - maxDial;
    const int sy = ty + rowHeight + rowGap;
    stepSequencer.setBounds (bx, sy, br - bx, juce::jmax (0, footerY - rowGap - sy));

    const int bw = phoneCaptionWidth (barsLabel), dw = phoneCaptionWidth (divLabel);
    const int pw = phoneCaptionWidth (depthLabel), sw = phoneCaptionWidth (smoothingLabel);
    const int timing = juce::jmax (86, bw + dw + 38);
    const int pad = juce::jmax (0, 48 - bw - dw);
    const int avail = br - bx - pw - sw - timing - 108;
    const int d = avail >= 44 ? juce::jmin (avail / 2, maxDial) : 22;
    const int r = footerY + (d - rowHeight) / 2;

    syncButton.setBounds (bx, r, 56, rowHeight);
    barsLabel.setBounds (bx + 62, r, bw, rowHeight);
    barsCombo.setBounds (bx + 62 + bw, r, 32, rowHeight);
    divLabel.setBounds (bx + bw + pad + 100, r, dw, rowHeight);
    divCombo.setBounds (bx + bw + pad + dw + 100, r, 26, rowHeight);
    for (auto* caption : { &barsLabel, &divLabel })
        caption->setJustificationType (juce::Justification::centredLeft);
    layoutModTimingControls (false);

    smoothingDial.setBounds (br - d, footerY, d, d);
    smoothingLabel.setBounds (br - d - sw - 2, r, sw, rowHeight);
    depthDial.setBounds (br - sw - 2 * d - 10, footerY, d, d);
    depthLabel.setBounds (br - sw - 2 * d - pw - 12, r, pw, rowHeight);
    for (auto* caption : { &depthLabel, &smoothingLabel })
        caption->setJustificationType (juce::Justification::centredRight);
}

// Right of the mode menu in the phone's top bar, left of the gear.
void BlendComponent::placeSpiceAndRandomPhone()
{
    const int right = gearButton.getX() - 6;
    const int y = topBarArea.getCentreY() - 12;
    randomButton.setBounds (right - 62, y, 62, 24);
    spiceDial.setBounds (right - 62 - 6 - 34, topBarArea.getCentreY() - 17, 34, 34);
    spiceLabel.setBounds (spiceDial.getX() - 4 - 38, y, 38, 24);
}
