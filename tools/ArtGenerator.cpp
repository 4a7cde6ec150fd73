// Draws the art of the Cream and Steel styles and writes it as PNG files:
//   <out>/general/*.png    the images of the general resource index
//   <out>/metallic/*.png   the images of the metallic resource index
//   <out>/metallic2/random.png   the second "random.png" of the metallic index
//   <out>/contact_sheet.png      every image scaled down and labelled, for review
//
// Usage: ArtGenerator <output dir> [font dir, /usr/share/fonts/truetype/dejavu when left out]
//
// The output repeats byte for byte: every random choice comes from fixed seeds, and the text is set
// in the DejaVu fonts loaded from their files, never in whatever fonts the machine has. All light
// falls from the top left. Knobs and dials carry no pointer mark: the view draws pointers and lamps.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "view/DesignCoordinates.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
    using namespace juce;
    namespace dc = DesignCoordinates;

    // The two typefaces behind all the text drawn here. main() stops unless both were loaded, so
    // the drawing code uses them without a null check.
    struct Fonts
    {
        Typeface::Ptr regular, bold;

        Font get (float height, bool isBold) const { return Font (isBold ? bold : regular).withHeight (height); }
    };

    // Returns a null pointer when the file cannot be read or is empty, and main() turns that into
    // an error. Loading the bytes from a named file keeps the text independent of the fonts
    // installed on the machine.
    Typeface::Ptr loadTypeface (const File& file)
    {
        MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() == 0)
            return {};
        return Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    //==============================================================================
    // Colours

    struct Metal
    {
        // The three stops of a shading ramp. conicalSheen() treats mid as the colour at half light
        // and blends from it towards dark or light on either side.
        Colour light, mid, dark;
    };

    // The functions returned by turnedDial() keep references to these metals, so they have to live
    // as long as the art table does. At namespace scope they do.
    const Metal gold { Colour (0xFFF6E3AE), Colour (0xFFC9A153), Colour (0xFF6E4F1C) };
    const Metal copper { Colour (0xFFF4CDB0), Colour (0xFFC27A4E), Colour (0xFF66331A) };
    const Metal steel { Colour (0xFFF4F4F1), Colour (0xFFB4B5B3), Colour (0xFF55575A) };

    const Colour creamInk (0xFF2A231E);
    const Colour creamHeading (0xFFECD4BE);
    const Colour steelInk (0xFF1C1A17);
    const Colour enamelTop (0xFFF0E6CF);
    const Colour enamelBottom (0xFFE3D5B6);
    const Colour darkEnamel (0xFF373130);

    // Light from the top left: how lit a surface facing the given angle is (0 away, 1 toward).
    constexpr float lightAngle = -2.3561945f; // atan2 of (-1, -1): up and to the left
    // Angles here run from the x axis with y pointing down, so they grow clockwise on screen. -135
    // degrees (top left) gives 1, +45 degrees (bottom right) gives 0, and the two directions
    // across the light give 0.5.
    float litness (float angle) { return 0.5f + 0.5f * std::cos (angle - lightAngle); }

    // The gradient runs from corner to corner of the box. Passing the dark colour first turns a
    // raised look into a recessed one, which the bevels, sockets and screws below rely on.
    ColourGradient topLeftLight (Rectangle<float> r, Colour lit, Colour shaded)
    {
        return ColourGradient (lit, r.getX(), r.getY(), shaded, r.getRight(), r.getBottom(), false);
    }

    // Both ends share x = 0, so the colour varies with y alone and the result does not depend on
    // where the rectangle lies horizontally.
    ColourGradient vertical (Rectangle<float> r, Colour top, Colour bottom)
    {
        return ColourGradient (top, 0, r.getY(), bottom, 0, r.getBottom(), false);
    }

    Rectangle<float> circle (Point<float> c, float r) { return { c.x - r, c.y - r, 2 * r, 2 * r }; }

    Rectangle<float> toRect (const dc::Box& b) { return { b.x, b.y, b.w, b.h }; }

    // A soft shadow all round a disc, the same on every side so the disc stays centred in its art.
    void discShadow (Graphics& g, Point<float> c, float r, float spread, float alpha)
    {
        // The radial gradient spans r + spread, not r. The extra stop in the next line holds the
        // full alpha out to the edge of the disc, so the fade takes place just outside it: with r
        // = 100 and spread = 4.5 it starts at 100 / 104.5 = 0.957. The disc itself is painted over
        // the dark middle afterwards.
        ColourGradient shade (Colours::black.withAlpha (alpha), c.x, c.y, Colours::transparentBlack, c.x + r + spread, c.y, true);
        shade.addColour (r / (r + spread), Colours::black.withAlpha (alpha));
        g.setGradientFill (shade);
        g.fillEllipse (circle (c, r + spread));
    }

    // Stacks translucent rounded rectangles from the widest to the tightest. Near the shape all
    // the layers overlap and at the rim just one is left, which makes the soft falloff. With alpha
    // 0.35 and 8 layers the overlap adds up to about 0.30, a little under alpha. The area under
    // the shape is darkened too, so the shadow has to be drawn before the shape.
    void roundedShadow (Graphics& g, Rectangle<float> r, float corner, float spread, float alpha, int layers = 8)
    {
        for (int i = layers; i > 0; --i)
        {
            // i equal to layers gives the full spread and i = 1 the smallest step. The corner
            // radius grows by the same amount, which keeps the outlines parallel.
            const float grow = spread * (float) i / (float) layers;
            g.setColour (Colours::black.withAlpha (alpha / (float) layers));
            g.fillRoundedRectangle (r.expanded (grow), corner + grow);
        }
    }

    // Faint lines along the grain: brushed metal without per-pixel noise (horizontal, so a
    // three-slice stretch keeps it intact).
    void brushedGrain (Graphics& g, Rectangle<float> area, Random& rng, float spacing, float strength, float thickness)
    {
        // The gap to the next line varies between 0.5 and 1.5 times spacing, so spacing must be
        // above zero or the loop would not end. Four values are drawn from rng per line. Changing
        // that number, the spacing or the area changes whatever is drawn later from the same
        // generator.
        for (float y = area.getY(); y < area.getBottom(); y += spacing * (0.5f + rng.nextFloat()))
        {
            const bool bright = rng.nextBool();
            g.setColour ((bright ? Colours::white : Colours::black).withAlpha (strength * (0.3f + 0.7f * rng.nextFloat())));
            // The thickness also varies from 0.5 to 1.5 times its nominal value, so the last line
            // can hang over the bottom of the area. drawPill(), drawSliderCap() and steelPlate()
            // set a clip region before they call this.
            g.fillRect (area.getX(), y, area.getWidth(), thickness * (0.5f + rng.nextFloat()));
        }
    }

    //==============================================================================
    // Turned metal dials: a skirt (knurled, fluted or stepped) and a cap with a conical sheen.

    void conicalSheen (Graphics& g, Point<float> c, float r, const Metal& metal)
    {
        // One wedge per degree builds the angular gradient, since the gradients used here are
        // linear or radial.
        constexpr int wedges = 360;
        const float step = MathConstants<float>::twoPi / (float) wedges;
        for (int i = 0; i < wedges; ++i)
        {
            const float a = (float) i * step;
            // Spun metal shines where the grooves run across the light: twice per turn.
            const float shine = 0.5f + 0.5f * std::cos (2.0f * (a - lightAngle));
            // The two-fold shine is mixed with the one-sided light so that the two bright sectors
            // differ. Towards the light lit is 1.0, directly opposite it is 0.65, and at right
            // angles to it 0.175.
            const float lit = 0.65f * shine + 0.35f * litness (a);
            // Splits the ramp at 0.5 and stretches each half back to 0..1. For example 0.65 gives
            // mid blended 30% towards light, and 0.175 gives dark blended 35% towards mid.
            const auto colour = lit > 0.5f ? metal.mid.interpolatedWith (metal.light, (lit - 0.5f) * 2)
                                           : metal.dark.interpolatedWith (metal.mid, lit * 2);
            Path wedge;
            // JUCE measures pie angles clockwise from twelve o'clock, while a runs from the x
            // axis, hence the added quarter turn. Each wedge is 1.2 steps wide so that it overlaps
            // its neighbours; wedges that merely touched would show antialiased seams.
            wedge.addPieSegment (circle (c, r), a + MathConstants<float>::halfPi - step * 0.6f,
                                 a + MathConstants<float>::halfPi + step * 0.6f, 0);
            g.setColour (colour);
            g.fillPath (wedge);
        }
    }

    // r is the outer edge of the ring. A stroke is centred on its path, so the path is pulled in
    // by half the width and the ring covers r - width to r. Swapping lit and shaded makes the ring
    // look sunk instead of raised.
    void bevelRing (Graphics& g, Point<float> c, float r, float width, Colour lit, Colour shaded)
    {
        g.setGradientFill (topLeftLight (circle (c, r), lit, shaded));
        g.drawEllipse (circle (c, r - width / 2), width);
    }

    // Paints light ridges over the skirt gradient that is already there; the gaps between them let
    // that gradient show as the valleys. With 90 ridges the pitch is 4 degrees and a ridge takes
    // 0.44 of it, or 1.76 degrees.
    void knurledSkirt (Graphics& g, Point<float> c, float outer, float inner, const Metal& metal, int ridges)
    {
        const float step = MathConstants<float>::twoPi / (float) ridges;
        for (int i = 0; i < ridges; ++i)
        {
            const float a = (float) i * step;
            const float lit = litness (a);
            Path ridge;
            // The last argument is the inner radius as a share of the outer one, which cuts the
            // pie slice down to a piece of the ring between inner and outer.
            ridge.addPieSegment (circle (c, outer), a + MathConstants<float>::halfPi - step * 0.22f,
                                 a + MathConstants<float>::halfPi + step * 0.22f, inner / outer);
            g.setColour (metal.light.withAlpha (0.15f + 0.45f * lit));
            g.fillPath (ridge);
        }
    }

    // Long grooves cut across the skirt, each shaded as a hollow lit from the top left.
    void flutedSkirt (Graphics& g, Point<float> c, float outer, float inner, const Metal& metal, int flutes)
    {
        const float step = MathConstants<float>::twoPi / (float) flutes;
        // These scale a unit circle into one groove. The width follows the pitch: a groove takes
        // 0.4 of the arc between two flutes at the outer radius, so more flutes give narrower
        // grooves and not overlapping ones.
        const float halfLength = (outer - inner) * 0.5f, halfWidth = outer * step * 0.2f;
        for (int i = 0; i < flutes; ++i)
        {
            // The half step puts the first groove beside the x axis rather than on it: with 20
            // flutes the first lies at 9 degrees.
            const float a = ((float) i + 0.5f) * step;
            const float lit = litness (a);
            const auto centre = c + Point<float> (std::cos (a), std::sin (a)) * (outer + inner) * 0.5f;
            // The order matters: scale the unit circle, turn its x axis along the radius, then
            // move it to the middle of the skirt. Turning after the move would swing the groove
            // round the origin of the image.
            const auto place = AffineTransform::scale (halfLength, halfWidth).rotated (a).translated (centre);

            // The gradient is written in the unit circle's coordinates, so its fill needs the same
            // transform as the path below. Its dark centre goes from alpha 0.6 on the side away
            // from the light to 0.3 on the side facing it.
            ColourGradient hollow (metal.dark.withAlpha (0.6f - 0.3f * lit), 0, 0, metal.dark.withAlpha (0.0f), 1, 0, true);
            Path groove;
            groove.addEllipse (-1, -1, 2, 2);
            g.setFillType (FillType (hollow).transformed (place));
            g.fillPath (groove, place);

            // The far wall of the groove catches the light.
            Path wall;
            wall.addCentredArc (0, 0, 1, 1, 0, lightAngle - a - 0.9f, lightAngle - a + 0.9f, true);
            g.setColour (metal.light.withAlpha (0.2f + 0.4f * lit));
            g.strokePath (wall, PathStrokeType (0.2f), place);
        }
    }

    // variant 0: knurled skirt; 1: fluted skirt; 2: stepped, smooth skirt.
    void drawTurnedDial (Graphics& g, Point<float> c, float r, const Metal& metal, int variant)
    {
        // The dial is built from the bottom up: shadow, skirt, rim, chamfer, cap, rings, sheen.
        // Each step paints over part of the one before, so the order cannot be changed freely.
        discShadow (g, c, r, r * 0.045f, 0.5f);

        g.setGradientFill (topLeftLight (circle (c, r), metal.light, metal.dark));
        g.fillEllipse (circle (c, r));

        // The skirt runs from this radius out to the rim. The stepped variant has a narrower one,
        // which leaves more room for its wide chamfer.
        const float skirtInner = variant == 2 ? r * 0.86f : r * 0.8f;
        // A variant other than 0 or 1 falls through to the stepped skirt. There the ring is dark
        // towards the light and light away from it, so it looks like a step cut into the metal.
        if (variant == 0)
            knurledSkirt (g, c, r * 0.985f, skirtInner, metal, 90);
        else if (variant == 1)
            flutedSkirt (g, c, r * 0.99f, skirtInner, metal, 20);
        else
            bevelRing (g, c, r * 0.93f, r * 0.05f, metal.dark.withAlpha (0.7f), metal.light.withAlpha (0.8f));

        // Drawn after the skirt so that this ring, from 0.98 r to r, covers the outer ends of the
        // ridges and grooves and gives the dial a clean edge.
        bevelRing (g, c, r, r * 0.02f, metal.light.withAlpha (0.9f), metal.dark);

        // Chamfer down to the cap: bright where it faces the light.
        const float cap = variant == 2 ? r * 0.74f : r * 0.76f;
        // The width is exactly the distance from the skirt to the cap, so the ring fills the gap
        // between them: 0.04 r for variants 0 and 1, 0.12 r for variant 2. cap must stay smaller
        // than skirtInner.
        bevelRing (g, c, skirtInner, skirtInner - cap, metal.light, metal.dark.darker (0.3f));
        conicalSheen (g, c, cap, metal);

        // Turning rings on the cap.
        for (int i = 1; i < 7; ++i)
        {
            // Six faint rings at sevenths of the cap radius, alternating black and white. The
            // minimum line width matters for small art: the 370 pixel dial has r of about 170,
            // where r * 0.004 would be just 0.68 pixels.
            g.setColour ((i % 2 == 0 ? Colours::white : Colours::black).withAlpha (0.06f));
            g.drawEllipse (circle (c, cap * (float) i / 7.0f), std::max (1.0f, r * 0.004f));
        }
        // The colours are swapped compared with the chamfer, so the seam between chamfer and cap
        // looks like a thin groove.
        bevelRing (g, c, cap, r * 0.018f, metal.dark.darker (0.4f), metal.light);

        // Soft sheen on the lit shoulder.
        ColourGradient sheen (Colours::white.withAlpha (0.35f), c.x - r * 0.45f, c.y - r * 0.45f,
                              Colours::white.withAlpha (0.0f), c.x - r * 0.05f, c.y - r * 0.05f, true);
        g.setGradientFill (sheen);
        // The sheen fades out about 0.57 r from its centre, which lies 0.64 r from the middle, so
        // it would reach past the rim. Filling the dial's own circle cuts it off there.
        g.fillEllipse (circle (c, r));
    }

    //==============================================================================
    // Moulded knobs of the cream style: a dark or cream body with grip flutes and a domed top.

    struct Moulding
    {
        // rim colours both the thin outer edge and the hollows of the grip flutes; lit and shaded
        // are the ends of the body and dome gradients.
        Colour lit, shaded, rim;
    };

    const Moulding darkMoulding { Colour (0xFF4A423C), Colour (0xFF141110), Colour (0xFF0A0908) };
    const Moulding creamMoulding { Colour (0xFFFBF4E4), Colour (0xFFB9A27B), Colour (0xFF7D6A4E) };

    // Paints from the outside in: shadow, rim disc, body at 0.97 r so that 3% of the rim stays
    // visible, grip hollows, then the domed top over the inner part of the body.
    void drawMouldedKnob (Graphics& g, Point<float> c, float r, const Moulding& m, int flutes)
    {
        discShadow (g, c, r, r * 0.06f, 0.55f);
        g.setColour (m.rim);
        g.fillEllipse (circle (c, r));

        g.setGradientFill (topLeftLight (circle (c, r), m.lit, m.shaded));
        g.fillEllipse (circle (c, r * 0.97f));

        const float step = MathConstants<float>::twoPi / (float) flutes;
        for (int i = 0; i < flutes; ++i)
        {
            const float a = (float) i * step;
            // The hollows sit at 0.93 r with a radius of 0.07 r, so they just reach the outline of
            // the knob. With 28 flutes the centres are about 0.21 r apart and the hollows 0.14 r
            // wide, which keeps them separate.
            const auto centre = c + Point<float> (std::cos (a), std::sin (a)) * r * 0.93f;
            ColourGradient groove (m.rim.withAlpha (0.5f), centre.x, centre.y, m.rim.withAlpha (0.0f),
                                   centre.x + r * 0.07f, centre.y, true);
            g.setGradientFill (groove);
            g.fillEllipse (circle (centre, r * 0.07f));
        }

        // Domed top, lit from the top left, with a soft highlight.
        const float top = r * 0.78f;
        // This disc is shaded the other way round, dark at the top left, and is 0.02 r larger than
        // the dome drawn over it. The narrow ring left showing looks like a groove between body
        // and dome.
        g.setGradientFill (topLeftLight (circle (c, top), m.shaded.interpolatedWith (m.lit, 0.35f), m.lit));
        g.fillEllipse (circle (c, top + r * 0.02f));
        ColourGradient dome (m.lit.brighter (0.15f), c.x - top * 0.35f, c.y - top * 0.4f,
                             m.shaded.interpolatedWith (m.lit, 0.5f), c.x + top * 0.9f, c.y + top * 0.9f, true);
        g.setGradientFill (dome);
        g.fillEllipse (circle (c, top));
        // The gradient ends at the same distance as the radius of the circle filled below, so the
        // highlight fades to nothing at its edge and shows no outline.
        ColourGradient glint (Colours::white.withAlpha (0.45f), c.x - top * 0.4f, c.y - top * 0.45f,
                              Colours::white.withAlpha (0.0f), c.x - top * 0.4f + top * 0.45f, c.y - top * 0.45f, true);
        g.setGradientFill (glint);
        g.fillEllipse (circle ({ c.x - top * 0.4f, c.y - top * 0.45f }, top * 0.45f));
    }

    //==============================================================================
    // Keys, plates and slider caps.

    void drawCreamKeyBody (Graphics& g, Rectangle<float> body, float corner)
    {
        // The shadow is moved down by 0.08 of the corner radius and spreads by 0.12 of it, so it
        // reaches 0.2 corner radii below the key. The caller has to leave at least that margin in
        // the image.
        roundedShadow (g, body.translated (0, corner * 0.08f), corner, corner * 0.12f, 0.35f);
        // Side wall below the key face.
        g.setGradientFill (vertical (body, Colour (0xFFD2BF98), Colour (0xFFA48F6A)));
        g.fillRoundedRectangle (body, corner);
        // The face loses 7% of the height at the bottom and then 1.2% on all sides, which leaves
        // the side wall visible as a strip below it. For a body 80 high the strip is 5.6 + 0.96,
        // about 6.6 pixels.
        const auto face = body.withTrimmedBottom (body.getHeight() * 0.07f).reduced (body.getHeight() * 0.012f);
        g.setGradientFill (vertical (face, enamelTop.brighter (0.06f), enamelBottom));
        g.fillRoundedRectangle (face, corner * 0.95f);
        // Lit top edge.
        g.setGradientFill (vertical (face, Colours::white.withAlpha (0.8f), Colours::white.withAlpha (0.0f)));
        // The stroke is 0.025 of the face height wide and its path is inset by 0.015, so it stays
        // just inside the face. The gradient fades it out towards the bottom.
        g.drawRoundedRectangle (face.reduced (face.getHeight() * 0.015f), corner * 0.93f, face.getHeight() * 0.025f);
    }

    // A plate with rounded ends; roundness 1 makes the ends half circles.
    void drawPill (Graphics& g, Rectangle<float> body, float roundness, bool pressed, Random& rng)
    {
        // Half the height times roundness: a body 660 high with roundness 0.94 gets a radius of
        // about 310 instead of 330.
        const float radius = body.getHeight() / 2 * roundness;
        roundedShadow (g, body, radius, body.getHeight() * 0.035f, 0.5f);
        g.setGradientFill (vertical (body, Colour (0xFF6C6D6E), Colour (0xFF2C2D2F)));
        g.fillRoundedRectangle (body, radius);

        // The dark body stays visible as a rim round the face. The radius of the face is worked
        // out again from its own height, so both outlines keep the same roundness.
        const auto face = body.reduced (body.getHeight() * 0.045f);
        const float faceRadius = face.getHeight() / 2 * roundness;
        // A pressed plate gets its gradient reversed, darker at the top than at the bottom, and so
        // looks like a hollow instead of a raised surface.
        if (pressed)
            g.setGradientFill (vertical (face, Colour (0xFF8E8F8E), Colour (0xFFC5C6C3)));
        else
            g.setGradientFill (vertical (face, Colour (0xFFF1F1EE), Colour (0xFFA2A3A2)));
        g.fillRoundedRectangle (face, faceRadius);

        // The clip lasts until the end of the function. Grain, shade and highlight are thereby
        // held inside the rounded face, which matters for the grain because its lines are plain
        // rectangles across the full width.
        Graphics::ScopedSaveState state (g);
        Path facePath;
        facePath.addRoundedRectangle (face, faceRadius);
        g.reduceClipRegion (facePath);
        // Spacing and thickness are shares of the face height, so the grain scales with the plate.
        // It takes its values from the image's generator, so the result depends on the seed that
        // render() passed.
        brushedGrain (g, face, rng, face.getHeight() / 90, 0.1f, face.getHeight() / 300);
        if (pressed)
        {
            g.setGradientFill (vertical (face, Colours::black.withAlpha (0.35f), Colours::black.withAlpha (0.0f)));
            g.fillRect (face.withHeight (face.getHeight() * 0.3f));
        }
        else
        {
            g.setGradientFill (vertical (face, Colours::white.withAlpha (0.7f), Colours::white.withAlpha (0.0f)));
            g.drawRoundedRectangle (face.reduced (face.getHeight() * 0.01f), faceRadius, face.getHeight() * 0.03f);
        }
    }

    // A machined slider cap lying across its rail, with an index stripe.
    void drawSliderCap (Graphics& g, Rectangle<float> body, Colour stripe, Random& rng)
    {
        const float corner = body.getHeight() * 0.14f;
        roundedShadow (g, body, corner, body.getHeight() * 0.035f, 0.45f);
        g.setGradientFill (vertical (body, Colour (0xFF727476), Colour (0xFF26282A)));
        g.fillRoundedRectangle (body, corner);

        // The uncovered 7% of the body round the face serves as the dark side of the cap.
        const auto face = body.reduced (body.getHeight() * 0.07f);
        g.setGradientFill (vertical (face, steel.light, steel.mid.darker (0.15f)));
        g.fillRoundedRectangle (face, corner * 0.7f);
        {
            Graphics::ScopedSaveState state (g);
            // The clip keeps the last grain line from hanging over the bottom of the face. The
            // enclosing block ends it before the grooves and the stripe are drawn.
            g.reduceClipRegion (face.toNearestInt());
            brushedGrain (g, face, rng, face.getHeight() / 60, 0.12f, face.getHeight() / 250);
        }

        // Grip grooves either side of the index stripe.
        const float cy = face.getCentreY();
        for (int side : { -1, 1 })
            for (int k = 1; k <= 2; ++k)
            {
                // Places the two grooves on each side at 0.27 and 0.41 of the face height from the
                // centre, clear of the index stripe, which ends at 0.07. Each is a dark line with
                // a light one directly below it, which makes it look cut in.
                const float y = cy + (float) side * face.getHeight() * (0.13f + 0.14f * (float) k);
                g.setColour (Colours::black.withAlpha (0.35f));
                g.fillRect (face.getX() + face.getWidth() * 0.06f, y, face.getWidth() * 0.88f, face.getHeight() * 0.025f);
                g.setColour (Colours::white.withAlpha (0.55f));
                g.fillRect (face.getX() + face.getWidth() * 0.06f, y + face.getHeight() * 0.025f, face.getWidth() * 0.88f,
                            face.getHeight() * 0.02f);
            }

        const auto band = Rectangle<float> (face.getX(), cy - face.getHeight() * 0.07f, face.getWidth(), face.getHeight() * 0.14f);
        g.setGradientFill (vertical (band, stripe.brighter (0.4f), stripe.darker (0.5f)));
        g.fillRect (band);

        // Drawn last so that the edge light also runs over the ends of the stripe and the face
        // looks like one piece.
        g.setGradientFill (topLeftLight (face, Colours::white.withAlpha (0.8f), Colours::black.withAlpha (0.3f)));
        g.drawRoundedRectangle (face, corner * 0.7f, body.getHeight() * 0.02f);
    }

    //==============================================================================
    // Small metallic buttons that carry their own legend, drawn at their own pixel size.

    struct Canvas
    {
        // What a drawing function gets for one image. The references are valid during that call
        // alone, and rng is shared by everything drawn in it. w and h are pixels of the image; the
        // faceplates add a transform and then work in design units, where these two no longer
        // apply.
        Graphics& g;
        float w, h;
        const Fonts& fonts;
        Random& rng;
    };

    // The plate's place in a small button. The margins leave room for the soft shadow of
    // drawPill(): in an image 44 high the body is 40 high and its shadow reaches 1.4 pixels out.
    // Legends, glyphs and lamps are placed from this same rectangle, so changing it moves them
    // along with the plate.
    Rectangle<float> buttonBody (const Canvas& c)
    {
        return { 1.5f, 1.5f, c.w - 3.0f, c.h - 4.0f };
    }

    // With round set, the body is narrowed round its centre and keeps its height. In a 50 by 48
    // image it goes from 47 by 44 to 44 by 44. As the centre does not move, callers can go on
    // using the centre of buttonBody() for their glyph.
    void drawButtonPlate (const Canvas& c, bool round)
    {
        auto body = buttonBody (c);
        if (round)
            body = body.withSizeKeepingCentre (std::min (body.getWidth(), body.getHeight()), body.getHeight());
        drawPill (c.g, body, 1.0f, false, c.rng);
    }

    // Ink pressed into the plate: a light edge below the dark legend.
    void engrave (Graphics& g, const Path& legend, Colour ink, float depth)
    {
        // The light copy goes first and is moved down by depth, so the ink covers it except for a
        // thin line along the lower edges.
        g.setColour (Colours::white.withAlpha (0.55f));
        g.fillPath (legend, AffineTransform::translation (0, depth));
        g.setColour (ink);
        g.fillPath (legend);
    }

    // The text as a path on the area's horizontal line, its capitals centred on the area vertically.
    Path textPath (const Font& font, const String& text, Rectangle<float> area, Justification justification)
    {
        GlyphArrangement capital;
        capital.addLineOfText (font, "H", 0, 0);
        const float capHeight = capital.getBoundingBox (0, -1, true).getHeight();

        GlyphArrangement glyphs;
        // The line is laid out at the origin because its width is needed first to find the
        // starting x. The finished path is then moved into place in one step. The text is neither
        // wrapped nor shrunk, so a line wider than the area runs over its sides.
        glyphs.addLineOfText (font, text, 0, 0);
        const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
        float x = area.getX() + (area.getWidth() - width) / 2;
        // The horizontal flags alone are read: centredLeft contains the left flag and starts at
        // the left edge, while centred has neither flag and keeps the middle position set above.
        if (justification.testFlags (Justification::left))
            x = area.getX();
        else if (justification.testFlags (Justification::right))
            x = area.getRight() - width;

        Path path;
        glyphs.createPath (path);
        path.applyTransform (AffineTransform::translation (x, area.getCentreY() + capHeight / 2));
        return path;
    }

    // The font height depends on the image height alone: 44 pixels give 18.5. A longer word
    // therefore needs a wider entry in the art table, because the text is not fitted to the plate.
    void drawLegendButton (const Canvas& c, const String& legend)
    {
        drawButtonPlate (c, false);
        const auto body = buttonBody (c);
        engrave (c.g, textPath (c.fonts.get (c.h * 0.42f, true), legend, body, Justification::centred), steelInk, 1.0f);
    }

    // The tip lies 0.5 size ahead of the centre and the base 0.4 behind it, with 0.55 above and
    // below. Size 10 gives a triangle 9 long and 11 high. d mirrors it for the left direction.
    Path triangle (Point<float> centre, float size, bool right)
    {
        const float d = right ? 1.0f : -1.0f;
        Path p;
        p.addTriangle (centre.x + d * size * 0.5f, centre.y, centre.x - d * size * 0.4f, centre.y - size * 0.55f,
                       centre.x - d * size * 0.4f, centre.y + size * 0.55f);
        return p;
    }

    // Two smaller triangles are placed evenly about the centre, so the same offsets serve both
    // directions. In an image 50 high size is 17: each triangle is 12.2 long, their centres are
    // 12.9 apart, and a gap of about 0.7 pixels stays between them.
    void drawArrowPlate (const Canvas& c, bool right, bool doubled)
    {
        drawButtonPlate (c, true);
        const auto centre = buttonBody (c).getCentre();
        const float size = c.h * 0.34f;
        Path glyph;
        if (doubled)
        {
            glyph.addPath (triangle (centre.translated (-size * 0.38f, 0), size * 0.8f, right));
            glyph.addPath (triangle (centre.translated (size * 0.38f, 0), size * 0.8f, right));
        }
        else
        {
            // The centre of gravity of the triangle lies 0.1 size behind the point it is built
            // round. Moving it 0.05 size towards its tip halves that offset, so the arrow looks
            // better centred.
            glyph = triangle (centre.translated ((right ? 1.0f : -1.0f) * size * 0.05f, 0), size, right);
        }
        engrave (c.g, glyph, steelInk, 1.0f);
    }

    // In an image 50 high the bars are 20 long and 3.75 thick. For the plus the two bars overlap
    // in the middle; the path keeps the default non-zero winding, so the crossing is filled and
    // not cut out.
    void drawSignPlate (const Canvas& c, bool plus)
    {
        drawButtonPlate (c, true);
        const auto centre = buttonBody (c).getCentre();
        const float arm = c.h * 0.2f, bar = c.h * 0.075f;
        Path glyph;
        glyph.addRectangle (centre.x - arm, centre.y - bar / 2, 2 * arm, bar);
        if (plus)
            glyph.addRectangle (centre.x - bar / 2, centre.y - arm, bar, 2 * arm);
        engrave (c.g, glyph, steelInk, 1.0f);
    }

    void drawGearPlate (const Canvas& c)
    {
        drawButtonPlate (c, true);
        const auto centre = buttonBody (c).getCentre();
        const float outer = c.h * 0.27f;
        Path gear;
        // 32 points make 8 teeth of four points each: two on the outer radius, then two at 0.66 of
        // it. Straight lines between them form the flanks.
        for (int i = 0; i < 32; ++i)
        {
            const float a = (float) i * MathConstants<float>::twoPi / 32;
            const float radius = (i % 4) < 2 ? outer : outer * 0.66f;
            const Point<float> p (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a));
            if (i == 0)
                gear.startNewSubPath (p);
            else
                gear.lineTo (p);
        }
        gear.closeSubPath();
        gear.addEllipse (circle (centre, outer * 0.34f));
        // Even-odd filling turns the circle in the middle into a hole. With non-zero winding the
        // outcome would depend on the directions in which the outline and the circle run.
        gear.setUsingNonZeroWinding (false);
        engrave (c.g, gear, steelInk, 1.0f);
    }

    // The colours of a lamp lens from its bright spot to its edge. lit adds the halo and
    // strengthens the small reflection; it does not choose the colours, so a lamp needs a fitting
    // set of both.
    struct LampGlass
    {
        Colour core, glass, edge;
        bool lit;
    };

    // lamp() keeps a reference to the glass it is given, so these have to outlive the art table,
    // like the metals above.
    const LampGlass redLit { Colour (0xFFFFE2D0), Colour (0xFFF0301E), Colour (0xFF8A120C), true };
    const LampGlass redUnlit { Colour (0xFF8A3A30), Colour (0xFF5E1C17), Colour (0xFF2C0D0B), false };
    const LampGlass creamLit { Colour (0xFFFFFBEA), Colour (0xFFF6D58C), Colour (0xFFB07F34), true };
    const LampGlass creamUnlit { Colour (0xFFB9B09E), Colour (0xFF7E7566), Colour (0xFF3E3932), false };

    void drawLampButton (const Canvas& c, const LampGlass& glass)
    {
        drawButtonPlate (c, false);
        const auto body = buttonBody (c);
        // Half a body height in from the left is the centre of the plate's round end, so the lamp
        // sits concentric with it.
        const Point<float> lamp (body.getX() + body.getHeight() * 0.5f, body.getCentreY());
        const float r = body.getHeight() * 0.17f;

        c.g.setColour (Colour (0xFF1E1D1C));
        c.g.fillEllipse (circle (lamp, r * 1.3f));
        if (glass.lit)
        {
            // Drawn over the dark bezel but below the lens, so the glow spills onto the bezel and
            // the plate while the lens keeps a sharp edge. In an image 50 high it reaches 17
            // pixels, inside the plate's end radius of 23.
            ColourGradient halo (glass.glass.withAlpha (0.55f), lamp.x, lamp.y, glass.glass.withAlpha (0.0f), lamp.x + r * 2.2f, lamp.y, true);
            c.g.setGradientFill (halo);
            c.g.fillEllipse (circle (lamp, r * 2.2f));
        }
        // The gradient starts up and to the left of the lamp's centre, so the bright core looks
        // lit from there. The glass colour is set at 45% of the way to the edge colour.
        ColourGradient lens (glass.core, lamp.x - r * 0.3f, lamp.y - r * 0.3f, glass.edge, lamp.x + r, lamp.y + r, true);
        lens.addColour (0.45, glass.glass);
        c.g.setGradientFill (lens);
        c.g.fillEllipse (circle (lamp, r));
        c.g.setColour (Colours::white.withAlpha (glass.lit ? 0.7f : 0.35f));
        c.g.fillEllipse (circle (lamp.translated (-r * 0.35f, -r * 0.35f), r * 0.28f));

        // The legend is centred in what remains to the right of the bezel, not on the whole plate.
        // For a 72 by 50 image that is 69 - 33.2 - 5.5, about 30 pixels.
        const auto legendArea = body.withTrimmedLeft (body.getHeight() * 0.5f + r * 1.3f).withTrimmedRight (body.getHeight() * 0.12f);
        engrave (c.g, textPath (c.fonts.get (c.h * 0.3f, true), "ON", legendArea, Justification::centred), steelInk, 1.0f);
    }

    //==============================================================================
    // Faceplates, drawn in the view's design coordinates.

    void printText (Graphics& g, const Font& font, const String& text, Rectangle<float> area, Justification justification,
                    Colour ink, float embossAlpha)
    {
        // Works like engrave(), but the light lower edge can be left out: with embossAlpha 0 the
        // ink is printed alone, as the cream faceplate does for its titles.
        const auto legend = textPath (font, text, area, justification);
        if (embossAlpha > 0)
        {
            g.setColour (Colours::white.withAlpha (embossAlpha));
            g.fillPath (legend, AffineTransform::translation (0, 0.6f));
        }
        g.setColour (ink);
        g.fillPath (legend);
    }

    void printTitle (Graphics& g, const Fonts& fonts, const dc::Panel& panel, Colour ink, float embossAlpha)
    {
        // A panel without a title is valid and gets no text. The place comes from titleBox(), so
        // both faceplates put a title in the same spot.
        if (panel.title != nullptr)
            printText (g, fonts.get (10.5f, true).withExtraKerningFactor (0.09f), panel.title, toRect (dc::titleBox (panel)),
                       Justification::centredLeft, ink, embossAlpha);
    }

    // Tick marks round a dial; the ends of the sweep get a dot.
    void printScale (Graphics& g, Point<float> c, float inner, float outer, float start, float end, Colour ink, int majors)
    {
        // 11 majors give 40 steps and so 41 ticks, every fourth of them major; 6 majors give 20
        // steps. majors must be 2 or more, because the angle below is divided by the number of
        // steps.
        const int minorsPerMajor = 4;
        const int ticks = (majors - 1) * minorsPerMajor;
        for (int i = 0; i <= ticks; ++i)
        {
            const float a = start + (end - start) * (float) i / (float) ticks;
            const bool major = i % minorsPerMajor == 0;
            // Major and minor ticks end at the same outer radius; the minor ones start 45% of the
            // way out and so are shorter.
            const float from = major ? inner : inner + (outer - inner) * 0.45f;
            // Dial angles count clockwise from twelve o'clock, unlike those of litness(), hence
            // sine for x and minus cosine for y.
            const Point<float> dir (std::sin (a), -std::cos (a));
            // The alpha is multiplied rather than set, so an ink that is already translucent stays
            // so: ink at 0.8 gives major ticks at 0.72.
            g.setColour (ink.withMultipliedAlpha (major ? 0.9f : 0.55f));
            g.drawLine ({ c + dir * from, c + dir * outer }, major ? 1.1f : 0.6f);
        }
        // The dots set no colour of their own. The last tick of the loop is a major one, so they
        // get the ink at 0.9 of its alpha; drawing anything else in between would change them.
        for (float a : { start, end })
        {
            const Point<float> dir (std::sin (a), -std::cos (a));
            g.fillEllipse (circle (c + dir * (outer + dc::scaleEndDotGap), dc::scaleEndDotRadius));
        }
    }

    // A recessed collar that the knob sits in.
    void printSocket (Graphics& g, Point<float> c, float r, Colour well)
    {
        // All three layers are darker at the top left than at the bottom right, the reverse of a
        // raised part, so the knob appears to sit in a hole. The second disc is 1 unit smaller and
        // leaves a thin wall; the ring lies just outside it.
        g.setGradientFill (topLeftLight (circle (c, r), well.darker (0.6f), well.brighter (0.4f)));
        g.fillEllipse (circle (c, r));
        g.setGradientFill (topLeftLight (circle (c, r), well.darker (0.3f), well));
        g.fillEllipse (circle (c, r - 1.0f));
        g.setGradientFill (topLeftLight (circle (c, r + 1), Colours::black.withAlpha (0.25f), Colours::white.withAlpha (0.5f)));
        g.drawEllipse (circle (c, r + 0.5f), 0.8f);
    }

    void printWell (Graphics& g, Rectangle<float> r, float corner, Colour well)
    {
        g.setColour (well);
        g.fillRoundedRectangle (r, corner);
        // Inner shadow under the lit top edge.
        const auto lip = r.withHeight (std::min (r.getHeight() * 0.5f, 4.0f));
        // The shade covers the top 4 units, or half the height of a shallow well, and fades out
        // within that strip.
        g.setGradientFill (vertical (lip, Colours::black.withAlpha (0.45f), Colours::black.withAlpha (0.0f)));
        g.fillRoundedRectangle (lip, corner);
        // The outline lies half a unit outside the well with its corner enlarged to match, so it
        // frames the well without covering its edge.
        g.setGradientFill (topLeftLight (r, Colours::black.withAlpha (0.35f), Colours::white.withAlpha (0.45f)));
        g.drawRoundedRectangle (r.expanded (0.5f), corner + 0.5f, 0.8f);
    }

    // The inner disc has the gradient reversed, which makes the head look dished inside its rim.
    // slotAngle is in radians from the x axis.
    void printScrew (Graphics& g, Point<float> c, float r, float slotAngle)
    {
        discShadow (g, c, r, 1.0f, 0.35f);
        g.setGradientFill (topLeftLight (circle (c, r), steel.light, steel.dark));
        g.fillEllipse (circle (c, r));
        g.setGradientFill (topLeftLight (circle (c, r), steel.dark, steel.light));
        g.fillEllipse (circle (c, r * 0.75f));
        const Point<float> dir (std::cos (slotAngle), std::sin (slotAngle));
        g.setColour (Colour (0xFF2A2A2A));
        g.drawLine ({ c - dir * r * 0.7f, c + dir * r * 0.7f }, r * 0.28f);
    }

    void printCornerScrews (Graphics& g, Random& rng)
    {
        // Clear of the cream plate's top rows, which the skin stretches over the band above the plate.
        const float inset = 11.5f;
        // Half a turn covers every position of the slot, as it looks the same both ways round. One
        // value is drawn per screw in this order, so on the steel faceplate the angles also depend
        // on the grain drawn before them.
        for (auto corner : { Point<float> (inset, inset), Point<float> (dc::canvasWidth - inset, inset),
                             Point<float> (inset, dc::canvasHeight - inset), Point<float> (dc::canvasWidth - inset, dc::canvasHeight - inset) })
            printScrew (g, corner, 4.0f, rng.nextFloat() * MathConstants<float>::pi);
    }

    Point<float> centreOf (const dc::Box& b) { return { b.centreX(), b.centreY() }; }

    // Both faceplates walk this one list, mode dials first, so their scales and sockets stand for
    // the same set of knobs.
    std::vector<dc::KnobDial> allKnobDials()
    {
        std::vector<dc::KnobDial> dials;
        for (int slot = 0; slot < dc::numModeDials; ++slot)
            dials.push_back (dc::modeDial (slot));
        for (const auto& dial : dc::globalKnobs)
            dials.push_back (dial);
        return dials;
    }

    // The width of a footer caption in the font the view's labels use, rounded up as the view rounds it.
    float captionWidth (const Fonts& fonts, const char* text)
    {
        GlyphArrangement line;
        line.addLineOfText (fonts.get (dc::captionFontHeight, false), text, 0, 0);
        return std::ceil (line.getBoundingBox (0, -1, true).getWidth());
    }

    // Spice, Vol and Clip, then Depth and Smoothing where the skinned footer puts them: built from
    // the right edge leftwards past captions as wide as their text, so they follow the font.
    std::vector<dc::SmallDial> allSmallDials (const Fonts& fonts, bool steelStyle)
    {
        const auto footer = dc::skinnedFooter (steelStyle, dc::modulatorRowY + dc::footerTop, dc::footerHeight, dc::contentX + dc::footerRight,
                                               captionWidth (fonts, dc::smoothingCaption), captionWidth (fonts, dc::depthCaption),
                                               captionWidth (fonts, dc::divCaption), captionWidth (fonts, dc::barsCaption));
        // Depth and Smoothing carry a null caption text, which makes drawSteelFaceplate() skip
        // printing one.
        return { dc::spiceDial, dc::volDial, dc::clipDial,
                 { footer.depthDial, footer.depthCaption, nullptr, dc::footerDialSteelShare },
                 { footer.smoothingDial, footer.smoothingCaption, nullptr, dc::footerDialSteelShare } };
    }

    bool samePanel (const dc::Panel& a, const dc::Panel& b)
    {
        // Panels are told apart by their top left corner alone, so two panels must not start at
        // the same point.
        return a.box.x == b.box.x && a.box.y == b.box.y;
    }

    // The cream style keeps its sound controls on cream and inlays everything else in dark enamel.
    bool isCreamDarkPanel (const dc::Panel& p)
    {
        return ! samePanel (p, dc::modeControls) && ! samePanel (p, dc::tone) && ! samePanel (p, dc::dryWet);
    }

    // The box has to lie wholly inside a panel, edges included, and the first panel that holds it
    // decides. A box that crosses an edge or lies outside the panels counts as being on cream and
    // so gets dark ink.
    bool onCreamDarkPanel (const dc::Box& b)
    {
        for (const auto& p : dc::panels)
            if (b.x >= p.box.x && b.right() <= p.box.right() && b.y >= p.box.y && b.bottom() <= p.box.bottom())
                return isCreamDarkPanel (p);
        return false;
    }

    // Paints the plate, then the panels, then the scales, sockets and wells on top of them. The
    // order has to stay, since the panels are filled and would cover whatever was printed first.
    void drawCreamFaceplate (const Canvas& c)
    {
        auto& g = c.g;
        const Rectangle<float> plate (0, 0, dc::canvasWidth, dc::canvasHeight);
        g.setGradientFill (vertical (plate, enamelTop, enamelBottom.darker (0.04f)));
        g.fillRect (plate);
        printCornerScrews (g, c.rng);

        for (const auto& panel : dc::panels)
        {
            const auto r = toRect (panel.box);
            if (isCreamDarkPanel (panel))
            {
                // The white outline goes first and slightly lower. The dark fill then covers it
                // except for a thin line below the panel, which looks like the lit lower lip of an
                // inlay.
                g.setColour (Colours::white.withAlpha (0.6f));
                g.drawRoundedRectangle (r.translated (0, 0.8f), dc::panelCornerRadius, 1.0f);
                g.setGradientFill (vertical (r, darkEnamel.brighter (0.12f), darkEnamel.darker (0.25f)));
                g.fillRoundedRectangle (r, dc::panelCornerRadius);
                g.setGradientFill (vertical (r, Colours::black.withAlpha (0.5f), Colours::black.withAlpha (0.0f)));
                g.drawRoundedRectangle (r.reduced (0.5f), dc::panelCornerRadius, 1.2f);
                printTitle (g, c.fonts, panel, creamHeading, 0.0f);
            }
            else
            {
                g.setColour (Colours::white.withAlpha (0.3f));
                g.fillRoundedRectangle (r, dc::panelCornerRadius);
                g.setColour (creamInk.withAlpha (0.45f));
                g.drawRoundedRectangle (r.reduced (0.5f), dc::panelCornerRadius, 1.0f);
                g.setColour (Colours::white.withAlpha (0.7f));
                g.drawRoundedRectangle (r.reduced (1.5f), dc::panelCornerRadius - 1, 0.8f);
                printTitle (g, c.fonts, panel, creamInk, 0.0f);
            }
        }

        for (const auto& dial : allKnobDials())
        {
            // Decides both the ink of the scale and the colour of the socket, so a dial moved to
            // another panel changes its look without further edits.
            const bool dark = onCreamDarkPanel (dial.bounds);
            const auto centre = centreOf (dial.bounds);
            printScale (g, centre, dc::knobRingRadius - 2.5f, dc::knobRingRadius + 1.5f, dc::knobSweepStart, dc::knobSweepEnd,
                        dark ? creamHeading : creamInk, 11);
            // The socket is 1.5 units larger than the share of the ring radius that the cream knob
            // takes up, so a narrow collar stays visible round the knob.
            printSocket (g, centre, dc::knobRingRadius * dc::creamKnobShare + 1.5f, dark ? Colour (0xFF221E1C) : Colour (0xFFCDBD9C));
        }

        // The small knobs fill their bounds; the scale rings them.
        for (const auto& dial : allSmallDials (c.fonts, false))
        {
            const auto scale = dc::smallDialScale (dial.bounds.w, false, dial.steelKnobShare);
            printScale (g, centreOf (dial.bounds), scale.inner, scale.outer, dc::smallDialSweepStart, dc::smallDialSweepEnd,
                        creamHeading.withAlpha (0.8f), 6);
        }

        // The wells keep clear of the panel's title above them and the captions below.
        for (const auto* meter : { &dc::inMeter, &dc::outMeter })
            printWell (g, toRect (meter->cream).expanded (2.0f, 1.0f), 3.0f, Colour (0xFF16120F));
        for (int i = 0; i <= 6; ++i)
        {
            // Seven level lines span the gap between the two meters, from 2 units below the top to
            // 2 above the bottom, with the second one stronger. Their heights come from the input
            // meter alone, so they fit the output meter as long as both boxes have the same top
            // and height.
            const float y = dc::inMeter.cream.y + 2 + (dc::inMeter.cream.h - 4) * (float) i / 6.0f;
            g.setColour (creamHeading.withAlpha (i == 1 ? 0.9f : 0.55f));
            g.drawLine (dc::inMeter.cream.right() + 5, y, dc::outMeter.cream.x - 5, y, i == 1 ? 1.2f : 0.7f);
        }

        // The step editor's tray, with a mark at the centre line of every step.
        const auto first = dc::stepBox (0), last = dc::stepBox (dc::numSteps - 1);
        // The tray runs from the first step to the last with 3 units to spare at the left, right
        // and top. It starts 3 higher and is 4 taller than a step, which leaves 1 unit at the
        // bottom.
        printWell (g, { first.x - 3, first.y - 3, last.right() - first.x + 6, first.h + 4 }, 5.0f, darkEnamel.darker (0.45f));
        for (int i = 0; i < dc::numSteps; ++i)
        {
            const auto box = dc::stepBox (i);
            g.setColour (creamHeading.withAlpha (0.35f));
            // Two short marks of 7 units, each 3 in from a side of the step, leave the middle of
            // the box free.
            g.drawLine (box.x + 3, dc::stepCentreY, box.x + 10, dc::stepCentreY, 0.8f);
            g.drawLine (box.right() - 10, dc::stepCentreY, box.right() - 3, dc::stepCentreY, 0.8f);
        }

        const auto infoWindow = toRect (dc::info.box).reduced (6, 4);
        printWell (g, infoWindow, 4.0f, Colour (0xFF1E1A18));
    }

    // Shadow, gradient, clipped grain, then the edge light. The clip to the rounded outline keeps
    // the straight grain lines out of the corners, and it is lifted before the edge is drawn.
    // Three shadow layers are used here in place of the default eight.
    void steelPlate (Graphics& g, Rectangle<float> r, Colour top, Colour bottom, Random& rng)
    {
        roundedShadow (g, r, dc::panelCornerRadius, 1.5f, 0.35f, 3);
        g.setGradientFill (vertical (r, top, bottom));
        g.fillRoundedRectangle (r, dc::panelCornerRadius);
        {
            Graphics::ScopedSaveState state (g);
            Path outline;
            outline.addRoundedRectangle (r, dc::panelCornerRadius);
            g.reduceClipRegion (outline);
            brushedGrain (g, r, rng, 0.9f, 0.07f, 0.35f);
        }
        g.setGradientFill (topLeftLight (r, Colours::white.withAlpha (0.8f), Colours::black.withAlpha (0.45f)));
        g.drawRoundedRectangle (r.reduced (0.6f), dc::panelCornerRadius, 1.0f);
    }

    // Steel: brushed plates on a darker frame, with every caption, scale and step number printed.
    void drawSteelFaceplate (const Canvas& c)
    {
        auto& g = c.g;
        const Rectangle<float> plate (0, 0, dc::canvasWidth, dc::canvasHeight);
        g.setGradientFill (vertical (plate, Colour (0xFFB6B1A6), Colour (0xFF8C877D)));
        g.fillRect (plate);
        // The frame, the screws and each panel draw from the same generator one after another.
        // Adding or resizing a panel therefore also changes the grain of the panels after it.
        brushedGrain (g, plate, c.rng, 1.2f, 0.05f, 0.4f);
        printCornerScrews (g, c.rng);

        for (const auto& panel : dc::panels)
        {
            // The information panel gets darker metal than the rest, and its window is cut into it
            // after the loop, once the plate is there.
            const bool display = samePanel (panel, dc::info);
            steelPlate (g, toRect (panel.box), display ? Colour (0xFF9C978C) : Colour (0xFFE6E4DE),
                        display ? Colour (0xFF7E796F) : Colour (0xFFB9B6AE), c.rng);
            printTitle (g, c.fonts, panel, steelInk, 0.6f);
        }
        printWell (g, toRect (dc::steelInfoLine), 3.0f, Colour (0xFF1B1A18));

        const auto captionFont = c.fonts.get (11.0f, true);
        for (const auto& dial : allKnobDials())
        {
            // Scale and socket follow the socket offset of the dial, while the caption keeps its
            // own box, so moving a socket does not move the text.
            const auto centre = centreOf (dial.bounds).translated (dial.socketDx, dial.socketDy);
            printScale (g, centre, dc::knobRingRadius - 2.5f, dc::knobRingRadius + 1.5f, dc::knobSweepStart, dc::knobSweepEnd, steelInk, 11);
            printSocket (g, centre, dc::knobRingRadius * dc::steelKnobShare + 1.5f, Colour (0xFF3A3835));
            if (dial.captionText != nullptr)
                printText (g, captionFont, dial.captionText, toRect (dial.caption), Justification::centred, steelInk, 0.6f);
        }

        for (const auto& dial : allSmallDials (c.fonts, true))
        {
            const auto centre = centreOf (dial.bounds);
            // The second argument selects the steel layout. The same scale also supplies the knob
            // radius for the socket below, so ring and socket stay matched.
            const auto scale = dc::smallDialScale (dial.bounds.w, true, dial.steelKnobShare);
            printScale (g, centre, scale.inner, scale.outer, dc::smallDialSweepStart, dc::smallDialSweepEnd, steelInk, 6);
            printSocket (g, centre, scale.knob + 1.2f, Colour (0xFF3A3835));
            if (dial.captionText != nullptr)
                printText (g, c.fonts.get (10.0f, true), dial.captionText, toRect (dial.caption), Justification::centred, steelInk, 0.6f);
        }

        for (const auto* meter : { &dc::inMeter, &dc::outMeter })
        {
            printWell (g, toRect (meter->steel).expanded (2.0f, 1.0f), 3.0f, Colour (0xFF1B1A18));
            printText (g, captionFont, meter->captionText, toRect (meter->caption), Justification::centred, steelInk, 0.6f);
        }

        // Step rails with their scale and numbers; the view's thumbs ride on them.
        const float railTop = dc::stepCentreY - dc::stepRailHeight / 2;
        for (int i = 0; i < dc::numSteps; ++i)
        {
            const float x = dc::stepLabelX (i);
            // 4.6 wide with a corner of 2.3 makes both ends half circles. The slot is centred on
            // the x of the step's label, which lines up rail, marks and number.
            const Rectangle<float> slot (x - 2.3f, railTop, 4.6f, dc::stepRailHeight);
            printWell (g, slot, 2.3f, Colour (0xFF1B1A18));
            for (int k = 0; k <= 4; ++k)
            {
                // Five marks, the outer two 3 units inside the ends of the rail. They start 4.5
                // units from the centre line, clear of the slot; the middle one is 6.5 long and
                // the others 4.5.
                const float y = railTop + 3 + (dc::stepRailHeight - 6) * (float) k / 4.0f;
                const float reach = k == 2 ? 8.0f : 6.0f;
                g.setColour (steelInk.withAlpha (k == 2 ? 0.7f : 0.4f));
                g.drawLine (x - reach - 3, y, x - 4.5f, y, 0.8f);
                g.drawLine (x + 4.5f, y, x + reach + 3, y, 0.8f);
            }
            printText (g, c.fonts.get (dc::stepNumberFontHeight, false), String (i + 1), { x - 12, dc::stepLabelY - 7, 24, 14 },
                       Justification::centred, steelInk, 0.6f);
        }
    }

    //==============================================================================
    // The images of the general index.

    void drawStepRail (const Canvas& c)
    {
        auto& g = c.g;
        // The image of 48 by 512 gives a rail 38 wide and 508 high. The slot is inset by 0.3 of
        // the width, 11.4 on each side, which leaves it 15.2 wide.
        const Rectangle<float> outer (5, 2, c.w - 10, c.h - 4);
        const float corner = outer.getWidth() / 2;
        g.setGradientFill (ColourGradient (steel.light, outer.getX(), 0, steel.dark, outer.getRight(), 0, false));
        g.fillRoundedRectangle (outer, corner);
        const auto slot = outer.reduced (outer.getWidth() * 0.3f, outer.getWidth() * 0.3f);
        g.setColour (Colour (0xFF151414));
        g.fillRoundedRectangle (slot, slot.getWidth() / 2);
        // Dark on the left and light on the right, the reverse of the rail round it, so the slot
        // looks sunk.
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.7f), slot.getX(), 0, Colours::white.withAlpha (0.25f),
                                           slot.getRight(), 0, false));
        g.drawRoundedRectangle (slot, slot.getWidth() / 2, 2.0f);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (outer, corner, 1.5f);
    }

    void drawArrowKey (const Canvas& c, bool right)
    {
        auto& g = c.g;
        drawCreamKeyBody (g, { 7, 6, c.w - 14, c.h - 14 }, 14);
        // The glyph is raised by 3 pixels because the side wall at the bottom of the key moves the
        // centre of its face up. The 2 pixels sideways shift it towards its tip.
        const auto glyph = triangle ({ c.w / 2 + (right ? 2.0f : -2.0f), c.h / 2 - 3 }, c.h * 0.3f, right);
        g.setColour (Colours::white.withAlpha (0.6f));
        g.fillPath (glyph, AffineTransform::translation (0, 1.2f));
        g.setColour (creamInk);
        g.fillPath (glyph);
    }

    void drawLogo (const Canvas& c)
    {
        GlyphArrangement glyphs;
        // The height of 400 does not set the final size, as the word is scaled to fit below. It
        // just gives the outline to start from.
        glyphs.addLineOfText (c.fonts.get (400.0f, true).withExtraKerningFactor (0.02f), "Brimvale", 0, 0);
        Path word;
        glyphs.createPath (word);
        const Rectangle<float> area (12, 12, c.w - 24, c.h - 24);
        // Fits the outlines themselves into the area with their proportions kept, against the left
        // edge and centred vertically. The word thus fills the height or the width, whichever
        // limit comes first.
        word.applyTransform (RectanglePlacement (RectanglePlacement::xLeft | RectanglePlacement::yMid)
                                 .getTransformToFit (word.getBounds(), area));
        c.g.setColour (Colours::white);
        c.g.fillPath (word);
    }

    //==============================================================================

    struct Art
    {
        // One image to make: where it goes, its size in pixels and the function that draws it.
        // opaque selects an image without an alpha channel and also marks the entry as a faceplate
        // for the contact sheet.
        const char* folder;
        const char* fileName;
        int width, height;
        std::function<void (const Canvas&)> draw;
        bool opaque = false;
    };

    Point<float> middle (const Canvas& c) { return { c.w / 2, c.h / 2 }; }

    // metal is captured by reference, so pass one of the constants above and not a temporary. The
    // radius of 0.46 of the width leaves room for the shadow: at 1254 pixels the dial ends at 577
    // and its shadow at 603, within the half width of 627.
    std::function<void (const Canvas&)> turnedDial (const Metal& metal, int variant)
    {
        return [&metal, variant] (const Canvas& c) { drawTurnedDial (c.g, middle (c), c.w * 0.46f, metal, variant); };
    }

    // The colour is captured by value, so a temporary works here, unlike with turnedDial() and
    // lamp().
    std::function<void (const Canvas&)> sliderCap (Colour stripe)
    {
        return [stripe] (const Canvas& c)
        {
            drawSliderCap (c.g, Rectangle<float> (c.w * 0.86f, c.w * 0.5f).withCentre (middle (c)), stripe, c.rng);
        };
    }

    // Just the pointer is kept, so the text has to outlive the art table; a string literal does.
    std::function<void (const Canvas&)> legend (const char* text)
    {
        return [text] (const Canvas& c) { drawLegendButton (c, text); };
    }

    std::function<void (const Canvas&)> arrow (bool right, bool doubled)
    {
        return [right, doubled] (const Canvas& c) { drawArrowPlate (c, right, doubled); };
    }

    std::function<void (const Canvas&)> lamp (const LampGlass& glass)
    {
        return [&glass] (const Canvas& c) { drawLampButton (c, glass); };
    }

    std::function<void (const Canvas&)> plate (bool pressed)
    {
        // The ends stay a little inside the slices' caps of just under half the height.
        return [pressed] (const Canvas& c) { drawPill (c.g, { 60, 70, c.w - 120, c.h - 140 }, 0.94f, pressed, c.rng); };
    }

    // Both faceplates are drawn in design units; the cream plate keeps its aspect and sits 3.85 units down.
    std::function<void (const Canvas&)> faceplate (bool cream)
    {
        return [cream] (const Canvas& c)
        {
            const float scaleX = c.w / dc::canvasWidth;
            // The cream shift comes before the scaling, so it is in design units, and one factor
            // serves both axes. The steel plate is scaled separately in x and y and so fills its
            // image exactly. The transform is not undone; it ends with the Graphics object of this
            // image.
            c.g.addTransform (cream ? AffineTransform::translation (0, -3.85f).scaled (scaleX)
                                    : AffineTransform::scale (scaleX, c.h / dc::canvasHeight));
            if (cream)
                drawCreamFaceplate (c);
            else
                drawSteelFaceplate (c);
        };
    }

    // In the order of the two resource indexes.
    std::vector<Art> allArt()
    {
        // The position of an entry also sets its random seed, as main() passes 1000 plus the
        // index. Inserting or moving an entry changes the grain of the brushed images behind it;
        // adding at the end leaves the others as they were.
        return {
            { "general", "faceplate.png", 2336, 1844, faceplate (true), true },
            { "general", "knob.png", 648, 654, [] (const Canvas& c) { drawMouldedKnob (c.g, middle (c), 300, darkMoulding, 28); } },
            { "general", "compact_dark_knob.png", 200, 200, [] (const Canvas& c) { drawMouldedKnob (c.g, middle (c), 90, darkMoulding, 18); } },
            { "general", "small_cream_knob.png", 1254, 1254, [] (const Canvas& c) { drawMouldedKnob (c.g, middle (c), 580, creamMoulding, 24); } },
            { "general", "metal_step_rail.png", 48, 512, drawStepRail },
            { "general", "metal_step_thumb.png", 168, 110, [] (const Canvas& c) { drawSliderCap (c.g, { 8, 10, c.w - 16, c.h - 20 }, Colour (0xFFE8893A), c.rng); } },
            { "general", "button_flip.png", 1983, 793, [] (const Canvas& c) { drawCreamKeyBody (c.g, { 140, 86, c.w - 280, c.h - 182 }, 150); } },
            { "general", "arrow_left.png", 94, 94, [] (const Canvas& c) { drawArrowKey (c, false); } },
            { "general", "arrow_right.png", 94, 94, [] (const Canvas& c) { drawArrowKey (c, true); } },
            { "general", "brimvale_logo.png", 2108, 401, drawLogo },

            { "metallic", "faceplate.png", 1168, 912, faceplate (false), true },
            { "metallic", "big_dial_gold_1.png", 1254, 1254, turnedDial (gold, 0) },
            { "metallic", "big_dial_gold_2.png", 1254, 1254, turnedDial (gold, 1) },
            { "metallic", "big_dial_gold_3.png", 1254, 1254, turnedDial (gold, 2) },
            { "metallic", "big_dial_copper_1.png", 1254, 1254, turnedDial (copper, 0) },
            { "metallic", "big_dial_copper_2.png", 1254, 1254, turnedDial (copper, 1) },
            { "metallic", "big_dial_copper_3.png", 1254, 1254, turnedDial (copper, 2) },
            { "metallic", "step_slider_square_v1.png", 1254, 1254, sliderCap (gold.mid) },
            { "metallic", "step_slider_square_v2.png", 1254, 1254, sliderCap (copper.mid) },
            { "metallic", "step_slider_square_v3.png", 1254, 1254, sliderCap (Colour (0xFF3A3C3F)) },
            { "metallic", "clear.png", 92, 44, legend ("Clear") },
            { "metallic", "flip.png", 94, 44, legend ("Flip") },
            { "metallic", "shape.png", 96, 44, legend ("Shape") },
            { "metallic", "random.png", 106, 44, legend ("Random") },
            { "metallic", "shift_left.png", 48, 50, arrow (false, true) },
            { "metallic", "shift_right.png", 48, 50, arrow (true, true) },
            { "metallic", "target_previous.png", 48, 50, arrow (false, false) },
            { "metallic", "target_next.png", 48, 50, arrow (true, false) },
            { "metallic", "modulator_on_red_lit.png", 72, 50, lamp (redLit) },
            { "metallic", "modulator_on_red_unlit.png", 72, 50, lamp (redUnlit) },
            { "metallic", "modulator_on_cream_lit.png", 70, 50, lamp (creamLit) },
            { "metallic", "modulator_on_cream_unlit.png", 70, 50, lamp (creamUnlit) },
            { "metallic", "vol.png", 840, 840, turnedDial (steel, 0) },
            { "metallic", "clip.png", 370, 370, turnedDial (copper, 2) },
            { "metallic", "depth.png", 440, 440, turnedDial (gold, 1) },
            { "metallic", "smoothing.png", 500, 500, turnedDial (steel, 2) },
            { "metallic", "mode_previous.png", 48, 48, arrow (false, false) },
            { "metallic", "mode_next.png", 48, 48, arrow (true, false) },
            { "metallic", "preset_previous.png", 48, 48, arrow (false, false) },
            { "metallic", "preset_next.png", 48, 48, arrow (true, false) },
            { "metallic", "save.png", 86, 48, legend ("Save") },
            { "metallic", "settings.png", 50, 48, drawGearPlate },
            { "metallic2", "random.png", 110, 48, legend ("Random") },
            { "metallic", "edit.png", 86, 48, legend ("Edit") },
            { "metallic", "sync.png", 94, 44, legend ("Sync") },
            { "metallic", "free.png", 94, 44, legend ("Free") },
            { "metallic", "minus.png", 48, 50, [] (const Canvas& c) { drawSignPlate (c, false); } },
            { "metallic", "plus.png", 48, 50, [] (const Canvas& c) { drawSignPlate (c, true); } },
            { "metallic", "metallic_button_plate_normal.png", 2000, 800, plate (false) },
            { "metallic", "metallic_button_plate_pressed.png", 2000, 800, plate (true) },
        };
    }

    Image render (const Art& art, const Fonts& fonts, int seed)
    {
        // The image starts out cleared, so whatever is not drawn stays transparent in ARGB art.
        // The software image type keeps the drawing in JUCE's own renderer instead of the
        // platform's, which the repeatable output depends on.
        Image image (art.opaque ? Image::RGB : Image::ARGB, art.width, art.height, true, SoftwareImageType());
        Graphics g (image);
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        // Each image has its own generator, so its content does not depend on what was rendered
        // before it.
        Random rng (seed);
        art.draw ({ g, (float) art.width, (float) art.height, fonts, rng });
        return image;
    }

    bool writePng (const Image& image, const File& file)
    {
        // FileOutputStream appends to a file that already exists, so the old one has to go first,
        // or the new image would follow its bytes.
        file.deleteFile();
        FileOutputStream out (file);
        // Stops at the first failure: the file did not open, the encoder reported an error, or the
        // stream recorded one while writing, such as on a full disk.
        return out.openedOk() && PNGImageFormat().writeImageToStream (image, out) && out.getStatus().wasOk();
    }

    // One image fitted into its cell over a checkerboard (which shows the transparent parts), labelled.
    void drawContactCell (Graphics& g, Rectangle<int> cell, const Art& art, const Image& image, const Fonts& fonts)
    {
        constexpr int pad = 10, labelH = 34, square = 10;
        const auto area = cell.reduced (pad).withTrimmedBottom (labelH);
        for (int cy = 0; cy < area.getHeight(); cy += square)
            for (int cx = 0; cx < area.getWidth(); cx += square)
            {
                g.setColour (((cx + cy) / square) % 2 == 0 ? Colour (0xFF77777A) : Colour (0xFF8E8E91));
                // The squares at the right and bottom are trimmed to the area. In a grid cell it
                // is 230 by 176, so the last row of squares is 6 pixels high.
                g.fillRect (Rectangle<int> (area.getX() + cx, area.getY() + cy, square, square).getIntersection (area));
            }
        // Shrinks the image to fit both ways but enlarges it at most twice. A 48 by 50 button is
        // shown at 96 by 100, and a 1254 pixel dial is reduced to 176.
        const float scale = std::min (2.0f, std::min ((float) area.getWidth() / (float) image.getWidth(),
                                                      (float) area.getHeight() / (float) image.getHeight()));
        g.drawImage (image, Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
                                .withCentre (area.toFloat().getCentre()));
        g.setFont (fonts.get (12.0f, false));
        g.setColour (Colours::white);
        // The two label lines start 4 and 18 pixels below the picture and are 14 high, so they end
        // at 32, inside the strip of 34 kept free for them.
        g.drawText (String (art.folder) + "/" + art.fileName, area.getX(), area.getBottom() + 4, area.getWidth(), 14,
                    Justification::centredLeft, true);
        g.setColour (Colours::grey);
        g.drawText (String (image.getWidth()) + " x " + String (image.getHeight()), area.getX(), area.getBottom() + 18,
                    area.getWidth(), 14, Justification::centredLeft, true);
    }

    // The faceplates side by side across the top, every other image in a grid below them.
    Image contactSheet (const std::vector<Art>& arts, const std::vector<Image>& images, const Fonts& fonts)
    {
        constexpr int columns = 8, cellW = 250, cellH = 230, plateW = cellW * columns / 2, plateH = cellH * 3;
        const auto plates = (int) std::count_if (arts.begin(), arts.end(), [] (const Art& a) { return a.opaque; });
        // Rounds up to whole rows: 48 small images in 8 columns give (48 + 7) / 8 = 6.
        const int rows = ((int) arts.size() - plates + columns - 1) / columns;
        // Two faceplates fit side by side, each half the sheet wide, so their rows are rounded up
        // as well. With two of them the sheet is 2000 wide and 690 + 6 * 230 = 2070 high.
        Image sheet (Image::RGB, columns * cellW, plateH * ((plates + 1) / 2) + rows * cellH, true, SoftwareImageType());
        Graphics g (sheet);
        g.fillAll (Colour (0xFF2B2B2E));
        g.setImageResamplingQuality (Graphics::highResamplingQuality);

        int plate = 0, cell = 0;
        // arts and images are matched by index, so both must have the same length and order. plate
        // and cell count separately, which lets the faceplates stand anywhere in the list.
        for (size_t i = 0; i < arts.size(); ++i)
        {
            if (arts[i].opaque)
            {
                drawContactCell (g, { (plate % 2) * plateW, (plate / 2) * plateH, plateW, plateH }, arts[i], images[i], fonts);
                ++plate;
            }
            else
            {
                const int top = plateH * ((plates + 1) / 2);
                drawContactCell (g, { (cell % columns) * cellW, top + (cell / columns) * cellH, cellW, cellH }, arts[i], images[i], fonts);
                ++cell;
            }
        }
        return sheet;
    }
}

