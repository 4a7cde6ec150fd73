// The phone layouts: every control of the desktop page on a phone canvas, in portrait (402 wide,
// 674 to 778 high: the spacing squeezes step by step below 758) or in landscape (750 x 381), with
// smaller dials and a one-row modulator footer spaced by the widths of its captions. No faceplate
// is drawn on a phone, so the panels are always painted flat.

#include "view/BlendComponent.h"

#include "widgets/SharedInterface.h"
#include "view/DesignRect.h"
#include "view/DialProperties.h"

#include <tuple>

namespace
{
    constexpr int kRowHeight = 24, kEdge = 12, kPanelInset = 10;
    constexpr int kSpiceCaptionWidth = 38, kRandomWidth = 62;

    // The portrait page's spacings. At these defaults the page is 758 high.
    struct PortraitSpacing
    {
        int margin = 12;       // above the top bar and below the info panel
        int panelAdjust = 6;   // the three panel rows are 98 + this high
        int panelGap = 8;      // between the top bar, the panel rows, the modulator and the info panel
        int bottomInset = 10;  // below the modulator's footer
        int stepToFooter = 12;
        int topBarInset = 10;  // above the top bar's first row and below its second
        int infoHeight = 48;
        int toolsToStep = 12;
        int rowGap = 12;       // between the top bar's rows, and between the modulator's header and tools
        int stepHeight = 120;
    };

    constexpr int kPortraitFullHeight = 758;

    // A lower page shrinks the spacings in this order, each down to its minimum, each unit saving
    // as many pixels as the spacing occurs down the page.
    struct SqueezeStep
    {
        int PortraitSpacing::* spacing;
        int minimum, pixelsPerUnit;
    };

    const SqueezeStep kSqueezeOrder[] = {
        { &PortraitSpacing::margin, 8, 2 },       { &PortraitSpacing::panelAdjust, 4, 3 },
        { &PortraitSpacing::panelGap, 6, 5 },     { &PortraitSpacing::bottomInset, 6, 1 },
        { &PortraitSpacing::stepToFooter, 9, 1 }, { &PortraitSpacing::topBarInset, 8, 2 },
        { &PortraitSpacing::infoHeight, 40, 1 },  { &PortraitSpacing::toolsToStep, 9, 1 },
        { &PortraitSpacing::rowGap, 9, 2 },       { &PortraitSpacing::stepHeight, 88, 1 },
    };

    // Stops as soon as the page fits, so the last spacing may give up a little more than needed.
    PortraitSpacing portraitSpacingFor (int height)
    {
        PortraitSpacing spacing;
        int excess = kPortraitFullHeight - height;
        for (const auto& step : kSqueezeOrder)
        {
            if (excess <= 0)
                break;
            auto& value = spacing.*step.spacing;
            const int units = std::min ((excess + step.pixelsPerUnit - 1) / step.pixelsPerUnit, value - step.minimum);
            value -= units;
            excess -= units * step.pixelsPerUnit;
        }
        return spacing;
    }

    // Where a canvas puts its In and Out meters and its Vol and Clip dials inside the levels panel.
    struct LevelsPlacement
    {
        int meterX, meterPitch, meterHeight, dialRight, dialSize, clipY, dialCaptionWidth;
    };

    constexpr LevelsPlacement kPortraitLevels { 12, 42, 62, 60, 32, 54, 64 };
    constexpr LevelsPlacement kLandscapeLevels { 10, 40, 57, 55, 30, 51, 60 };

    // A caption's width in the footer: its text in the interface font, plus a little air.
    int phoneCaptionWidth (const juce::String& text)
    {
        return KV::textWidth (KV::uiFont (14.0f), text) + 4;
    }

    // A knob dial 20 below its row's top with its caption under it, as wide as the dials' pitch; the
    // caption starts at `origin`, the dial 5 further right. Phone dials leave no paint margin.
    void placePhoneDial (juce::Slider& dial, juce::Label& caption, juce::Point<int> origin, int dialSize, int pitch)
    {
        dial.getProperties().set (KVDialProps::paintPad, 0.0);
        dial.setBounds (origin.x + 5, origin.y + 20, dialSize, dialSize);
        caption.setBounds (origin.x, origin.y + 20 + dialSize, pitch, 16);
    }

