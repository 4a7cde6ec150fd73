/*
 * Paints a view's rotary dials, combo boxes and icon buttons, as skin artwork or as plain vector
 * shapes. For a dial, the framework calls drawRotarySlider, which picks one painter from the
 * scheme's style, the skin pointer and the properties stored on the dial; the painter turns
 * proportions into angles through angleAt and lays the pointer, dot or lamp over the knob. Buttons
 * paint in two steps, background and then text, and both steps must agree on whether the art
 * already carries the symbol. The skin and scheme pointers are read afresh at each paint, whereas
 * the colours are copied into the look-and-feel by applyScheme, which therefore has to run again
 * when the scheme changes.
 */
#include "view/BlendLookAndFeels.h"

#include "view/DialProperties.h"

#include <cmath>

namespace
{
    using Skin = KV::Skin;
    using Stroke = juce::PathStrokeType;

    // The printed scale of the cream and steel faceplates: 300 degrees from 7 to 5 o'clock.
    constexpr float kFaceplateStartAngle = 7.0f * juce::MathConstants<float>::pi / 6.0f;
    // This is 510 degrees, a full turn past 150, so that the end stays greater than the start
    // (210) and interpolation runs clockwise through 12 o'clock. Writing it as 150 degrees would
    // sweep the dial backwards through 6 o'clock.
    constexpr float kFaceplateEndAngle = 17.0f * juce::MathConstants<float>::pi / 6.0f;

    // Two range angles closer than this draw no arc: it would be a smudge under the tick.
    constexpr float kMinimumArcSpan = 0.02f;

    // Takes the place of the scheme's accent for the modulation range and tick in the metallic
    // style.
    const juce::Colour kCopperRange { 0xFFB87333 };
    const juce::Colour kLampHalo { 0xFFFFE6A0 };

    // A proportion of the dial's sweep, held to its ends; a value that is no number reads as the start.
    float sweepShare (double proportion)
    {
        // The finite test comes first because clamping cannot repair a NaN, which would spread
        // into the path coordinates. Infinities fail it too, so positive infinity gives 0 and not
        // 1.
        return std::isfinite (proportion) ? (float) juce::jlimit (0.0, 1.0, proportion) : 0.0f;
    }

    float angleAt (double proportion, float startAngle, float endAngle)
    {
        // On the faceplate scale a proportion of 0.5 gives 210 + 0.5 * 300 = 360 degrees, which is
        // 12 o'clock. The result may exceed a full turn and is deliberately not wrapped, so two
        // angles on one sweep compare in dial order.
        return startAngle + sweepShare (proportion) * (endAngle - startAngle);
    }

    double doubleProperty (const juce::Slider& dial, const juce::Identifier& key, double absent)
    {
        // The pointer lookup tells a missing property from one that holds 0; the subscript
        // operator would hand back an empty value for both a missing key and an empty one, and the
        // caller's default could not apply.
        const auto* value = dial.getProperties().getVarPointer (key);
        return value != nullptr ? (double) *value : absent;
    }

    bool hasProperty (const juce::Slider& dial, const juce::Identifier& key)
    {
        return dial.getProperties().contains (key);
    }

    // The dial's own value as a proportion of its length, whatever modulation shows.
    float storedPosition (juce::Slider& dial)
    {
        // The dial's own mapping applies its skew, so this agrees with the position the framework
        // passes in. Dividing the value by the range would misplace the tick on a skewed dial.
        return (float) dial.valueToProportionOfLength (dial.getValue());
    }

    // Live modulation's range shows only while a modulator moves the dial.
    bool showsRange (const juce::Slider& dial)
    {
        // Only live and lo are tested. Whoever sets lo must set hi with it, since rangeAngles
        // reads an absent hi as 0, the start of the sweep.
        return hasProperty (dial, KVDialProps::live) && hasProperty (dial, KVDialProps::lo);
    }

    struct RangeAngles
    {
        float low, high;
        // The limit is about 1.15 degrees, or some 0.4 percent of a 300 degree sweep. Callers
        // still draw the tick when this is false.
        bool isArc() const noexcept { return std::abs (high - low) > kMinimumArcSpan; }
    };

