#pragma once

// Where the desktop view puts its panels and controls on its 720 x 572 design canvas. The desktop
// layout places every panel and control from these numbers (moved with its row when the view is
// wider, narrower or lower than the canvas), and the art generator prints the faceplates' panels,
// sockets, scales, meter wells, step rails and step numbers from the same numbers, so the printed
// detail and the controls drawn over it cannot drift apart.
// Plain constants only: the generator compiles this without the plug-in's GUI code.

namespace DesignCoordinates
{
    struct Box
    {
        float x = 0, y = 0, w = 0, h = 0;

        constexpr float right() const noexcept { return x + w; }
        constexpr float bottom() const noexcept { return y + h; }
        constexpr float centreX() const noexcept { return x + w / 2; }
        constexpr float centreY() const noexcept { return y + h / 2; }
    };

    struct Panel
    {
        Box box;
        const char* title = nullptr; // null: the panel has no title
        bool titleBesideSwitch = false; // the title starts right of the panel's On switch
    };

    // The canvas: a column of section panels, 674 wide, centred, with a 14 margin above and below.
    constexpr float canvasWidth = 720.0f;
    constexpr float canvasHeight = 572.0f;
    constexpr int margin = 14;
    constexpr int contentWidth = 674;
    constexpr int rowGap = 8;
    constexpr int topBarHeight = 48, dialRowHeight = 117, modulatorHeight = 200, infoHeight = 30;

    constexpr float contentX = margin + ((int) canvasWidth - 2 * margin - contentWidth) / 2;
    // The tops of the rows on the canvas; a lower view moves the rows below the top bar up.
    constexpr float topBarY = margin;
    constexpr float modeRowY = topBarY + topBarHeight + rowGap;
    constexpr float toneRowY = modeRowY + dialRowHeight + rowGap;
    constexpr float modulatorRowY = toneRowY + dialRowHeight + rowGap;
    constexpr float infoRowY = modulatorRowY + modulatorHeight + rowGap;

    constexpr Panel topBar { { contentX, topBarY, contentWidth, topBarHeight }, nullptr };
    constexpr Panel modeControls { { contentX, modeRowY, 466, dialRowHeight }, "MODE CONTROLS" };
    constexpr Panel levels { { contentX + 478, modeRowY, 196, dialRowHeight }, "LEVELS" };
    constexpr Panel tone { { contentX, toneRowY, 306, dialRowHeight }, "TONE" };
    constexpr Panel envelope { { contentX + 318, toneRowY, 216, dialRowHeight }, "ENVELOPE FOLLOWER" };
    constexpr Panel dryWet { { contentX + 546, toneRowY, 128, dialRowHeight }, "DRY / WET" };
    constexpr Panel modulator { { contentX, modulatorRowY, contentWidth, modulatorHeight }, "MODULATOR", true };
    constexpr Panel info { { contentX, infoRowY, contentWidth, infoHeight }, nullptr };

    // In painting order.
    constexpr Panel panels[] = { topBar, modeControls, levels, tone, envelope, dryWet, modulator, info };

    constexpr float panelCornerRadius = 6.0f;

    // The line a panel's title is set in, left aligned; the modulator's starts right of its On switch.
    constexpr Box titleBox (const Box& panel, bool besideSwitch) noexcept
    {
        return besideSwitch ? Box { panel.x + 56, panel.y + 11, panel.w - 66, 16 } : Box { panel.x + 10, panel.y + 3, panel.w - 20, 16 };
    }

    constexpr Box titleBox (const Panel& p) noexcept { return titleBox (p.box, p.titleBesideSwitch); }

    //==============================================================================
    // The top bar's row of 24-high controls, 12 below its top: the mode arrows and menu from the
    // left; from the right end (662 into the column) the gear, Random, the Spice dial (36 square,
    // 6 below the bar's top) and its caption. What is left between them holds the preset bar.
    constexpr int topRowOffset = 12, topRowHeight = 24;
    constexpr int modeArrowX = 12, modeMenuX = 38, arrowWidth = 24, menuGap = 2;
    constexpr int topRowRoom = 624; // from the mode menu to the gear's right edge
    constexpr int topRowRight = 662;
    constexpr int gearWidth = 24, gearGap = 6, randomWidth = 62, randomGap = 4;
    constexpr int spiceSize = 36, spiceOffset = 6, spiceGap = 4, spiceCaptionWidth = 38;
    constexpr int presetBarWidth = 252;

    // The small dials keep the framework's rotary sweep.
    constexpr float smallDialSweepStart = 3.7699112f;
    constexpr float smallDialSweepEnd = 8.7964594f;

    // A printed scale: ticks from `inner` to `outer` from the dial's centre, and a dot of this radius
    // this far past `outer` at each end of the sweep.
    constexpr float scaleEndDotGap = 2.2f, scaleEndDotRadius = 1.1f;

    struct DialScale
    {
        float knob = 0, inner = 0, outer = 0; // radii: the knob's, then the ticks'

        // How far from the centre the scale's ink reaches: the outer edge of its end dots.
        constexpr float reach() const noexcept { return outer + scaleEndDotGap + scaleEndDotRadius; }
    };

