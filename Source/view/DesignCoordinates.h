#pragma once

// Where the desktop view puts its panels and controls on its 720 x 572 design canvas. The art
// generator prints the faceplates' panels, sockets, scales, meter wells, step rails and step numbers
// from these same numbers, so the printed detail and the controls drawn over it cannot drift apart.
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
        const char* title = nullptr; // null: the panel has no printed title
        bool titleBesideSwitch = false; // the title starts right of the panel's On switch
    };

    constexpr float canvasWidth = 720.0f;
    constexpr float canvasHeight = 572.0f;
    constexpr float contentX = 23.0f; // the 674-wide content column, centred on the canvas

    constexpr Panel topBar { { 23, 14, 674, 48 }, nullptr };
    constexpr Panel modeControls { { 23, 70, 466, 117 }, "MODE CONTROLS" };
    constexpr Panel levels { { 501, 70, 196, 117 }, "LEVELS" };
    constexpr Panel tone { { 23, 195, 306, 117 }, "TONE" };
    constexpr Panel envelope { { 341, 195, 216, 117 }, "ENVELOPE FOLLOWER" };
    constexpr Panel dryWet { { 569, 195, 128, 117 }, "DRY / WET" };
    constexpr Panel modulator { { 23, 320, 674, 200 }, "MODULATOR", true };
    constexpr Panel info { { 23, 528, 674, 30 }, nullptr };

    constexpr Panel panels[] = { topBar, modeControls, levels, tone, envelope, dryWet, modulator, info };

    constexpr float panelCornerRadius = 6.0f;

    // The line a panel's title is set in, left aligned.
    constexpr Box titleBox (const Panel& p) noexcept
    {
        return p.titleBesideSwitch ? Box { p.box.x + 56, p.box.y + 11, p.box.w - 66, 16 }
                                   : Box { p.box.x + 10, p.box.y + 3, p.box.w - 20, 16 };
    }

    // A knob dial with its caption. The socket offset is where the steel faceplate's socket sits
    // relative to the dial's centre; the cream faceplate centres its sockets on the dial.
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

    // Knob dials sweep 300 degrees from 7 to 5 o'clock over a faceplate (radians, clockwise from 12).
    constexpr float knobSweepStart = 3.6651914f;
    constexpr float knobSweepEnd = 8.901179f;
    // The small dials keep the framework's rotary sweep.
    constexpr float smallDialSweepStart = 3.7699112f;
    constexpr float smallDialSweepEnd = 8.7964594f;

    constexpr KnobDial modeDial (int slot) noexcept
    {
        constexpr float dx[] = { -1.8f, -2.2f, -1.2f, -1.0f, -0.6f };
        constexpr float dy[] = { -1.1f, -1.0f, -0.8f, -0.9f, -0.9f };
        const float x = modeControls.box.x + 9 + 90.0f * (float) slot;
        return { { x, modeControls.box.y + 14, knobDialSize, knobDialSize },
                 { x - 1, modeControls.box.y + 95, 90, 16 }, nullptr, dx[slot], dy[slot] };
    }

    constexpr int numModeDials = 5;

    constexpr KnobDial globalKnob (float captionX, float panelY, const char* text, float dx, float dy) noexcept
    {
        return { { captionX + 1, panelY + 14, knobDialSize, knobDialSize }, { captionX, panelY + 95, 90, 16 }, text, dx, dy };
    }

    constexpr float toneX = tone.box.x + 18;
    constexpr float envelopeX = envelope.box.x + (216 - 180) / 2;
    constexpr float dryWetX = dryWet.box.x + (128 - 90) / 2;

    constexpr KnobDial globalKnobs[] = {
        globalKnob (toneX, tone.box.y, "Low Cut", -2.2f, 0.2f),
        globalKnob (toneX + 90, tone.box.y, "Tube", -1.6f, 0.1f),
        globalKnob (toneX + 180, tone.box.y, "High Cut", -1.4f, 0.2f),
        globalKnob (envelopeX, envelope.box.y, "Dynamics", -0.7f, 0.2f),
        globalKnob (envelopeX + 90, envelope.box.y, "Release", -0.9f, 0.1f),
        globalKnob (dryWetX, dryWet.box.y, "Mix", -0.5f, 0.0f),
    };

    // The small dials: Spice in the top bar, Vol and Clip in the levels panel.
    struct SmallDial
    {
        Box bounds;
        Box caption;
        const char* captionText = nullptr; // printed by the steel faceplate; null: a label draws it
        float steelKnobShare = 0.82f;
    };

    constexpr SmallDial spiceDial { { 553, 20, 36, 36 }, { 511, 26, 38, 24 }, nullptr, 0.74f };
    constexpr SmallDial volDial { { levels.box.right() - 66, levels.box.y + 8, 36, 36 },
                                  { levels.box.right() - 80, levels.box.y + 44, 64, 12 }, "Vol" };
    constexpr SmallDial clipDial { { levels.box.right() - 66, levels.box.y + 63, 36, 36 },
                                   { levels.box.right() - 80, levels.box.y + 99, 64, 12 }, "Clip" };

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

    // The step editor and its sixteen step boxes.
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

    // The info line's display window in the steel style.
    constexpr Box steelInfoLine { info.box.x + 6, info.box.y + 3, info.box.w - 18, 20 };
}