    // The angles of the values at step -1 and +1, lower first (a negative depth swaps them).
    RangeAngles rangeAngles (const juce::Slider& dial, float startAngle, float endAngle)
    {
        // With lo 0.7 and hi 0.3 on the faceplate sweep, the angles are 420 and 300 degrees and
        // come back as low 300, high 420. Each end is clamped by angleAt, so a range that runs
        // past the dial's travel stops at the end of the sweep.
        const auto a = angleAt (doubleProperty (dial, KVDialProps::lo, 0.0), startAngle, endAngle);
        const auto b = angleAt (doubleProperty (dial, KVDialProps::hi, 0.0), startAngle, endAngle);
        return { std::min (a, b), std::max (a, b) };
    }

    void strokeRadialLine (juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to, const Stroke& stroke)
    {
        juce::Path line;
        // getPointOnCircumference measures clockwise from 12 o'clock, the same convention as the
        // slider's rotary angles, so angles from angleAt go in unconverted.
        line.startNewSubPath (centre.getPointOnCircumference (from, angle));
        line.lineTo (centre.getPointOnCircumference (to, angle));
        g.strokePath (line, stroke);
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, RangeAngles range, const Stroke& stroke)
    {
        juce::Path arc;
        // Relies on unwrapped angles: 300 to 420 degrees passes over 12 o'clock, while 300 to 60
        // would trace the long way round. The final true starts a new sub-path, so no line joins
        // the arc to an earlier point.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, range.low, range.high, true);
        g.strokePath (arc, stroke);
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    }

    // A pointer with a soft shadow below it: the shadow first, then the pointer itself.
    void drawShadowedPointer (juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to,
                              const Stroke& stroke, float shadowAlpha, float shadowDrop, juce::Colour colour)
    {
        // The shadow is shifted straight down whatever the pointer's angle, so the light seems to
        // come from above at every position instead of turning with the knob.
        g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
        strokeRadialLine (g, centre.translated (0.0f, shadowDrop), angle, from, to, stroke);
        g.setColour (colour);
        strokeRadialLine (g, centre, angle, from, to, stroke);
    }

    // The combo's box: filled and outlined with one corner size, on half-pixel edges so the
    // outline stays crisp.
    void drawComboBody (juce::Graphics& g, int width, int height, const juce::ComboBox& box, float cornerSize)
    {
        // A box 100 wide gets a body from 0.5 to 99.5, so the one-pixel outline covers exactly the
        // first and last pixel columns. The floor at zero keeps a box of no size from producing a
        // negative rectangle.
        const juce::Rectangle<float> body (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0));
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (body, cornerSize);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (body, cornerSize, 1.0f);
    }

    void applyComboColours (juce::LookAndFeel& lookAndFeel, const KV::ColourScheme& scheme)
    {
        // These are defaults on the look-and-feel. Drawing reads them through the box's
        // findColour, so a colour set on one box itself takes precedence.
        lookAndFeel.setColour (juce::ComboBox::textColourId, scheme.text);
        lookAndFeel.setColour (juce::ComboBox::backgroundColourId, scheme.control);
        lookAndFeel.setColour (juce::ComboBox::outlineColourId, scheme.controlOutline);
        // White is the framework's dark palette's text colour; on a light scheme's white box it would
        // vanish, so a light scheme draws its arrow in its text colour, as the steel one does.
        const bool textArrow = scheme.style == Skin::Metallic || ! scheme.dark;
        lookAndFeel.setColour (juce::ComboBox::arrowColourId, textArrow ? scheme.text : juce::Colours::white);
    }

    // Text printed on a skinned faceplate takes the scheme's ink; flat buttons its body text.
    juce::Colour buttonTextColour (const KV::ColourScheme& scheme)
    {
        return scheme.style == Skin::Flat ? scheme.text : scheme.ink;
    }

    void applyButtonBodyColours (juce::LookAndFeel& lookAndFeel, const KV::ColourScheme& scheme)
    {
        lookAndFeel.setColour (juce::TextButton::textColourOffId, buttonTextColour (scheme));
        lookAndFeel.setColour (juce::TextButton::buttonColourId, scheme.control);
        // The on and off bodies share one colour, so a toggled button does not change its fill.
        lookAndFeel.setColour (juce::TextButton::buttonOnColourId, scheme.control);
    }

    // The skinned styles draw art once the skin is there; until then, and in the Flat style, the framework draws.
    bool skinDrawsArt (const KV::SkeuomorphicSkin* skin, const KV::ColourScheme& scheme)
    {
        return skin != nullptr && scheme.style != Skin::Flat;
    }
}

