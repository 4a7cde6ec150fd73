#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A numeric stepper: "-", a value box and "+". Holding a button repeats, ever faster; dragging the
// value box up or down steps by one for every two pixels. The owner puts values in silently and
// hears the user's changes through onValueChange. Message thread only.
class StepperControl : public juce::Component,
                       public juce::Timer
{
public:
    StepperControl();
    ~StepperControl() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Called with the new value after a change by the user, or by setValue when asked to notify.
    std::function<void (double)> onValueChange;

    juce::TextButton minusButton { "-" };
    juce::Label valueLabel;
    juce::TextButton plusButton { "+" };

    // Clamps the current value into the new range silently.
    void setRange (double newMinimum, double newMaximum, double newStep);
    // Clamps; notifies (synchronously) only when the value changed and a notification is asked for.
    void setValue (double newValue, juce::NotificationType notification);
    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }

    void setTextFromValue (std::function<juce::String (double)> formatter);
    // Re-reads the value text colour from the scheme of the look-and-feel.
    void refreshColors();

    juce::Rectangle<int> valueArea() const;
    int buttonSize() const;

    // The value after one step from a value in a direction (+1 or -1); empty means value +/- step.
    std::function<double (double, int)> stepFunction;
    // Side of the square buttons; 0 or less means min(height, 25).
    int fixedButtonSize = 0;
    // Height of the value box, centred; 0 or less means the full height.
    int fixedValueHeight = 0;

    // While a button is held: +1 or -1, and the time until the next repeat in milliseconds.
    int getRepeatDirection() const noexcept { return repeatDirection; }
    int getRepeatInterval() const noexcept { return repeatInterval; }

    // The first repeat waits this long; each next one 0.7 times the last, down to the floor.
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kFastestRepeatMs = 30;

private:
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 100.0;
    double step = 1.0;
    const char* format = "%.0f";
    std::function<juce::String (double)> textFromValue;
    int repeatDirection = 0;
    int repeatInterval = 0;
    double dragStartValue = 0.0;

    double clamped (double candidate) const noexcept;
    double stepOnce (double from, int direction) const;
    double stepped (double from, int steps) const;
    // Stores a clamped candidate that differs from the value, shows it and tells the owner.
    void changeByUser (double candidate);
    void refreshText();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperControl)
};

// The free rate of a step modulator moves in finer units at slow rates: thousandths below 0.2 Hz,
// hundredths below 5 Hz, tenths above. One step from a value in a direction (+1 or -1).
double modulatorRateStep (double value, int direction);
// "0.125 Hz" below 0.2 Hz, "1.50 Hz" above.
juce::String modulatorRateText (double value);
