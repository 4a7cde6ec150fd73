/*
 * Draws sixteen step values as bars or sliding thumbs and turns mouse positions into new values.
 * Hit testing, value mapping and painting all take their layout from geometry(), which is worked
 * out afresh from the component's size. Mouse edits end in storeByUser(), which stores, repaints
 * and tells the owner; setStepValueSilent() is the owner's way in and makes no callback, so the
 * owner can write back from a callback without starting a loop. The playhead is kept apart from
 * the values and never changes them.
 */
#include "widgets/StepSequencerComponent.h"

#include <cmath>

namespace
{
    // geometry() spells this out as 90, the 15 gaps of 6 between 16 boxes, and the two margins as
    // 4, so a change to either constant must be carried into those numbers.
    constexpr float kGap = 6.0f;
    constexpr float kMargin = 2.0f;
    constexpr float kNumberBand = 14.0f; // below the boxes, for the step numbers
}

StepSequencerComponent::StepSequencerComponent() = default;

StepSequencerComponent::~StepSequencerComponent() = default;

// The sizes can still come out zero or negative in a small component, which is what hasBoxes()
// tests before anything divides by them or draws. At 574 x 118 a box is 30 wide and 100 high, half
// is 50 and centreY is 52.
StepSequencerComponent::Geometry StepSequencerComponent::geometry() const
{
    const float innerWidth = (float) juce::jmax (getWidth() - 4, 0);
    const float innerHeight = (float) juce::jmax (getHeight() - 4, 0);
    const float boxHeight = innerHeight - kNumberBand;
    const float half = boxHeight / 2.0f;
    return { (innerWidth - 90.0f) / (float) kNumSteps, boxHeight, half, kMargin + half };
}

juce::Rectangle<float> StepSequencerComponent::getBoxBounds (int step) const
{
    const auto geo = geometry();
    return { kMargin + (float) step * (geo.stepWidth + kGap), kMargin, geo.stepWidth, geo.boxHeight };
}

// Looks at x alone, so a drag that leaves a box at the top or bottom keeps editing that step. With
// boxes 30 wide the pitch is 36: x = 31 gives step 0, x = 32 falls in the gap and x = 38 starts
// step 1.
int StepSequencerComponent::getStepAtPosition (const juce::Point<int>& position) const
{
    const auto geo = geometry();
    if (! geo.hasBoxes())
        return -1;
    const float pitch = geo.stepWidth + kGap;
    const float fromFirst = (float) position.x - kMargin;
    // Must come before the cast below, which truncates toward zero and would turn a point left of
    // the first box into step 0.
    if (fromFirst < 0.0f)
        return -1;
    const int step = (int) (fromFirst / pitch);
    if (step >= kNumSteps || fromFirst - (float) step * pitch >= geo.stepWidth)
        return -1;
    return step;
}

// Unlike a mouse edit, the result is not rounded to hundredths. The second parameter is ignored,
// since all boxes share one height.
float StepSequencerComponent::getValueAtPosition (const juce::Point<int>& position, int) const
{
    const auto geo = geometry();
    if (! geo.hasBoxes())
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, (geo.centreY - (float) position.y) / geo.half);
}

float StepSequencerComponent::stepValueFromHundredths (double hundredths)
{
    return (float) (std::round (juce::jlimit (-100.0, 100.0, hundredths)) / 100.0);
}

float StepSequencerComponent::getStepValue (int step) const
{
    return juce::isPositiveAndBelow (step, kNumSteps) ? stepValues[(size_t) step] : 0.0f;
}

// Clamping comes before the comparison, so 1.5 sent to a step already at 1 causes no repaint. The
// value is not rounded to hundredths here.
void StepSequencerComponent::setStepValueSilent (int step, float value)
{
    if (! juce::isPositiveAndBelow (step, kNumSteps))
        return;
    value = juce::jlimit (-1.0f, 1.0f, value);
    if (stepValues[(size_t) step] == value)
        return;
    stepValues[(size_t) step] = value;
    repaint();
}