//==============================================================================
void FlatDotLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition,
                                           float startAngle, float endAngle, juce::Slider& dial)
{
    const juce::Rectangle<float> bounds ((float) x, (float) y, (float) width, (float) height);
    // The live property replaces the slider's own position when present. It is a proportion of the
    // sweep like sliderPosition, so the painters need not know which of the two they received.
    const auto position = (float) doubleProperty (dial, KVDialProps::live, sliderPosition);
    // The scheme is dereferenced even when there is no skin, so it must point at a scheme by the
    // time a dial paints.
    const bool art = skinDrawsArt (skin, *scheme);

    // The order decides when a dial carries several art properties: knobArt wins over the rest.
    // metallicKnobArt counts only in the metallic style, so a dial can carry it beside a compact
    // or cream property and let the scheme choose. A dial with no matching property ends at the
    // flat disc, even when a skin is present.
    if (art && hasProperty (dial, KVDialProps::knobArt))
        drawKnobDial (g, bounds, position, startAngle, endAngle, dial);
    else if (skin != nullptr && scheme->style == Skin::Metallic && hasProperty (dial, KVDialProps::metallicKnobArt))
        drawMetallicSmallDial (g, bounds, position, startAngle, endAngle, dial);
    else if (art && hasProperty (dial, KVDialProps::compactKnobArt))
        drawCompactKnobDial (g, bounds, position, startAngle, endAngle, dial);
    else if (art && hasProperty (dial, KVDialProps::creamKnobArt))
        drawCreamKnobDial (g, bounds, sliderPosition, startAngle, endAngle);
    else
        drawFlatDotDial (g, bounds, position, startAngle, endAngle, dial);
}

void FlatDotLookAndFeel::drawFlatDotDial (juce::Graphics& g, juce::Rectangle<float> bounds, float position, float startAngle,
                                          float endAngle, juce::Slider& dial)
{
    // The extra 4 pixels leave room for the arc's stroke and for the tick, which reaches 1.1
    // radii. An 87 pixel square with a pad of 6 has an inset of 10 and a radius of 33.5, so the
    // tick ends at 36.9, within the 43.5 available.
    const auto inset = (float) doubleProperty (dial, KVDialProps::paintPad, 0.0) + 4.0f;
    // Shrinking stops at zero, so a dial smaller than its inset collapses to a point at the centre
    // instead of getting a negative radius.
    const auto area = bounds.withSizeKeepingCentre (std::max (bounds.getWidth() - 2.0f * inset, 0.0f),
                                                    std::max (bounds.getHeight() - 2.0f * inset, 0.0f));
    const auto radius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();

    g.setColour (scheme->control);
    fillCircle (g, centre, radius);
    g.setColour (scheme->controlOutline);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.5f);

    if (showsRange (dial))
    {
        const auto range = rangeAngles (dial, startAngle, endAngle);
        if (range.isArc())
        {
            g.setColour (scheme->accent.withAlpha (0.4f));
            strokeArc (g, centre, radius, range, Stroke (3.5f));
        }
        // The tick straddles the rim at the stored value, while the dot below shows the modulated
        // position. It is outside the arc test so that it still appears when the range is too
        // short to draw.
        g.setColour (scheme->accent.withAlpha (0.85f));
        strokeRadialLine (g, centre, angleAt (storedPosition (dial), startAngle, endAngle), 0.86f * radius, 1.1f * radius,
                          Stroke (4.0f));
    }

    // Painted last, because the dot reaches out to 0.92 radii and overlaps the inner end of the
    // tick, which starts at 0.86.
    g.setColour (scheme->accent);
    fillCircle (g, centre.getPointOnCircumference (0.7f * radius, angleAt (position, startAngle, endAngle)), 0.22f * radius);
}

