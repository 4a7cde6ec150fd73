// The blend view's dial look-and-feel, probed on the pixels it paints.

#include "LookAndFeelProbes.h"

using namespace lookprobes;
namespace Props = KVDialProps;

namespace
{
    // A flat dial of side 100 draws its body 4 inside: radius 46 around the middle.
    const juce::Point<float> flatCentre { 50.0f, 50.0f };
    constexpr float flatRadius = 46.0f;

    // Knob dials are probed at side 300: ring radius 150.
    const juce::Point<float> knobCentre { 150.0f, 150.0f };
    constexpr int knobSide = 300;

    // Builds a new look for the call, so no two renders share one. The default side of 100 goes
    // with flatCentre and flatRadius; probes around knobCentre must pass knobSide.
    juce::Image drawDialIn (const KV::ColourScheme& scheme, juce::Slider& dial, int side = 100)
    {
        DialLook dials (scheme);
        return drawDial (dials.look, dial, side);
    }
}

//==============================================================================
TEST (FlatDial, TheDotRidesTheSweepOnABodyInTheControlColour)
{
    const auto& scheme = KV::kDark;
    for (float position : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        Dial dial (position);
        const auto image = drawDialIn (scheme, dial);
        // The dot is probed at 0.7 x 46 = 32.2 from the middle. The point straight across must
        // show the plain body, so a dial filled with the accent colour would fail.
        const auto angle = frameworkAngle (position);
        EXPECT_TRUE (paintedIn (pixel (image, along (flatCentre, 0.7f * flatRadius, angle)), scheme.accent)) << position;
        EXPECT_TRUE (paintedIn (pixel (image, along (flatCentre, 0.7f * flatRadius, angle + pi)), scheme.control)) << position;
        EXPECT_TRUE (paintedIn (pixel (image, flatCentre), scheme.control)) << position;
        // This pixel is about 67 from the middle, well outside the radius of 46.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "the corners stay clear";
    }
}

TEST (FlatDial, PaintPadAndNarrowBoundsShrinkTheBody)
{
    // Unpadded, the body's left edge is at x = 50 - 46 = 4, so pixel 8 is inside it. A pad of 6
    // moves the edge to x = 10 and leaves the same pixel clear.
    Dial plain (0.5), padded (0.5, { { Props::paintPad, 6.0 } });
    EXPECT_TRUE (paintedIn (drawDialIn (KV::kLight, plain).getPixelAt (8, 50), KV::kLight.control));
    EXPECT_EQ (drawDialIn (KV::kLight, padded).getPixelAt (8, 50).getAlpha(), 0); // radius 40 now

    // Bounds of 100 x 40: the body is as high as the bounds less 4 on each side (radius 16 around
    // (50, 20)), its outline reaching 0.75 beyond.
    DialLook dials (KV::kDark);
    // Calls the drawing method directly because drawDial takes a single side length and these
    // bounds are not square.
    const auto wide = render (100, 40, 1.0f, [&] (juce::Graphics& g)
                              { dials.look.drawRotarySlider (g, 0, 0, 100, 40, 0.5f, frameworkAngle (0), frameworkAngle (1), plain); });
    // The outline reaches 16 + 0.75 = 16.75 from (50, 20), so it spans x from 33.25 to 66.75 and y
    // from 3.25 to 36.75. Rounded out to whole pixels that is 34 x 34 starting at (33, 3).
    EXPECT_EQ (paintedBounds (wide), juce::Rectangle<int> (33, 3, 34, 34));
}