void StepSequencerComponent::setPlaybackPosition (double phase)
{
    // The upper bound keeps the index below 16: 0.99 gives 15, while 1.0 hides the playhead. A NaN
    // phase fails both tests and hides it too.
    const int step = phase >= 0.0 && phase < 1.0 ? (int) (phase * kNumSteps) : -1;
    // Repainting only when the step changes lets the owner call this far more often than the
    // playhead moves.
    if (step == playheadStep)
        return;
    playheadStep = step;
    repaint();
}

// Expects a step in 0..15 and a value already in range, as both callers ensure. An unchanged value
// makes no callback, so a drag along one height within a box reports once.
void StepSequencerComponent::storeByUser (int step, float value)
{
    if (stepValues[(size_t) step] == value)
        return;
    stepValues[(size_t) step] = value;
    repaint();
    if (onStepChanged)
        onStepChanged (step, value);
}

void StepSequencerComponent::editAt (const juce::Point<int>& position)
{
    const auto geo = geometry();
    // A valid step also means that the boxes exist, so the division by half below cannot be by
    // zero.
    const int step = getStepAtPosition (position);
    if (step < 0)
        return;
    // Hundredths first, so that a height exactly between two hundredths rounds away from zero
    // rather than wherever the binary fraction happens to fall.
    storeByUser (step, stepValueFromHundredths ((geo.centreY - (double) position.y) * 100.0 / geo.half));
}

void StepSequencerComponent::mouseDown (const juce::MouseEvent& e)
{
    editAt (e.getPosition());
}

void StepSequencerComponent::mouseDrag (const juce::MouseEvent& e)
{
    editAt (e.getPosition());
}

// The presses of the double-click have already gone through mouseDown, so the owner may hear their
// values before the 0.
void StepSequencerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int step = getStepAtPosition (e.getPosition());
    if (step >= 0)
        storeByUser (step, 0.0f);
}

void StepSequencerComponent::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (! geo.hasBoxes())
        return;

    const auto& scheme = KV::schemeOf (*this);
    const bool faceplate = KV::SkeuomorphicSkin::drawsFaceplate (scheme);
    const bool printed = KV::SkeuomorphicSkin::faceplatePrintsDetail (scheme);
    // Printed positions count only once the owner has set a positive pitch; until then the box
    // columns are used.
    const bool useLabels = printed && labelPitch > 0.0f;
    for (int step = 0; step < kNumSteps; ++step)
    {
        if (faceplate)
            paintSkinnedStep (g, scheme, step, geo, printed, useLabels);
        else
            paintFlatStep (g, scheme, step, geo);
        paintStepNumber (g, scheme, step, geo, faceplate, printed, useLabels);
    }
}

void StepSequencerComponent::paintFlatStep (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo)
{
    const auto box = getBoxBounds (step);
    g.setColour (scheme.control);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (scheme.controlOutline);
    g.drawHorizontalLine ((int) geo.centreY, box.getX(), box.getRight());

    const float value = stepValues[(size_t) step];
    // Below half a hundredth no bar is drawn; the smallest value the mouse can store besides 0,
    // one hundredth, still gets one.
    if (std::abs (value) > 0.005f)
    {
        const float barHeight = std::abs (value) * geo.half;
        // The bar grows away from the centre line: with half 50 and centreY 52, 0.5 fills from 27
        // to 52 and -0.5 from 52 to 77.
        const float top = value > 0.0f ? geo.centreY - barHeight : geo.centreY;
        g.setColour (scheme.accent.withAlpha (0.7f));
        g.fillRoundedRectangle ({ box.getX() + 2.0f, top, geo.stepWidth - 4.0f, barHeight }, 2.0f);
    }

    // The outline goes on last so that the bar cannot cover the thicker frame of the playing step.
    const bool playing = step == playheadStep;
    g.setColour (playing ? scheme.accent : scheme.controlOutline);
    g.drawRoundedRectangle (box, 4.0f, playing ? 3.0f : 1.5f);
}