void FlatDotLookAndFeel::drawKnobDial (juce::Graphics& g, juce::Rectangle<float> bounds, float position, float startAngle,
                                       float endAngle, juce::Slider& dial)
{
    const auto centre = socketCentre (bounds, dial, *scheme);
    const auto pad = (float) doubleProperty (dial, KVDialProps::paintPad, 0.0);
    // Over a faceplate the framework's sweep is replaced by the printed one. Changing the
    // parameters themselves carries the new sweep to the pointer, the range and the tick alike;
    // changing it for one alone would set them against different scales.
    const bool onFaceplate = KV::SkeuomorphicSkin::drawsFaceplate (*scheme);
    if (onFaceplate)
    {
        startAngle = kFaceplateStartAngle;
        endAngle = kFaceplateEndAngle;
    }

    // The ring is measured from the bounds, not from the shifted centre, so a socket offset does
    // not alter the knob's size. An 87 pixel square with a pad of 6 gives a ring of 37.5, and
    // without a faceplate a knob of 32.25.
    const auto ringRadius = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f - pad;
    const auto knobRadius = ringRadius * (onFaceplate ? KV::SkeuomorphicSkin::knobRadiusInRing (*scheme) : 0.86f);
    const auto role = hasProperty (dial, KVDialProps::knobIsModeDial) ? KV::SkeuomorphicSkin::ModeDial
                                                                      : KV::SkeuomorphicSkin::OtherDial;
    // The presence of knobArt selected this painter; its value, read as an integer, now goes to
    // the skin. The knob must be drawn before the lamp or pointer, which lie on top of it.
    skin->drawKnob (g, centre, knobRadius, *scheme, role, (int) dial.getProperties()[KVDialProps::knobArt]);

    const auto angle = angleAt (position, startAngle, endAngle);
    const bool metallic = scheme->style == Skin::Metallic;
    // The floors keep the pointer visible on small knobs: its width stops shrinking at 1.5 below a
    // knob radius of 18.75, and its shadow's drop at 0.6 below a radius of 20.
    if (metallic)
        drawLamp (g, centre, knobRadius, angle, scheme->pointer);
    else
        drawShadowedPointer (g, centre, angle, 0.3f * knobRadius, 0.88f * knobRadius,
                             Stroke (std::max (0.08f * knobRadius, 1.5f), Stroke::curved, Stroke::rounded), 0.45f,
                             std::max (0.03f * knobRadius, 0.6f), scheme->pointer);

    if (! showsRange (dial))
        return;

    // A glow between the reachable ends, just outside the knob, and a tick at the stored value.
    const auto colour = metallic ? kCopperRange : scheme->accent;
    // The distance from the centre to the nearest side, which is less than half the size once a
    // socket offset moves the centre. In an 87 pixel square, an offset of -1.8 and -1.1 leaves
    // 43.5 - 1.8 = 41.7.
    const auto edge = std::min ({ centre.x - bounds.getX(), bounds.getRight() - centre.x, centre.y - bounds.getY(),
                                  bounds.getBottom() - centre.y });
    // Keeps the glow half a pixel inside the nearest side, where the dial's painting would be cut
    // off. With an edge of 41.7 and a ring of 37.5, the limits are 41.2 and 39, so the arc takes
    // 39.
    const auto arcRadius = std::min (edge - 0.5f, 1.04f * ringRadius);
    const auto band = std::max (0.11f * ringRadius, 3.0f);

    const auto range = rangeAngles (dial, startAngle, endAngle);
    if (range.isArc())
    {
        struct GlowStroke { float width, alpha; };
        // Widest and faintest first. As the outer edges coincide, the translucent strokes pile up
        // towards the outside: coverage is 0.14 at the inner fringe, about 0.36 where two overlap
        // and about 0.75 in the outermost band, which makes the glow fade inwards.
        for (auto glow : { GlowStroke { 2.6f * band, 0.14f }, GlowStroke { 1.7f * band, 0.26f }, GlowStroke { band, 0.6f } })
        {
            // Each stroke's outer edge lies on the arc radius.
            g.setColour (colour.withAlpha (glow.alpha));
            strokeArc (g, centre, arcRadius - glow.width / 2.0f, range,
                       Stroke (glow.width, Stroke::curved, Stroke::rounded));
        }
    }

    // The tick may stand out past the arc by one band, but is held inside the bounds like the arc.
    // With an arc radius of 39, a band of 4.125 and an edge of 41.7, it runs from 28.8 to 41.2.
    const auto outer = std::min (edge - 0.5f, arcRadius + band);
    g.setColour (colour);
    // Butt caps end the tick exactly at its outer radius; rounded ones would add half the stroke's
    // width and pass the limit just computed.
    strokeRadialLine (g, centre, angleAt (storedPosition (dial), startAngle, endAngle), outer - 3.0f * band, outer,
                      Stroke (std::max (0.11f * ringRadius, 4.0f), Stroke::curved, Stroke::butt));
}