    // The mode's dials, each slot one pitch further right (an empty slot leaves its place empty).
    void placePhoneModeDials (BlendComponent& view, juce::Point<int> origin, int dialSize, int pitch)
    {
        const auto slots = view.currentModeDialSlots();
        for (int slot = 0; slot < kNumDialSlots; ++slot)
            if (auto* row = slots[(size_t) slot].dial)
                placePhoneDial (*row->dial, *row->label, origin + juce::Point<int> (pitch * slot, 0), dialSize, pitch);
    }

    void placePhoneLevels (BlendComponent& view, const LevelsPlacement& place)
    {
        const auto area = view.levelsArea;
        const int x = area.getX(), y = area.getY(), right = area.getRight();
        view.inputMeter.setBounds (x + place.meterX, y + 20, 18, place.meterHeight);
        view.outputMeter.setBounds (x + place.meterX + place.meterPitch, y + 20, 18, place.meterHeight);
        view.inLabel.setBounds (view.inputMeter.getX() - 10, y + 20 + place.meterHeight, 38, 16);
        view.outLabel.setBounds (view.outputMeter.getX() - 10, y + 20 + place.meterHeight, 38, 16);

        const int dialX = right - place.dialRight;
        const int captionX = dialX - (place.dialCaptionWidth - place.dialSize) / 2;
        for (auto [dial, caption, top] : { std::tuple (&view.volDial, &view.volLabel, y + 8),
                                           std::tuple (&view.clipDial, &view.clipLabel, y + place.clipY) })
        {
            dial->setBounds (dialX, top, place.dialSize, place.dialSize);
            caption->setBounds (captionX, top + place.dialSize, place.dialCaptionWidth, 12);
        }
    }
}

void BlendComponent::preparePhoneWidgets (bool landscape)
{
    spiceLabel.setVisible (landscape);
    smoothingLabel.setText ("Smooth", juce::dontSendNotification);
    for (auto* caption : { &barsLabel, &divLabel, &depthLabel, &smoothingLabel })
        caption->setBorderSize (juce::BorderSize<int> (1));
    // A phone's info line is never squeezed narrower.
    infoBar.setMinimumHorizontalScale (1.0f);
}

