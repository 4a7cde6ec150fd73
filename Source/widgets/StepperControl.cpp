/*
 * Lets the user change a number with minus and plus buttons that repeat while held, or by dragging
 * the value up and down. The children's mouse events arrive here through listeners and are told
 * apart by eventComponent. Each gesture computes a candidate with stepOnce() or stepped() and
 * hands it to changeByUser(), which clamps, stores, updates the text and notifies. The owner's
 * setRange() and setValue() keep the same range but decide differently about notifying. Two free
 * functions at the end supply steps and text for a rate in Hz.
 */
#include "widgets/StepperControl.h"

#include "widgets/SharedInterface.h"

#include <cmath>
#include <cstdio>

StepperControl::StepperControl()
{
    setOpaque (false);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    valueLabel.setBorderSize ({});
    valueLabel.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // Listening to the children is what brings their presses and drags to this class's mouse
    // methods; the destructor undoes it.
    for (auto* child : { (juce::Component*) &minusButton, (juce::Component*) &valueLabel, (juce::Component*) &plusButton })
    {
        addAndMakeVisible (child);
        child->addMouseListener (this, false);
    }

    refreshText();
    refreshColors();
}

StepperControl::~StepperControl()
{
    stopTimer();
    for (auto* child : { (juce::Component*) &minusButton, (juce::Component*) &valueLabel, (juce::Component*) &plusButton })
        child->removeMouseListener (this);
}

// Needs minimum <= maximum. NaN passes through unchanged, which is why the callers that take new
// values test for it afterwards.
double StepperControl::clamped (double candidate) const noexcept
{
    return juce::jlimit (minimum, maximum, candidate);
}

double StepperControl::stepOnce (double from, int direction) const
{
    return stepFunction ? stepFunction (from, direction) : from + direction * step;
}

// Goes one step at a time because a step function may change its step size on the way: with
// modulatorRateStep, two steps up from 0.199 give 0.2 and then 0.21. Values in between are not
// clamped.
double StepperControl::stepped (double from, int steps) const
{
    const int direction = steps < 0 ? -1 : 1;
    for (int i = 0; i < std::abs (steps); ++i)
        from = stepOnce (from, direction);
    return from;
}

void StepperControl::changeByUser (double candidate)
{
    candidate = clamped (candidate);
    // A step function that goes astray (NaN) must not leave the range.
    if (! std::isfinite (candidate) || candidate == value)
        return;
    // Value and text are both current before the callback runs, so the owner can read or set the
    // control from inside it.
    value = candidate;
    refreshText();
    if (onValueChange)
        onValueChange (value);
}

// A value pushed back into the new range changes without a callback, so an owner that mirrors it
// must read it again.
void StepperControl::setRange (double newMinimum, double newMaximum, double newStep)
{
    minimum = newMinimum;
    maximum = newMaximum;
    step = newStep;
    const auto inRange = clamped (value);
    if (inRange != value)
    {
        value = inRange;
        refreshText();
    }
}

void StepperControl::setValue (double newValue, juce::NotificationType notification)
{
    newValue = clamped (newValue);
    if (! std::isfinite (newValue) || newValue == value)
        return;
    value = newValue;
    refreshText();
    // Every type other than dontSendNotification calls back at once, the asynchronous one
    // included.
    if (notification != juce::dontSendNotification && onValueChange)
        onValueChange (value);
}

void StepperControl::setTextFromValue (std::function<juce::String (double)> formatter)
{
    textFromValue = std::move (formatter);
    refreshText();
}

void StepperControl::refreshText()
{
    if (textFromValue)
    {
        valueLabel.setText (textFromValue (value), juce::dontSendNotification);
        return;
    }
    char text[32] {};
    // The format must take exactly one double; text beyond 31 characters is cut off.
    std::snprintf (text, sizeof (text), format, value);
    valueLabel.setText (text, juce::dontSendNotification);
}

// The label keeps its own copy of the text colour, so this has to be called again after a scheme
// change; paint() looks up the other colours itself.
void StepperControl::refreshColors()
{
    valueLabel.setColour (juce::Label::textColourId, KV::schemeOf (*this).text);
    repaint();
}

void StepperControl::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &valueLabel)
    {
        dragStartValue = value;
        return;
    }
    const int direction = e.eventComponent == &plusButton ? 1 : e.eventComponent == &minusButton ? -1 : 0;
    if (direction == 0)
        return;

    repeatDirection = direction;
    // The first step happens on the press itself, so a short click counts once even if the timer
    // never fires.
    changeByUser (stepOnce (value, direction));
    repeatInterval = kFirstRepeatMs;
    startTimer (repeatInterval);
}