    // The scale a skinned faceplate prints around a small dial: close around the cream knob, which
    // fills the dial's bounds, and a little further out around the steel knob, which takes its
    // share of them.
    constexpr DialScale smallDialScale (float dialSize, bool steel, float steelKnobShare) noexcept
    {
        const float knob = dialSize / 2 * (steel ? steelKnobShare : 1.0f);
        return steel ? DialScale { knob, knob + 2.5f, knob + 5.0f } : DialScale { knob, knob + 0.5f, knob + 2.5f };
    }

    // The whole pixels that hold a length.
    constexpr float wholePixels (float length) noexcept
    {
        const float whole = (float) (int) length;
        return whole < length ? whole + 1 : whole;
    }

    // The small dials: Spice in the top bar, Vol and Clip in the levels panel, Depth and Smoothing
    // in the modulator's footer (placed there by skinnedFooter below).
    struct SmallDial
    {
        Box bounds;
        Box caption;
        const char* captionText = nullptr; // printed by the steel faceplate; null: a label draws it
        float steelKnobShare = 0.82f;
    };

    constexpr float spiceRight = contentX + topRowRight - gearWidth - gearGap - randomWidth - randomGap;
    constexpr SmallDial spiceDial { { spiceRight - spiceSize, topBarY + spiceOffset, spiceSize, spiceSize },
                                    { spiceRight - spiceSize - spiceGap - spiceCaptionWidth, topBarY + topRowOffset,
                                      spiceCaptionWidth, topRowHeight },
                                    nullptr, 0.74f };
    constexpr SmallDial volDial { { levels.box.right() - 66, levels.box.y + 8, 36, 36 },
                                  { levels.box.right() - 80, levels.box.y + 44, 64, 12 }, "Vol" };
    constexpr SmallDial clipDial { { levels.box.right() - 66, levels.box.y + 63, 36, 36 },
                                   { levels.box.right() - 80, levels.box.y + 99, 64, 12 }, "Clip" };

    //==============================================================================
    // Knob dials, each with its caption below. The socket offset is where the steel faceplate's
    // socket sits relative to the dial's centre; the cream faceplate centres its sockets on the dial.
    struct KnobDial
    {
        Box bounds;
        Box caption;
        const char* captionText = nullptr; // printed by the steel faceplate; null: a label draws it
        float socketDx = 0, socketDy = 0;
    };

    constexpr float knobPaintPad = 6.0f;
    constexpr float knobDialSize = 87.0f;
    constexpr float knobRingRadius = knobDialSize / 2 - knobPaintPad;
    constexpr float creamKnobShare = 0.85f;
    constexpr float steelKnobShare = 0.82f;
    // A dial sits 14 below its panel's top, its caption 95 below; dials are 90 apart.
    constexpr float knobDialTop = 14, knobCaptionTop = 95, knobCaptionHeight = 16, knobPitch = 90;

    // Knob dials sweep 300 degrees from 7 to 5 o'clock over a faceplate (radians, clockwise from 12).
    constexpr float knobSweepStart = 3.6651914f;
    constexpr float knobSweepEnd = 8.901179f;

    constexpr KnobDial knobAt (float captionX, float panelY, const char* text, float dx, float dy) noexcept
    {
        return { { captionX + 1, panelY + knobDialTop, knobDialSize, knobDialSize },
                 { captionX, panelY + knobCaptionTop, knobPitch, knobCaptionHeight }, text, dx, dy };
    }

    constexpr int numModeDials = 5;

    // The five dial slots of the mode; each slot's knob sits a little off centre in its steel socket.
    constexpr KnobDial modeDial (int slot) noexcept
    {
        constexpr float dx[] = { -1.8f, -2.2f, -1.2f, -1.0f, -0.6f };
        constexpr float dy[] = { -1.1f, -1.0f, -0.8f, -0.9f, -0.9f };
        return knobAt (modeControls.box.x + 8 + knobPitch * (float) slot, modeControls.box.y, nullptr, dx[slot], dy[slot]);
    }

    constexpr float toneX = tone.box.x + 18;
    constexpr float envelopeX = envelope.box.x + (envelope.box.w - 2 * knobPitch) / 2;
    constexpr float dryWetX = dryWet.box.x + (dryWet.box.w - knobPitch) / 2;

    // Low Cut, Tube, High Cut, Dynamics, Release, Mix.
    constexpr KnobDial globalKnobs[] = {
        knobAt (toneX, tone.box.y, "Low Cut", -2.2f, 0.2f),
        knobAt (toneX + knobPitch, tone.box.y, "Tube", -1.6f, 0.1f),
        knobAt (toneX + 2 * knobPitch, tone.box.y, "High Cut", -1.4f, 0.2f),
        knobAt (envelopeX, envelope.box.y, "Dynamics", -0.7f, 0.2f),
        knobAt (envelopeX + knobPitch, envelope.box.y, "Release", -0.9f, 0.1f),
        knobAt (dryWetX, dryWet.box.y, "Mix", -0.5f, 0.0f),
    };