//==============================================================================
void BlendComponent::layoutPhone()
{
    preparePhoneWidgets (false);
    logoArea = {};

    const auto spacing = portraitSpacingFor (getHeight());
    const auto view = getLocalBounds();
    const int left = view.getX() + kEdge, width = std::max (view.getWidth() - 2 * kEdge, 0);
    const int top = view.getY() + spacing.margin;
    FreeSpace height { std::max (view.getHeight() - 2 * spacing.margin, 0) };

    topBarArea = { left, top, width, 2 * kRowHeight + 2 * spacing.topBarInset + spacing.rowGap };
    const int firstRow = top + spacing.topBarInset;
    layoutPhoneTopBarPortrait (firstRow, firstRow + kRowHeight + spacing.rowGap);
    int y = top + height.take (topBarArea.getHeight());

    // Three rows of panels: the mode dials; tone and mix; the envelope and the levels.
    const int panelHeight = 98 + spacing.panelAdjust;
    const auto nextPanelRow = [&]
    {
        y += height.take (spacing.panelGap);
        const int rowTop = y;
        y += height.take (panelHeight);
        return rowTop;
    };

    const int modeTop = nextPanelRow();
    modeControlsArea = { left, modeTop, width, panelHeight };
    placePhoneModeDials (*this, { left + (width - 360) / 2, modeTop }, 62, 72);

    const int toneTop = nextPanelRow();
    const int extra = std::max (getWidth() - 320, 0);
    toneArea = { left, toneTop, 216 + extra / 2, panelHeight };
    dryWetArea = { left + 224 + extra / 2, toneTop, width - extra / 2 - 224, panelHeight };
    const int toneX = toneArea.getX() + extra / 4;
    placePhoneDial (lowCutDial, lowCutLabel, { toneX, toneTop }, 62, 72);
    placePhoneDial (tubeDial, tubeLabel, { toneX + 72, toneTop }, 62, 72);
    placePhoneDial (highCutDial, highCutLabel, { toneX + 144, toneTop }, 62, 72);
    placePhoneDial (mixDial, mixLabel, { dryWetArea.getX() + (dryWetArea.getWidth() - 72) / 2, toneTop }, 62, 72);

    const int envelopeTop = nextPanelRow();
    envelopeArea = { left, envelopeTop, width - 178, panelHeight };
    levelsArea = { left + width - 170, envelopeTop, 170, panelHeight };
    const int envelopeX = left + (width - 322) / 2;
    placePhoneDial (dynamicsDial, dynamicsLabel, { envelopeX, envelopeTop }, 62, 72);
    placePhoneDial (releaseDial, releaseLabel, { envelopeX + 72, envelopeTop }, 62, 72);
    placePhoneLevels (*this, kPortraitLevels);

    y += height.take (spacing.panelGap);
    const int modulatorHeight = 88 + spacing.bottomInset + spacing.rowGap + spacing.stepToFooter + spacing.stepHeight
                              + spacing.toolsToStep;
    modulatorArea = { left, y, width, modulatorHeight };
    layoutModulatorSectionPhone (spacing.rowGap, spacing.toolsToStep, spacing.stepHeight, spacing.stepToFooter);
    placeSettingsView();

    const int modulatorRow = height.take (modulatorHeight);
    infoArea = { left, y + modulatorRow + height.take (spacing.panelGap), width, spacing.infoHeight };
    positionOverlays();
}

// Row 1: the preset bar and the gear. Row 2: the mode arrows and menu from the left, Random and
// Spice from the right.
void BlendComponent::layoutPhoneTopBarPortrait (int firstRow, int secondRow)
{
    const int innerX = topBarArea.getX() + kEdge, innerWidth = topBarArea.getWidth() - 2 * kEdge;
    const int innerRight = topBarArea.getRight() - kEdge;
    constexpr int spiceSize = 36;

    FreeSpace row { innerWidth };
    const int random = row.take (kRandomWidth);
    randomButton.setBounds (innerRight - random, secondRow, random, kRowHeight);
    row.take (6);
    const int slotRight = innerX + row.left;
    const int spice = row.take (spiceSize);
    spiceDial.setBounds (slotRight - spice - (spiceSize - spice) / 2, secondRow - 6, spiceSize, spiceSize);
    row.take (6);

    int x = innerX;
    const int previous = row.take (24);
    modePrevButton.setBounds (x, secondRow, previous, kRowHeight);
    x += previous + row.take (2);
    const int menuWidth = std::min (modeComboWidth(), row.left - 26);
    const int menu = row.take (menuWidth);
    modeCombo.setBounds (x, secondRow, menu, kRowHeight);
    x += menu + row.take (2);
    modeNextButton.setBounds (x, secondRow, row.take (24), kRowHeight);

    const int gear = std::min (phoneGearWidth (24), innerWidth);
    gearButton.setBounds (innerRight - gear, firstRow, gear, kRowHeight);
    presetBar->maxComboWidth = std::max (60, menuWidth);
    presetBar->setImageButtonGrowth (0, 0, 0);
    const int room = innerWidth - gear - std::min (innerWidth - gear, 6);
    presetBar->setBounds (innerX, firstRow, std::min (menuWidth + 104, room), kRowHeight);
}