void StepperControl::timerCallback()
{
    if (repeatDirection == 0)
        return;
    changeByUser (stepOnce (value, repeatDirection));
    // Each repeat shortens the wait by three tenths, cut to whole milliseconds: 100 would become
    // 70, 49, then 34, until the fastest rate holds.
    repeatInterval = (int) (repeatInterval * 0.7);
    if (repeatInterval < kFastestRepeatMs + 1)
        repeatInterval = kFastestRepeatMs;
    startTimer (repeatInterval);
}

void StepperControl::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &plusButton && e.eventComponent != &minusButton)
        return;
    stopTimer();
    repeatDirection = 0;
}

void StepperControl::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != &valueLabel)
        return;
    // Upward is positive: one step at the first pixel, one more at 3, 5, 7 ... pixels.
    const auto steps = (int) std::lround (-e.getDistanceFromDragStartY() / 2.0);
    // Counts from the value at the press, so returning to the start point restores it. Overshoot
    // is kept: from 9 with a maximum of 10 and step 1, dragging up 10 pixels shows 10, and it
    // stays there until the pointer is back at the start.
    changeByUser (stepped (dragStartValue, steps));
}

int StepperControl::buttonSize() const
{
    return fixedButtonSize > 0 ? fixedButtonSize : juce::jmin (getHeight(), 25);
}

juce::Rectangle<int> StepperControl::valueArea() const
{
    const int b = buttonSize();
    const int w = juce::jmax (getWidth() - 2 * b, 0);
    if (fixedValueHeight > 0)
        return { b, (getHeight() - fixedValueHeight) / 2, w, fixedValueHeight };
    return { b, 0, w, getHeight() };
}

// When the width cannot hold both buttons, each keeps its full size and is centred on the strip
// left for it. At width 40 with b = 25, plus has the strip from 25 to 40, so it sits at x = 20 and
// overhangs both sides.
void StepperControl::resized()
{
    const int w = getWidth(), h = getHeight();
    const int b = buttonSize();
    const int buttonHeight = juce::jmin (h, b);
    const int buttonY = (h - buttonHeight) / 2;
    minusButton.setBounds ((juce::jmin (w, b) - b) / 2, buttonY, b, buttonHeight);
    const int e = juce::jmin (w - juce::jmin (w, b), b);
    plusButton.setBounds (w - e + (e - b) / 2, buttonY, b, buttonHeight);
    valueLabel.setBounds (valueArea());
}

void StepperControl::paint (juce::Graphics& g)
{
    const auto& scheme = KV::schemeOf (*this);
    const auto box = valueArea().toFloat();
    // The half-unit inset puts the one-unit outline on whole pixels instead of blurring it across
    // two.
    const juce::Rectangle<float> inset (box.getX() + 0.5f, box.getY() + 0.5f,
                                        juce::jmax (box.getWidth() - 1.0f, 0.0f), juce::jmax (box.getHeight() - 1.0f, 0.0f));
    g.setColour (scheme.style == KV::Skin::Flat ? scheme.background : scheme.control);
    g.fillRoundedRectangle (inset, 4.0f);
    g.setColour (scheme.controlOutline);
    g.drawRoundedRectangle (inset, 4.0f, 1.0f);
}

// Moves to the next multiple of a unit that grows with the value, so an off-grid 0.2345 goes up to
// 0.24 and down to 0.23. The limits belong to the finer unit only on the way down: 0.2 rises to
// 0.21 but falls to 0.199. It sets no range of its own.
double modulatorRateStep (double value, int direction)
{
    if (direction >= 0)
    {
        const double unit = value < 0.2 ? 0.001 : value < 5.0 ? 0.01 : 0.1;
        // The extra millionth absorbs division error: if 0.29 / 0.01 comes out just under 29,
        // adding a plain 1 would floor to 29 again and the value would stick.
        return unit * std::floor (value / unit + 1.000001);
    }
    const double unit = value <= 0.2 ? 0.001 : value <= 5.0 ? 0.01 : 0.1;
    return unit * std::ceil (value / unit - 1.000001);
}

juce::String modulatorRateText (double value)
{
    // Three decimals below 0.2 show the 0.001 steps used there: 0.199 reads "0.199 Hz" and 0.2
    // reads "0.20 Hz".
    return juce::String (value, value < 0.2 ? 3 : 2) + " Hz";
}