    //==============================================================================
    // Level meters and their captions; the steel faceplate's wells are a little wider.
    struct Meter
    {
        Box cream;
        Box steel;
        Box caption;
        const char* captionText = nullptr;
    };

    constexpr Meter inMeter { { contentX + 494, levels.box.y + 20, 18, 75 }, { contentX + 493, levels.box.y + 19, 20, 75 },
                              { contentX + 484, levels.box.y + 95, 38, 16 }, "In" };
    constexpr Meter outMeter { { contentX + 536, levels.box.y + 20, 18, 75 }, { contentX + 536, levels.box.y + 18, 20, 75 },
                               { contentX + 526, levels.box.y + 95, 38, 16 }, "Out" };

    //==============================================================================
    // The modulator panel: a header row, the step editor, and a footer row.
    constexpr Box stepEditor { contentX + 10, modulator.box.y + 46, 654, 106 };
    constexpr int numSteps = 16;
    constexpr float stepGap = 6.0f;
    constexpr float stepWidth = (stepEditor.w - 4 - 90) / numSteps;
    constexpr float stepBoxHeight = stepEditor.h - 4 - 14;
    constexpr float stepCentreY = stepEditor.y + 2 + stepBoxHeight / 2;
    constexpr float stepRailHeight = stepBoxHeight * 0.88f;
    constexpr float stepRailWidth = stepRailHeight * 48 / 512;

    constexpr Box stepBox (int step) noexcept
    {
        return { stepEditor.x + 2 + (float) step * (stepWidth + stepGap), stepEditor.y + 2, stepWidth, stepBoxHeight };
    }

    // The steel faceplate's printed step numbers, with the rails above them.
    constexpr float stepLabelX0 = 50.9f;
    constexpr float stepLabelPitch = 41.17f;
    constexpr float stepLabelY = 461.0f;

    constexpr float stepLabelX (int step) noexcept { return stepLabelX0 + (float) step * stepLabelPitch; }
    // The size of the plain interface font in which the step editor lights the playing step's number
    // over the printed one: printed in the same glyphs, the two coincide.
    constexpr float stepNumberFontHeight = 12.5f;

    // The footer's captions, in the font the view's labels use (the interface font, plain).
    constexpr float captionFontHeight = 14.0f;
    constexpr const char* barsCaption = "Bars";
    constexpr const char* divCaption = "Div";
    constexpr const char* depthCaption = "Depth";
    constexpr const char* smoothingCaption = "Smoothing";

    // Over a faceplate the footer's row of 30 is built leftwards from the right edge, where the
    // Smoothing dial ends: each control, then its caption 3 clear of the control's printed scale and
    // as wide as its text, then 7 to the next control or its scale.
    constexpr int footerTop = 162, footerHeight = 30, footerRight = 664;
    // Depth and Smoothing's steel dials take this share of their bounds' half side.
    constexpr float footerDialSteelShare = 0.825f;
    constexpr float footerCaptionGap = 3, footerControlGap = 7;

    struct SkinnedFooter
    {
        Box smoothingDial, smoothingCaption, depthDial, depthCaption, divMenu, divCaption, barsMenu, barsCaption, syncButton;
    };

    // The caption widths are those of the captions' texts, rounded up.
    constexpr SkinnedFooter skinnedFooter (bool steel, float top, float height, float right, float smoothingWidth,
                                           float depthWidth, float divWidth, float barsWidth) noexcept
    {
        const float dial = steel ? 30.0f : 36.0f;
        // How far the dials' printed scales reach past their bounds, in whole pixels.
        const float scale = wholePixels (smallDialScale (dial, steel, footerDialSteelShare).reach() - dial / 2);
        const float centre = top + (float) ((int) height / 2) - (steel ? 3.0f : 0.0f);
        float edge = right;
        const auto control = [&edge, centre] (float w, float h, float overhang)
        {
            edge -= overhang;
            const Box placed { edge - w, centre - (float) ((int) h / 2), w, h };
            edge -= w + overhang;
            return placed;
        };
        const auto caption = [&edge, centre] (float w)
        {
            edge -= footerCaptionGap;
            const Box placed { edge - w, centre - 11, w, 22 };
            edge -= w + footerControlGap;
            return placed;
        };

        SkinnedFooter f {};
        edge += scale; // the Smoothing dial's bounds end at the right edge; its scale reaches past it
        f.smoothingDial = control (dial, dial, scale);
        f.smoothingCaption = caption (smoothingWidth);
        f.depthDial = control (dial, dial, scale);
        f.depthCaption = caption (depthWidth);
        f.divMenu = control (50, 22, 0);
        f.divCaption = caption (divWidth);
        f.barsMenu = control (50, 22, 0);
        f.barsCaption = caption (barsWidth);
        f.syncButton = steel ? Box { edge - 58, centre - 13, 58, 26 } : Box { edge - 52, centre - 10, 52, 22 };
        return f;
    }

    // The info line's display window in the steel style.
    constexpr Box steelInfoLine { info.box.x + 6, info.box.y + 3, info.box.w - 18, 20 };
}