// Loads the fonts, renders and writes each image in table order, then writes the contact sheet
// from the images kept in memory. Returns 0 on success, 2 when the output directory is missing
// from the command line and 1 when loading or writing fails.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: ArtGenerator <output dir> [font dir]\n";
        return 2;
    }

    // A relative path is taken from the current directory and an absolute one is used as it
    // stands. The font directory in the next line is not resolved this way and has to be absolute.
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File fontDir (argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu");
    Fonts fonts { loadTypeface (fontDir.getChildFile ("DejaVuSans.ttf")), loadTypeface (fontDir.getChildFile ("DejaVuSans-Bold.ttf")) };
    if (fonts.regular == nullptr || fonts.bold == nullptr)
    {
        std::cerr << "ArtGenerator: cannot load the DejaVu Sans fonts from " << fontDir.getFullPathName() << "\n";
        return 1;
    }

    const auto arts = allArt();
    std::vector<juce::Image> images;
    for (size_t i = 0; i < arts.size(); ++i)
    {
        const auto& art = arts[i];
        // The seed depends on the index alone, so a run repeats the last one. The image is also
        // kept for the contact sheet.
        images.push_back (render (art, fonts, 1000 + (int) i));
        const auto folder = outDir.getChildFile (art.folder);
        // createDirectory() also succeeds when the folder exists and makes missing parents, so the
        // output directory need not be there beforehand. The first failure ends the run and leaves
        // the files written so far in place.
        if (! folder.createDirectory() || ! writePng (images.back(), folder.getChildFile (art.fileName)))
        {
            std::cerr << "ArtGenerator: cannot write " << art.folder << "/" << art.fileName << " into " << outDir.getFullPathName() << "\n";
            return 1;
        }
    }

    // Comes after the loop because it needs all the images, and by then the output directory has
    // been created along with the folders inside it.
    if (! writePng (contactSheet (arts, images, fonts), outDir.getChildFile ("contact_sheet.png")))
    {
        std::cerr << "ArtGenerator: cannot write the contact sheet\n";
        return 1;
    }
    return 0;
}