void FlatDotLookAndFeel::drawMetallicSmallDial (juce::Graphics& g, juce::Rectangle<float> bounds, float position,
                                                float startAngle, float endAngle, juce::Slider& dial)
{
    const auto share = (float) doubleProperty (dial, KVDialProps::metallicKnobShare, 0.8);
    // The share applies to half the shorter side, so a 36 pixel dial with the default of 0.8 gets
    // a radius of 14.4. The lamp uses the same radius and centre as the art, which keeps it on the
    // knob when the socket is offset.
    const auto radius = share * std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto centre = socketCentre (bounds, dial, *scheme);
    // Here the property holds the art's name as text, unlike knobArt, which is read as a number.
    skin->drawSmallKnob (g, juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre),
                         dial.getProperties()[KVDialProps::metallicKnobArt].toString());
    drawLamp (g, centre, radius, angleAt (position, startAngle, endAngle), scheme->pointer);
}

void FlatDotLookAndFeel::drawCompactKnobDial (juce::Graphics& g, juce::Rectangle<float> bounds, float position,
                                              float startAngle, float endAngle, juce::Slider&)
{
    const auto radius = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    // The art fills the bounds and the pointer turns about their plain centre; no socket offset is
    // applied to this dial.
    skin->drawCompactKnob (g, bounds);
    drawShadowedPointer (g, bounds.getCentre(), angleAt (position, startAngle, endAngle), 0.24f * radius, 0.76f * radius,
                         Stroke (2.0f, Stroke::curved, Stroke::rounded), 0.5f, 0.6f, scheme->heading);
}

void FlatDotLookAndFeel::drawCreamKnobDial (juce::Graphics& g, juce::Rectangle<float> bounds, float position,
                                            float startAngle, float endAngle)
{
    skin->drawCreamKnob (g, bounds);
    const auto radius = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    g.setColour (scheme->ink);
    fillCircle (g, bounds.getCentre().getPointOnCircumference (0.3f * radius, angleAt (position, startAngle, endAngle)),
                0.12f * radius);
}

void FlatDotLookAndFeel::drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, juce::Colour colour)
{
    const auto lamp = centre.getPointOnCircumference (0.5f * radius, angle);
    // Knobs with a radius under 15 get the 1.5 pixel floor. A radius of 14.4 gives a lamp of 1.5
    // and a glow of 3.9.
    const auto lampRadius = std::max (0.1f * radius, 1.5f);
    const auto glowRadius = 2.6f * lampRadius;

    // The gradient is radial, its second point setting the radius. It fades to the same colour at
    // zero alpha exactly where the filled circle ends, so the glow shows no rim and does not
    // darken on the way out.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.8f), lamp, colour.withAlpha (0.0f),
                                             lamp.translated (glowRadius, 0.0f), true));
    fillCircle (g, lamp, glowRadius);

    // The core goes over the glow and runs from white through a warm tone at 55 percent of the
    // radius to the lamp's colour at its edge.
    juce::ColourGradient core (juce::Colours::white, lamp, colour, lamp.translated (lampRadius, 0.0f), true);
    core.addColour (0.55, kLampHalo);
    g.setGradientFill (core);
    fillCircle (g, lamp, lampRadius);
}