TEST (FlatDial, LiveModulationMovesTheDotAndShowsTheRangeWithATickAtTheStoredValue)
{
    const auto& scheme = KV::kDark;
    // The stored value is 0.25 and the live one 0.75, so the two positions can be probed apart,
    // and the range covers the whole sweep.
    Dial modulated (0.25, { { Props::live, 0.75 }, { Props::lo, 0.0 }, { Props::hi, 1.0 } });
    const auto image = drawDialIn (scheme, modulated);

    EXPECT_TRUE (paintedIn (pixel (image, along (flatCentre, 0.7f * flatRadius, frameworkAngle (0.75f))), scheme.accent));
    // The dot has left the stored position, so plain body colour shows there.
    EXPECT_TRUE (paintedIn (pixel (image, along (flatCentre, 0.7f * flatRadius, frameworkAngle (0.25f))), scheme.control));

    // The tick, at 0.85 alpha, reaches past the body at the stored value.
    const auto tick = pixel (image, along (flatCentre, 49.0f, frameworkAngle (0.25f)));
    // 0.85 x 255 is about 217. The probe at 49 out lies beyond the body and its outline, which end
    // at 46.75, so the tick alone is measured.
    EXPECT_NEAR (tick.getAlpha(), 217, 6);
    EXPECT_TRUE (sameColour (tick, scheme.accent));

    // The arc, 3.5 wide at alpha 0.4 on the rim, shows just outside the body over the range only.
    const auto arc = image.getPixelAt (50, 2);
    // The arc's outer edge is at 46 + 1.75 = 47.75, while this pixel spans 47 to 48 from the
    // middle. Three quarters of it is covered: 0.75 x 0.4 x 255 is about 77.
    EXPECT_NEAR (arc.getAlpha(), 77, 12);
    EXPECT_TRUE (sameColour (arc, scheme.accent, 6));
    // This pixel is as far from the middle as the one above, but straight down, where even a full
    // range draws no arc.
    EXPECT_EQ (image.getPixelAt (50, 97).getAlpha(), 0) << "below the sweep's gap";
}