//==============================================================================
void BlendComponent::layoutPhoneLandscape()
{
    preparePhoneWidgets (true);
    logoArea = {};

    const auto view = getLocalBounds();
    const int left = view.getX() + kEdge, top = view.getY() + kEdge;
    const int width = std::max (view.getWidth() - 2 * kEdge, 0), contentHeight = std::max (view.getHeight() - 2 * kEdge, 0);

    topBarArea = { left, top, width, 40 };
    layoutPhoneTopBarLandscape();
    const int topBar = std::min (contentHeight, 40);
    const int gap = std::min (contentHeight - topBar, 8);
    const int panelsTop = top + topBar + gap;
    const int belowTopBar = contentHeight - topBar - gap;

    // The left column: three rows of panels, 99 high and 6 apart.
    modeControlsArea = { left, panelsTop, 360, 99 };
    placePhoneModeDials (*this, { left + 10, panelsTop }, 57, 68);

    const int toneTop = panelsTop + 105;
    toneArea = { left, toneTop, 244, 99 };
    dryWetArea = { left + 252, toneTop, 108, 99 };
    const int toneX = toneArea.getX() + 20;
    placePhoneDial (lowCutDial, lowCutLabel, { toneX, toneTop }, 57, 68);
    placePhoneDial (tubeDial, tubeLabel, { toneX + 68, toneTop }, 57, 68);
    placePhoneDial (highCutDial, highCutLabel, { toneX + 136, toneTop }, 57, 68);
    placePhoneDial (mixDial, mixLabel, { dryWetArea.getX() + (dryWetArea.getWidth() - 68) / 2, toneTop }, 57, 68);

    const int envelopeTop = panelsTop + 210;
    envelopeArea = { left, envelopeTop, 194, 99 };
    levelsArea = { left + 202, envelopeTop, 158, 99 };
    placePhoneDial (dynamicsDial, dynamicsLabel, { envelopeArea.getX() + 29, envelopeTop }, 57, 68);
    placePhoneDial (releaseDial, releaseLabel, { envelopeArea.getX() + 29 + 68, envelopeTop }, 57, 68);
    placePhoneLevels (*this, kLandscapeLevels);

    // The right column: the modulator, closed by the info panel.
    modulatorArea = { left + 370, panelsTop, width - 370, belowTopBar - 56 };
    layoutModulatorSectionPhone (12, 12, belowTopBar - 190, 12);
    infoArea = { modulatorArea.getX(), modulatorArea.getBottom() + 8, modulatorArea.getWidth(), 48 };
    placeSettingsView();
    positionOverlays();
}

// One row: the mode arrows and menu from the left, the gear at the right end, then leftwards
// Random, Spice and its caption; the preset bar centred in what is left between them.
void BlendComponent::layoutPhoneTopBarLandscape()
{
    const int y = topBarArea.getY() + 8;
    const int innerRight = topBarArea.getRight() - kEdge;
    constexpr int spiceSize = 34;

    FreeSpace row { topBarArea.getWidth() - 2 * kEdge };
    int c = topBarArea.getX() + kEdge;
    const int previous = row.take (24);
    modePrevButton.setBounds (c, y, previous, kRowHeight);
    c += previous + row.take (2);
    const int menu = row.take (modeComboWidth());
    modeCombo.setBounds (c, y, menu, kRowHeight);
    c += menu + row.take (2);
    const int next = row.take (24);
    modeNextButton.setBounds (c, y, next, kRowHeight);
    c += next;

    const int gear = row.take (phoneGearWidth (24));
    gearButton.setBounds (innerRight - gear, y, gear, kRowHeight);
    row.take (6);
    // Each of the next three ends where the free room ends, before it takes its width.
    const int randomRight = c + row.left;
    const int random = row.take (kRandomWidth);
    randomButton.setBounds (randomRight - random, y, random, kRowHeight);
    row.take (4);
    const int slotRight = c + row.left;
    const int spice = row.take (spiceSize);
    spiceDial.setBounds (slotRight - spice - (spiceSize - spice) / 2, topBarArea.getY() + 3, spiceSize, spiceSize);
    row.take (4);
    const int captionRight = c + row.left;
    const int caption = row.take (kSpiceCaptionWidth);
    spiceLabel.setBounds (captionRight - caption, y, caption, kRowHeight);

    presetBar->maxComboWidth = 132;
    presetBar->setImageButtonGrowth (0, 0, 0);
    const int width = std::min (row.left, 252) - 16;
    presetBar->setBounds (c + (row.left - width) / 2, y, width, kRowHeight);
}