void StepSequencerComponent::paintSkinnedStep (juce::Graphics& g, const KV::ColourScheme& scheme, int step,
                                               const Geometry& geo, bool printed, bool useLabels)
{
    const auto box = getBoxBounds (step);
    const float boxCentreX = box.getX() + geo.stepWidth / 2.0f;
    const float railHeight = geo.boxHeight * 0.88f;
    const float railWidth = railHeight * 48.0f / 512.0f; // the rail art's aspect
    const float thumbWidth = geo.stepWidth * (printed ? 0.86f : 0.78f);
    const float thumbHeight = thumbWidth * skin->stepThumbAspect (scheme);
    // Leaves room for half a thumb at each end, so at +1 or -1 the thumb's edge meets the rail's
    // end. The mouse maps over the whole box instead: with rail 88 and thumb 20, travel is 34, and
    // a click 25 above the centre of a box with half 50 stores 0.5 but puts the thumb's centre 17
    // above it.
    const float travel = (railHeight - thumbHeight) / 2.0f;
    // Only the drawing follows the printed columns; clicks are still matched to the boxes, so the
    // owner's label positions need to stay close to the box centres.
    const float thumbCentreX = useLabels ? labelX0 + (float) step * labelPitch : boxCentreX;

    if (! printed)
        skin->drawStepRail (g, { boxCentreX - railWidth / 2.0f, geo.centreY - railHeight / 2.0f, railWidth, railHeight });
    skin->drawStepThumb (g, { thumbCentreX - thumbWidth / 2.0f,
                              geo.centreY - stepValues[(size_t) step] * travel - thumbHeight / 2.0f,
                              thumbWidth, thumbHeight },
                         scheme, step);
}

void StepSequencerComponent::paintStepNumber (juce::Graphics& g, const KV::ColourScheme& scheme, int step,
                                              const Geometry& geo, bool faceplate, bool printed, bool useLabels)
{
    const bool playing = step == playheadStep;
    if (printed && ! playing)
        return; // the steel faceplate has the numbers printed
    // Only the playing step gets here, because useLabels implies printed and the other printed
    // steps have returned above.
    if (useLabels)
    {
        paintLitNumber (g, scheme, step, geo);
        return;
    }
    const auto box = getBoxBounds (step);
    g.setFont (KV::uiFont (11.0f, juce::Font::bold));
    g.setColour (faceplate && playing ? scheme.accent : juce::Colour (0xFF808080));
    // One unit below the box plus 13 of text fills the 14 of kNumberBand exactly.
    g.drawText (juce::String (step + 1), juce::Rectangle<float> (box.getX(), kMargin + geo.boxHeight + 1.0f, geo.stepWidth, 13.0f),
                juce::Justification::centred, false);
}

// The playing step's printed number on the steel faceplate, lit from behind.
void StepSequencerComponent::paintLitNumber (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo)
{
    const float lx = labelX0 + (float) step * labelPitch;
    const float ly = labelY;
    const auto glow = scheme.accent.darker (0.2f);
    // The radial fade reaches zero 11 units to the left and right; the flatter ellipse cuts it off
    // 8.25 above and below the number's centre.
    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.35f), lx, ly, glow.withAlpha (0.0f), lx + 11.0f, ly, true));
    g.fillEllipse (lx - 11.0f, ly - 8.25f, 22.0f, 16.5f);

    g.setFont (KV::uiFont (12.5f));
    const auto text = juce::String (step + 1);
    const juce::Rectangle<float> area (lx - geo.stepWidth / 2.0f, ly - 7.0f, geo.stepWidth, 14.0f);
    g.setColour (glow.withAlpha (0.6f));
    // Four faint copies, each shifted by 0.7, form a soft rim; the bright number must follow them
    // to stay crisp on top.
    for (const auto offset : { juce::Point<float> (-0.7f, 0.0f), juce::Point<float> (0.7f, 0.0f),
                               juce::Point<float> (0.0f, -0.7f), juce::Point<float> (0.0f, 0.7f) })
        g.drawText (text, area + offset, juce::Justification::centred, false);
    g.setColour (juce::Colour (0xFFFFE6A0).darker (0.2f));
    g.drawText (text, area, juce::Justification::centred, false);
}