TEST (FlatDial, RangeEdgeCasesDrawWhatTheirEquivalentsDraw)
{
    // Renders one dial from a stored value and its properties, so that a case can hold two
    // finished images to compare.
    const auto draw = [] (double value, DialProps props)
    {
        Dial dial (value, props);
        return drawDialIn (KV::kLight, dial);
    };
    const auto live = [] (double position) { return std::pair<juce::Identifier, juce::var> { Props::live, position }; };
    const auto lo = [] (double position) { return std::pair<juce::Identifier, juce::var> { Props::lo, position }; };
    const auto hi = [] (double position) { return std::pair<juce::Identifier, juce::var> { Props::hi, position }; };

    // A case passes when comparing drawn with expected gives the answer in same; false means the
    // two images must differ.
    struct Case
    {
        const char* what;
        juce::Image drawn, expected;
        bool same;
    };
    // The two near-equal ranges bracket the point where an arc starts to be drawn. With a sweep of
    // about 5 rad, 0.5 to 0.503 is 0.015 rad and must look like an empty range, while 0.5 to 0.51
    // is 0.05 rad and must not. Moving that threshold outside these two values breaks one of the
    // cases.
    const Case cases[] = {
        { "live without a range: the dot at the live position only", draw (0.2, { live (0.6) }), draw (0.6, {}), true },
        { "a range without live modulation draws nothing of it", draw (0.2, { lo (0.0), hi (1.0) }), draw (0.2, {}), true },
        { "high below low: the same arc", draw (0.2, { live (0.5), lo (0.9), hi (0.1) }), draw (0.2, { live (0.5), lo (0.1), hi (0.9) }), true },
        { "ends beyond the sweep are held to it", draw (0.2, { live (0.5), lo (-0.5), hi (1.5) }), draw (0.2, { live (0.5), lo (0.0), hi (1.0) }), true },
        { "a missing high end reads as the start", draw (0.2, { live (0.5), lo (0.7) }), draw (0.2, { live (0.5), lo (0.7), hi (0.0) }), true },
        { "ends 0.015 rad apart: the tick alone", draw (0.2, { live (0.5), lo (0.5), hi (0.503) }), draw (0.2, { live (0.5), lo (0.5), hi (0.5) }), true },
        { "ends 0.05 rad apart: an arc", draw (0.2, { live (0.5), lo (0.5), hi (0.51) }), draw (0.2, { live (0.5), lo (0.5), hi (0.5) }), false },
        { "a live position that is no number reads as the start", draw (0.2, { live (std::nan ("")) }), draw (0.0, {}), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (samePixels (c.drawn, c.expected), c.same) << c.what;
}

//==============================================================================
TEST (KnobDial, FollowsThePrintedSweepOnAFaceplateAndTheFrameworkSweepOnThePhone)
{
    const auto& scheme = KV::kHardware;
    for (auto device : { KV::PreviewView::Desktop, KV::PreviewView::iPhonePortrait })
    {
        // Must be in place before the dial is drawn, because the preview device decides which
        // sweep the knob follows.
        editortest::ScopedPreviewView preview (device);
        const bool faceplate = device == KV::PreviewView::Desktop;
        // Position 0 is used because the two sweeps point in different directions there, so one
        // probe can hit the pointer while the other misses it.
        Dial atStart (0.0, { { Props::knobArt, 0 } });
        const auto image = drawDialIn (scheme, atStart, knobSide);

        const auto printed = pixel (image, along (knobCentre, 90.0f, faceplateAngle (0)));
        const auto framework = pixel (image, along (knobCentre, 90.0f, frameworkAngle (0)));
        // Both angles are checked on both devices: the pointer colour must be present at the one
        // in use and absent at the other.
        EXPECT_EQ (paintedIn (printed, scheme.pointer, 6), faceplate) << KV::previewViewName (device);
        EXPECT_EQ (paintedIn (framework, scheme.pointer, 6), ! faceplate) << KV::previewViewName (device);
    }
}

TEST (KnobDial, CreamDrawsAShadowedPointerAndSteelALampOnTheKnobsRadius)
{
    // Cream: a pointer from 0.3 to 0.88 of the knob radius (0.85 x 150), its shadow 3.8 lower, below the pointer's rounded end.
    Dial up (0.5, { { Props::knobArt, 0 } }), down (0.0, { { Props::knobArt, 0 } });
    const auto cream = drawDialIn (KV::kHardware, up, knobSide);
    // The knob radius is 0.85 x 150 = 127.5, so the pointer covers about 38 to 112 from the
    // middle. This pixel is 75 above the middle, well within it.
    EXPECT_TRUE (paintedIn (cream.getPixelAt (150, 75), KV::kHardware.pointer, 6));
    // The pixel is 32 above the middle, just short of the pointer's inner end at about 38. Only
    // the lowered shadow reaches it, so it must be darker than the same pixel with the pointer
    // turned away.
    EXPECT_LT (brightness (cream.getPixelAt (150, 118)), brightness (drawDialIn (KV::kHardware, down, knobSide).getPixelAt (150, 118)));

    // Steel: the lamp's white core half way out; 0.82 of the ring on the faceplate, 0.86 on the phone.
    EXPECT_TRUE (whitestPixel (drawDialIn (KV::kMetallic, up, knobSide)).getDistanceFrom ({ 150, 88 }) <= 1.5f);
    // Stays in force until the test ends, so the faceplate checks have to come before it.
    editortest::ScopedPreviewView phone (KV::PreviewView::iPhoneLandscape);
    // Half of 0.86 x 150 is 64.5, which puts the lamp at y = 85.5. On the faceplate half of 0.82 x
    // 150 is 61.5, giving y = 88.5. The tolerance of 1.5 is smaller than the gap of 3 between
    // them, so mixing up the two shares fails.
    EXPECT_TRUE (whitestPixel (drawDialIn (KV::kMetallic, up, knobSide)).getDistanceFrom ({ 150, 85 }) <= 1.5f);
}

TEST (KnobDial, TheRoleAndTheVariantPickTheSteelArtButNotTheCreamKnob)
{
    // All three dials hold the same value, so a difference between their images can come only from
    // the role or the variant.
    Dial other (0.5, { { Props::knobArt, 0 } }), mode (0.5, { { Props::knobArt, 0 }, { Props::knobIsModeDial, true } }),
        variant (0.5, { { Props::knobArt, 2 } });
    EXPECT_FALSE (samePixels (drawDialIn (KV::kMetallic, other), drawDialIn (KV::kMetallic, mode)));
    EXPECT_FALSE (samePixels (drawDialIn (KV::kMetallic, other), drawDialIn (KV::kMetallic, variant)));
    EXPECT_TRUE (samePixels (drawDialIn (KV::kHardware, other), drawDialIn (KV::kHardware, mode)));
    EXPECT_TRUE (samePixels (drawDialIn (KV::kHardware, other), drawDialIn (KV::kHardware, variant)));
}

TEST (KnobDial, SocketOffsetsMoveOnlySteelDialsOnTheDesktop)
{
    Dial centred (0.5, { { Props::knobArt, 0 } });
    Dial shifted (0.5, { { Props::knobArt, 0 }, { Props::socketDx, 10.0 }, { Props::socketDy, -5.0 } });
    // Leaves out the vertical offset, which must then count as 0.
    Dial sideways (0.5, { { Props::knobArt, 0 }, { Props::socketDx, 10.0 } });

    // The unshifted lamp is the reference, so the checks below measure only the offset and not the
    // lamp's own position. Offsets are in pixels and are not scaled by the dial's side: 10 moves
    // the lamp 10 to the right at side 300, and -5 moves it up.
    const auto lamp = whitestPixel (drawDialIn (KV::kMetallic, centred, knobSide));
    EXPECT_TRUE (whitestPixel (drawDialIn (KV::kMetallic, shifted, knobSide)).getDistanceFrom (lamp + juce::Point<int> (10, -5)) <= 1.0f);
    EXPECT_TRUE (whitestPixel (drawDialIn (KV::kMetallic, sideways, knobSide)).getDistanceFrom (lamp + juce::Point<int> (10, 0)) <= 1.0f);

    EXPECT_TRUE (samePixels (drawDialIn (KV::kHardware, centred), drawDialIn (KV::kHardware, shifted)));
    // The desktop comparisons come first, since from here on the steel dials are drawn as on the
    // phone, where the offsets must change no pixel.
    editortest::ScopedPreviewView phone (KV::PreviewView::iPhonePortrait);
    EXPECT_TRUE (samePixels (drawDialIn (KV::kMetallic, centred), drawDialIn (KV::kMetallic, shifted)));
}

TEST (KnobDial, TheRangeGlowsOutsideTheKnobWithATickAtTheStoredValue)
{
    // Pairs a scheme with the colour expected of both its tick and its range glow.
    struct Style
    {
        const KV::ColourScheme& scheme;
        juce::Colour range;
    };
    for (const auto& style : { Style { KV::kHardware, KV::kHardware.accent }, Style { KV::kMetallic, juce::Colour (0xFFB87333) } })
    {
        Dial modulated (0.25, { { Props::knobArt, 0 }, { Props::live, 0.75 }, { Props::lo, 0.0 }, { Props::hi, 1.0 } });
        // Has the same stored and live values but no range, so it shows what the knob alone paints
        // at the glow's probe point.
        Dial unranged (0.25, { { Props::knobArt, 0 }, { Props::live, 0.75 } });
        const auto image = drawDialIn (style.scheme, modulated, knobSide);

        // The tick runs from 100 to 149.5 out, 16.5 wide, at full strength.
        EXPECT_TRUE (paintedIn (pixel (image, along (knobCentre, 140.0f, faceplateAngle (0.25f))), style.range)) << style.scheme.name;

        // Three strokes whose outer edges meet at 149.5: about 0.745 alpha where all three lie.
        const auto glowPoint = along (knobCentre, 141.0f, faceplateAngle (0.6f));
        const auto glow = pixel (image, glowPoint);
        // 0.745 x 255 is about 190. The probe sits 141 out at position 0.6, away from the tick at
        // 0.25, so the tick's full strength does not enter the reading.
        EXPECT_NEAR (glow.getAlpha(), 190, 12) << style.scheme.name;
        EXPECT_TRUE (sameColour (glow, style.range, 6)) << style.scheme.name;
        // With no range the point is empty, which shows that the knob does not reach 141 out and
        // that the colour read above belongs to the glow.
        EXPECT_EQ (pixel (drawDialIn (style.scheme, unranged, knobSide), glowPoint).getAlpha(), 0) << style.scheme.name;
    }
}

//==============================================================================
TEST (SmallDials, SteelArtFillsItsShareAroundTheSocketWithALamp)
{
    Dial shared (0.5, { { Props::metallicKnobArt, "vol_png" }, { Props::metallicKnobShare, 0.82 } });
    const auto image = drawDialIn (KV::kMetallic, shared);
    const auto body = paintedBounds (image);
    // The share is the body's width as a part of the dial's side: 0.82 x 100 = 82.
    EXPECT_NEAR (body.getWidth(), 82, 2);
    EXPECT_NEAR (body.getCentreX(), 50, 1);
    // The lamp's white core half way out on radius 41, wherever the value puts it.
    for (float position : { 0.0f, 0.5f, 0.9f })
    {
        // Half of the radius of 41 is 20.5, the distance probed below. Checking three values shows
        // that the lamp turns with the dial and is not fixed in the art.
        Dial dial (position, { { Props::metallicKnobArt, "vol_png" }, { Props::metallicKnobShare, 0.82 } });
        EXPECT_TRUE (paintedIn (pixel (drawDialIn (KV::kMetallic, dial), along (flatCentre, 20.5f, frameworkAngle (position))),
                                juce::Colours::white, 16)) << position;
    }

    // Without a share the body is 80 wide, so the default is 0.8. The horizontal offset of 6 moves
    // its centre from 50 to 56.
    Dial defaultShare (0.5, { { Props::metallicKnobArt, "vol_png" }, { Props::socketDx, 6.0 } });
    const auto shiftedBody = paintedBounds (drawDialIn (KV::kMetallic, defaultShare));
    EXPECT_NEAR (shiftedBody.getWidth(), 80, 2);
    EXPECT_NEAR (shiftedBody.getCentreX(), 56, 1);
}

TEST (SmallDials, TheCompactKnobsPointerFollowsModulationInTheHeadingColour)
{
    const auto& scheme = KV::kHardware;
    // Both dials store 0.5, where the pointer stands upright. The live value of 1.0 must swing it
    // to the end of the sweep.
    Dial still (0.5, { { Props::compactKnobArt, true } }), modulated (0.5, { { Props::compactKnobArt, true }, { Props::live, 1.0 } });
    EXPECT_TRUE (paintedIn (drawDialIn (scheme, still).getPixelAt (50, 35), scheme.heading, 6));
    const auto moved = drawDialIn (scheme, modulated);
    // The pointer must have left the upright position; finding it only at the new angle would not
    // rule out two pointers.
    EXPECT_FALSE (paintedIn (moved.getPixelAt (50, 35), scheme.heading, 6));
    EXPECT_TRUE (paintedIn (pixel (moved, along (flatCentre, 25.0f, frameworkAngle (1.0f))), scheme.heading, 6));
}

TEST (SmallDials, TheCreamKnobsDotShowsTheStoredValueInInk)
{
    const auto& scheme = KV::kHardware;
    // The live value is at the start of the sweep and the stored one in the middle, so a dot that
    // followed modulation would miss the first probe and hit the second.
    Dial modulated (0.5, { { Props::creamKnobArt, true }, { Props::live, 0.0 }, { Props::lo, 0.0 }, { Props::hi, 1.0 } });
    const auto image = drawDialIn (scheme, modulated);
    EXPECT_TRUE (paintedIn (image.getPixelAt (50, 35), scheme.ink, 6));
    // Probes 15 out, the same distance as the dot found above, but at the live position.
    EXPECT_FALSE (paintedIn (pixel (image, along (flatCentre, 15.0f, frameworkAngle (0.0f))), scheme.ink, 6));
}

TEST (DialLamp, AWhiteCoreInAGlowThatFadesOut)
{
    const auto colour = KV::kMetallic.pointer;
    // Knob radius 100: the lamp sits 50 out, core radius 10, glow radius 26.
    const auto image = render (100, 120, 1.0f, [&] (juce::Graphics& g) { FlatDotLookAndFeel::drawLamp (g, { 50, 100 }, 100.0f, 0.0f, colour); });
    // Angle 0 points up, so half the knob radius above (50, 100) puts the lamp's centre at (50,
    // 50).
    EXPECT_TRUE (paintedIn (image.getPixelAt (50, 50), juce::Colours::white, 12));
    // About 9 from the lamp's centre, close to the core's edge at 10, where white has given way to
    // the lamp's colour.
    EXPECT_TRUE (sameColour (image.getPixelAt (50, 59), colour, 24));
    // 20 out is inside the glow's radius of 26 but near its end, so it must be faint without being
    // empty. The pixel at x = 77 is 27 out, just past the glow.
    const auto glow = image.getPixelAt (70, 50);
    EXPECT_GT (glow.getAlpha(), 0);
    EXPECT_LT (glow.getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt (77, 50).getAlpha(), 0);
}

//==============================================================================
TEST (DialArt, TheFirstMatchingArtWinsAndFlatSchemesAlwaysDrawTheDot)
{
    // Names the drawing path a case should take; the switch below turns it into a direct call of
    // that path.
    enum class Drawn { flat, knob, metallicSmall, compact, cream };
    struct Case
    {
        const KV::ColourScheme& scheme;
        bool withSkin;
        DialProps props;
        Drawn expected;
    };
    // Several cases set two kinds of art at once to fix the precedence: knob art beats small steel
    // art, small steel art beats compact art on the steel scheme, and compact art beats cream. On
    // the cream scheme small steel art is ignored, so compact art wins beside it and the dot is
    // drawn when it stands alone. Having no skin gives the dot as well.
    const Case cases[] = {
        { KV::kLight, true, { { Props::knobArt, 0 }, { Props::knobIsModeDial, true } }, Drawn::flat },
        { KV::kDark, true, { { Props::compactKnobArt, true }, { Props::metallicKnobArt, "vol_png" } }, Drawn::flat },
        { KV::kMetallic, false, { { Props::knobArt, 0 } }, Drawn::flat },
        { KV::kHardware, true, { { Props::knobArt, 1 } }, Drawn::knob },
        { KV::kMetallic, true, { { Props::knobArt, 0 }, { Props::metallicKnobArt, "vol_png" } }, Drawn::knob },
        { KV::kMetallic, true, { { Props::compactKnobArt, true }, { Props::metallicKnobArt, "vol_png" } }, Drawn::metallicSmall },
        { KV::kHardware, true, { { Props::compactKnobArt, true }, { Props::metallicKnobArt, "vol_png" } }, Drawn::compact },
        { KV::kHardware, true, { { Props::metallicKnobArt, "vol_png" } }, Drawn::flat },
        { KV::kMetallic, true, { { Props::creamKnobArt, true } }, Drawn::cream },
        { KV::kHardware, true, { { Props::creamKnobArt, true }, { Props::compactKnobArt, true } }, Drawn::compact },
    };

    for (const auto& c : cases)
    {
        Dial dial (0.3, c.props);
        // Only chosen uses the case's skin setting and picks its own art. The reference look is
        // called on a named method, and flat has no skin, so its general entry point ends at the
        // dot.
        DialLook chosen (c.scheme, c.withSkin), reference (c.scheme), flat (c.scheme, false);
        const auto drawn = drawDial (chosen.look, dial);

        const juce::Rectangle<float> bounds (100.0f, 100.0f);
        // The position must equal the value given to the dial above, because the direct calls take
        // it as an argument.
        const auto position = 0.3f, start = frameworkAngle (0), end = frameworkAngle (1);
        const auto expected = render (100, 100, 1.0f, [&] (juce::Graphics& g)
        {
            auto& look = reference.look;
            switch (c.expected)
            {
                case Drawn::flat: flat.look.drawRotarySlider (g, 0, 0, 100, 100, position, start, end, dial); break;
                case Drawn::knob: look.drawKnobDial (g, bounds, position, start, end, dial); break;
                case Drawn::metallicSmall: look.drawMetallicSmallDial (g, bounds, position, start, end, dial); break;
                case Drawn::compact: look.drawCompactKnobDial (g, bounds, position, start, end, dial); break;
                // This method is not given the dial, so it has only the stored position to draw
                // and cannot see live modulation.
                case Drawn::cream: look.drawCreamKnobDial (g, bounds, position, start, end); break;
            }
        });
        // The subtraction gives the case's index in the table. It works because the loop binds c
        // by reference; a copy would have an unrelated address.
        EXPECT_TRUE (samePixels (drawn, expected)) << c.scheme.name << " case " << (&c - cases);
    }
}