//==============================================================================
// Header (the master switch at the left, the target arrows, menu and On at the right, the title
// painted between), the tools row, the step editor and the footer, down the modulator panel.
void BlendComponent::layoutModulatorSectionPhone (int rowGap, int toolsToStep, int stepHeight, int stepToFooter)
{
    const int bx = modulatorArea.getX() + kPanelInset, br = modulatorArea.getRight() - kPanelInset;
    const int right = modulatorArea.getRight();
    const int hy = modulatorArea.getY() + 8;
    const int room = (br - bx) - modPanelTitleWidth() - 54;
    const int tw = room >= 180 ? std::min (room, 204) - 92 : 88;
    modsEnabledButton.setBounds (bx, hy, 38, kRowHeight);
    modPrevButton.setBounds (right - tw - 102, hy, 24, kRowHeight);
    modSelectCombo.setBounds (right - tw - 76, hy, tw, kRowHeight);
    modNextButton.setBounds (right - 74, hy, 24, kRowHeight);
    modOnButton.setBounds (right - 48, hy, 38, kRowHeight);

    const int ty = modulatorArea.getY() + 32 + rowGap;
    shiftLeftButton.setBounds (bx, ty, 24, kRowHeight);
    shiftRightButton.setBounds (bx + 26, ty, 24, kRowHeight);
    flipButton.setBounds (bx + 58, ty, 56, kRowHeight);
    clearButton.setBounds (bx + 116, ty, 56, kRowHeight);
    shapeButton.setBounds (bx + 174, ty, 56, kRowHeight);
    modRandomButton.setBounds (br - kRandomWidth, ty, kRandomWidth, kRowHeight);

    const int sy = ty + kRowHeight + toolsToStep;
    stepSequencer.setBounds (bx, sy, br - bx, stepHeight);
    layoutPhoneModFooter (bx, br, sy + stepHeight + stepToFooter, 32);
}

// Sync, Bars and Div from the left; Depth and Smoothing from the right, their captions as wide as
// their texts, the 24-high controls centred on the dials.
int BlendComponent::layoutPhoneModFooter (int x, int right, int y, int maxDial)
{
    const int bw = phoneCaptionWidth (barsLabel.getText()), dw = phoneCaptionWidth (divLabel.getText());
    const int pw = phoneCaptionWidth (depthLabel.getText()), sw = phoneCaptionWidth (smoothingLabel.getText());
    const int timing = std::max (86, bw + dw + 38);
    const int pad = std::max (0, 48 - bw - dw);
    const int avail = right - x - pw - sw - timing - 108;
    const int d = avail >= 44 ? std::min (avail / 2, maxDial) : 22;
    const int r = y + (d - kRowHeight) / 2;

    syncButton.setBounds (x, r, 56, kRowHeight);
    barsLabel.setBounds (x + 62, r, bw, kRowHeight);
    barsCombo.setBounds (x + 62 + bw, r, 32, kRowHeight);
    divLabel.setBounds (x + bw + pad + 100, r, dw, kRowHeight);
    divCombo.setBounds (x + bw + pad + dw + 100, r, 26, kRowHeight);
    for (auto* caption : { &barsLabel, &divLabel })
        caption->setJustificationType (juce::Justification::centredLeft);
    layoutModTimingControls (false);

    smoothingDial.setBounds (right - d, y, d, d);
    smoothingLabel.setBounds (right - d - sw - 2, r, sw, kRowHeight);
    depthDial.setBounds (right - sw - 2 * d - 10, y, d, d);
    depthLabel.setBounds (right - sw - 2 * d - pw - 12, r, pw, kRowHeight);
    for (auto* caption : { &depthLabel, &smoothingLabel })
        caption->setJustificationType (juce::Justification::centredRight);
    return d;
}