juce::Point<float> FlatDotLookAndFeel::socketCentre (juce::Rectangle<float> bounds, const juce::Slider& dial,
                                                     const KV::ColourScheme& scheme)
{
    const auto centre = bounds.getCentre();
    // Without printed sockets to line up with, the offsets are ignored even if the dial carries
    // them. An absent offset counts as zero.
    if (! KV::SkeuomorphicSkin::faceplatePrintsDetail (scheme))
        return centre;
    return centre.translated ((float) doubleProperty (dial, KVDialProps::socketDx, 0.0),
                              (float) doubleProperty (dial, KVDialProps::socketDy, 0.0));
}

//==============================================================================
void NoArrowComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                            juce::ComboBox& box)
{
    drawComboBody (g, width, height, box, 3.0f);
}

juce::Font NoArrowComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return KV::uiFont (14.0f);
}

// With no arrow the text may use the whole width.
void NoArrowComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The base class keeps a strip at the right free for its arrow. This replaces that placement,
    // leaving one pixel on each side for the outline.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void NoArrowComboLookAndFeel::applyScheme (const KV::ColourScheme& scheme)
{
    applyComboColours (*this, scheme);
}

void RoundedComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                            juce::ComboBox& box)
{
    // The base class's text placement is kept here, as its free strip at the right is where the
    // chevron goes.
    drawComboBody (g, width, height, box, 6.0f);

    // A chevron in the 20-pixel zone that starts 30 pixels from the right edge.
    const auto middle = (float) (height / 2);
    // The chevron is placed from the right edge, so it keeps its size and margin at any width: in
    // a box 100 wide it runs from 73 to 87 with its point at 80.
    juce::Path chevron;
    chevron.startNewSubPath ((float) width - 27.0f, middle - 2.0f);
    chevron.lineTo ((float) width - 20.0f, middle + 3.0f);
    chevron.lineTo ((float) width - 13.0f, middle - 2.0f);
    // withAlpha replaces the colour's own alpha, so a translucent arrow colour would still be
    // drawn at 0.9, or 0.2 when the box is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, Stroke (2.0f));
}

juce::Font RoundedComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return KV::uiFont (14.0f);
}

void RoundedComboLookAndFeel::applyScheme (const KV::ColourScheme& scheme)
{
    applyComboColours (*this, scheme);
}

//==============================================================================
bool IconButtonLookAndFeel::drawsArt() const noexcept
{
    return skinDrawsArt (skin, *scheme);
}

void IconButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                  bool highlighted, bool down)
{
    // drawButtonArt both paints and reports: true means the button is finished, and drawing on
    // would cover its art. It is asked before the general background, so a button's own art takes
    // precedence.
    if (skin != nullptr && skin->drawButtonArt (g, button, *scheme, highlighted, down))
        return;
    // drawsArt is true only with a skin present, which is what allows the skin to be dereferenced
    // in the next step.
    if (drawsArt())
        drawSkinnedBackground (g, button, *skin, highlighted, down);
    else
        juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
}

//==============================================================================
void ArrowButtonLookAndFeel::drawSkinnedBackground (juce::Graphics& g, juce::Button& button, KV::SkeuomorphicSkin& art,
                                                    bool highlighted, bool down)
{
    // Any text other than exactly ">" gives the left arrow. drawButtonText makes the same
    // comparison, so a button keeps its direction when the skin arrives.
    art.drawArrowButton (g, button.getLocalBounds().toFloat(), button.getButtonText() == ">", highlighted, down, button.isEnabled());
}

void ArrowButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The art carries the arrow.
    if (drawsArt())
        return;

    const auto bounds = button.getLocalBounds().toFloat();
    const auto centre = bounds.getCentre();
    // A button 24 high takes the cap of 9, since 0.4 * 24 is 9.6; one 20 high gets 8.
    const auto size = std::min (9.0f, 0.4f * bounds.getHeight());
    const auto halfWidth = 0.55f * size / 2.0f;
    // The tip's side: + for a right-pointing chevron.
    const auto tip = button.getButtonText() == ">" ? halfWidth : -halfWidth;

    juce::Path chevron;
    // The sign of tip mirrors the shape. With a size of 9, tip is 2.475 for ">", so the arms start
    // left of centre and meet on the right; for "<" it is -2.475 and both sides swap.
    chevron.startNewSubPath (centre.x - tip, centre.y - size / 2.0f);
    chevron.lineTo (centre.x + tip, centre.y);
    chevron.lineTo (centre.x - tip, centre.y + size / 2.0f);
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.strokePath (chevron, Stroke (1.6f, Stroke::curved, Stroke::rounded));
}

void ArrowButtonLookAndFeel::applyScheme (const KV::ColourScheme& newScheme)
{
    // Only the address is kept, for choosing art at paint time, while the next calls copy the
    // colours. Both must change together, or the art and the text would follow different schemes.
    scheme = &newScheme;
    applyButtonBodyColours (*this, newScheme);
    setColour (juce::TextButton::textColourOnId, buttonTextColour (newScheme));
}

//==============================================================================
void GearButtonLookAndFeel::drawSkinnedBackground (juce::Graphics& g, juce::Button& button, KV::SkeuomorphicSkin& art,
                                                   bool highlighted, bool down)
{
    // The cream key or the steel plate, never held pressed, untinted.
    art.drawButtonKey (g, button.getLocalBounds().toFloat(), *scheme, highlighted, down, button.isEnabled(), false,
                       juce::Colours::transparentBlack);
}

void GearButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The steel art is the gear itself.
    if (KV::SkeuomorphicSkin::usesButtonArt (button, *scheme))
        return;
    // Reached with the cream key as well as the framework's button, so the glyph takes the text
    // colour, which is the scheme's ink in the skinned styles.
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.fillPath (gearGlyph (button.getLocalBounds().toFloat()));
}

juce::Path GearButtonLookAndFeel::gearGlyph (juce::Rectangle<float> bounds)
{
    juce::Path gear;
    const auto centre = bounds.getCentre();
    // A margin of 4 pixels surrounds the gear: a 24 pixel button gives an outer radius of 8,
    // valleys at 4.96 and a hole of 2.72. Bounds of 8 pixels or less leave nothing to draw and
    // return an empty path, which fills as nothing.
    const auto outer = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f - 4.0f;
    if (outer <= 0.0f)
        return gear;

    // 32 vertices clockwise from 3 o'clock: two on the rim, two in the valley, eight times over.
    constexpr int vertices = 32;
    for (int i = 0; i < vertices; ++i)
    {
        // Vertices are 11.25 degrees apart. Screen y grows downwards, so a rising theta with plain
        // cosine and sine runs clockwise.
        const auto theta = (float) i * juce::MathConstants<float>::twoPi / (float) vertices;
        // Vertex 5 has remainder 1 and lies on the rim at 56.25 degrees; vertex 6 has remainder 2
        // and drops to the valley at 67.5. The step between them is the tooth's sloping flank.
        const auto rho = i % 4 < 2 ? outer : 0.62f * outer;
        const juce::Point<float> vertex (centre.x + rho * std::cos (theta), centre.y + rho * std::sin (theta));
        if (i == 0)
            gear.startNewSubPath (vertex);
        else
            gear.lineTo (vertex);
    }
    gear.closeSubPath();

    const auto hole = 0.34f * outer;
    gear.addEllipse (juce::Rectangle<float> (2.0f * hole, 2.0f * hole).withCentre (centre));
    // With non-zero winding the hole, which runs the same way as the rim, would be filled.
    gear.setUsingNonZeroWinding (false);
    return gear;
}

void GearButtonLookAndFeel::applyScheme (const KV::ColourScheme& newScheme)
{
    // The background and text painters pass this scheme to the skin, so it must stay alive as long
    // as the look-and-feel uses it.
    scheme = &newScheme;
    applyButtonBodyColours (*this, newScheme);
}
