/*
 * Drives the stepper through its own mouse and timer handlers and checks the value, the text shown
 * and the reports to its owner. The fixture starts at 50, and onValueChange appends to reported,
 * so a test can tell a silent change from a reported one. Holding a button is played out by a
 * press, timer callbacks made by hand and a release, which needs no waiting. The remaining tests
 * cover the rate helpers, the layout and the colours, without the fixture.
 */
#include "PanelTestTools.h"

#include "widgets/StepperControl.h"

using paneltest::mouseAt;

namespace
{
    struct StepperTest : ::testing::Test
    {
        StepperControl stepper;
        std::vector<double> reported;

        StepperTest()
        {
            stepper.setBounds (0, 0, 112, 26);
            stepper.setValue (50.0, juce::dontSendNotification);
            // Connected after the starting value is set, so reported is empty when a test begins.
            stepper.onValueChange = [this] (double v) { reported.push_back (v); };
        }

        // The stepper's own handler receives the event, with the button as its source. That source
        // is how a button press is told from a press on the value box.
        void press (juce::Component& button) { stepper.mouseDown (mouseAt (button, { 5.0f, 5.0f })); }
        void release (juce::Component& button) { stepper.mouseUp (mouseAt (button, { 5.0f, 5.0f })); }

        void dragValue (float fromY, float toY)
        {
            stepper.mouseDown (mouseAt (stepper.valueLabel, { 20.0f, fromY }));
            // One jump instead of a series of moves; the third argument is where the drag began. A
            // smaller y is further up and raises the value.
            stepper.mouseDrag (mouseAt (stepper.valueLabel, { 20.0f, toY }, { 20.0f, fromY }));
        }

        juce::String shown() const { return stepper.valueLabel.getText(); }
    };
}

TEST_F (StepperTest, HoldingAButtonRepeatsEverFasterDownToThirtyMilliseconds)
{
    press (stepper.plusButton);
    EXPECT_EQ (reported, (std::vector<double> { 51.0 }));
    EXPECT_EQ (stepper.getRepeatDirection(), 1);
    EXPECT_TRUE (stepper.isTimerRunning());

    std::vector<int> intervals { stepper.getTimerInterval() };
    // The press has already made the first step, so nine ticks bring the total to ten: 50 to 60.
    for (int i = 0; i < 9; ++i)
    {
        stepper.timerCallback();
        intervals.push_back (stepper.getTimerInterval());
    }
    // Each wait is 0.7 times the previous whole number, with the fraction dropped: 137 * 0.7 =
    // 95.9 gives 95, and 95 * 0.7 = 66.5 gives 66. After 32 the product is 22.4, so the floor of
    // 30 takes over.
    EXPECT_EQ (intervals, (std::vector<int> { 400, 280, 196, 137, 95, 66, 46, 32, 30, 30 }));
    EXPECT_EQ (stepper.getValue(), 60.0);
    EXPECT_EQ (reported.size(), 10u);
    EXPECT_EQ (shown(), "60");

    release (stepper.plusButton);
    EXPECT_FALSE (stepper.isTimerRunning());
    EXPECT_EQ (stepper.getRepeatDirection(), 0);
    stepper.timerCallback(); // a late tick after release steps nothing
    EXPECT_EQ (stepper.getValue(), 60.0);
}

TEST_F (StepperTest, HoldingAtTheLimitKeepsRepeatingAndReportsNothing)
{
    // At the lower limit a step down is clamped back to 0. That is no change, so there is no
    // report, but the repeat goes on until the button is released.
    stepper.setValue (0.0, juce::dontSendNotification);
    press (stepper.minusButton);
    stepper.timerCallback();
    stepper.timerCallback();
    EXPECT_TRUE (stepper.isTimerRunning());
    EXPECT_EQ (stepper.getRepeatDirection(), -1);
    EXPECT_TRUE (reported.empty());
    EXPECT_EQ (stepper.getValue(), 0.0);
    release (stepper.minusButton);
}

TEST_F (StepperTest, MouseUpOnTheValueBoxDoesNotStopARepeat)
{
    press (stepper.plusButton);
    stepper.mouseUp (mouseAt (stepper.valueLabel, { 5.0f, 5.0f }));
    EXPECT_TRUE (stepper.isTimerRunning());
    release (stepper.plusButton);
}

TEST_F (StepperTest, DraggingTheValueStepsOncePerTwoPixels)
{
    struct Case { float pixelsUp; double shows; };
    // Pixels are halved and halves round away from zero: 5 up is 2.5, so 3 steps to 53, and 5 down
    // gives 47. Even a single pixel moves one step, and 200 pixels stop at the limit.
    const Case cases[] = { { 1, 51 }, { -1, 49 }, { 2, 51 }, { 3, 52 }, { 5, 53 }, { -5, 47 }, { 0, 50 }, { 200, 100 }, { -200, 0 } };
    for (const auto& c : cases)
    {
        stepper.setValue (50.0, juce::dontSendNotification);
        reported.clear();
        dragValue (10.0f, 10.0f - c.pixelsUp);
        EXPECT_EQ (stepper.getValue(), c.shows) << c.pixelsUp;
        EXPECT_EQ (shown(), juce::String ((int) c.shows)) << c.pixelsUp;
        // However many steps a drag event covers, it makes one report, and none when the value
        // ends where it was.
        EXPECT_EQ (reported.size(), c.shows == 50 ? 0u : 1u) << c.pixelsUp;
    }
}

TEST_F (StepperTest, DragsThatBeginOnAButtonDoNothing)
{
    // Moves 25 pixels up, which would be worth 13 steps if it had begun on the value box.
    stepper.mouseDrag (mouseAt (stepper.plusButton, { 5.0f, -20.0f }, { 5.0f, 5.0f }));
    EXPECT_EQ (stepper.getValue(), 50.0);
    EXPECT_TRUE (reported.empty());
}

TEST_F (StepperTest, SetValueClampsAndNotifiesOnlyWhenAskedAndChanged)
{
    stepper.setValue (150.0, juce::dontSendNotification);
    EXPECT_EQ (stepper.getValue(), 100.0);
    EXPECT_TRUE (reported.empty());

    stepper.setValue (100.0, juce::sendNotificationSync);
    EXPECT_TRUE (reported.empty()) << "no change, no report";

    stepper.setValue (20.0, juce::sendNotificationAsync);
    EXPECT_EQ (reported, (std::vector<double> { 20.0 })) << "reported at once, whatever the kind";

    // NaN cannot be clamped into a range, so it has to leave both the value and the list of
    // reports alone.
    stepper.setValue (std::numeric_limits<double>::quiet_NaN(), juce::sendNotificationSync);
    EXPECT_EQ (stepper.getValue(), 20.0);
    EXPECT_EQ (reported.size(), 1u);
}

TEST_F (StepperTest, SetRangeClampsSilentlyAndRefreshesTextOnlyOnChange)
{
    // A refresh would overwrite this text, so finding it again proves that none took place. 50
    // fits in 0 to 80 but not in 0 to 40, where it becomes 40.
    stepper.valueLabel.setText ("marker", juce::dontSendNotification);
    stepper.setRange (0.0, 80.0, 1.0);
    EXPECT_EQ (shown(), "marker") << "the value did not change";

    stepper.setRange (0.0, 40.0, 1.0);
    EXPECT_EQ (stepper.getValue(), 40.0);
    EXPECT_EQ (shown(), "40");
    EXPECT_TRUE (reported.empty());
}

TEST_F (StepperTest, AStepFunctionAndTextFormatterReplaceTheDefaults)
{
    stepper.setRange (0.001, 20.0, 0.001);
    stepper.setValue (0.199, juce::dontSendNotification);
    stepper.stepFunction = modulatorRateStep;
    // Setting the formatter rewrites the label at once; the text is checked with no value change
    // in between.
    stepper.setTextFromValue (modulatorRateText);
    EXPECT_EQ (shown(), "0.199 Hz");

    press (stepper.plusButton);
    release (stepper.plusButton);
    EXPECT_NEAR (stepper.getValue(), 0.2, 1e-12);
    EXPECT_EQ (shown(), "0.20 Hz");

    stepper.stepFunction = [] (double, int) { return std::numeric_limits<double>::quiet_NaN(); };
    press (stepper.plusButton);
    release (stepper.plusButton);
    EXPECT_NEAR (stepper.getValue(), 0.2, 1e-12) << "a step function gone astray leaves the value";
}

TEST (ModulatorRateStep, FinerUnitsAtSlowerRates)
{
    struct Case { double from; int direction; double to; };
    // The unit is 0.001 below 0.2, 0.01 from there to 5 and 0.1 above. On a border the direction
    // decides: 0.2 goes up by 0.01 to 0.21 but down by 0.001 to 0.199, so stepping up and then
    // down returns to the same value.
    const Case cases[] = {
        { 0.199, +1, 0.2 }, { 0.2, +1, 0.21 }, { 4.99, +1, 5.0 }, { 5.0, +1, 5.1 }, { 0.001, +1, 0.002 },
        { 0.2, -1, 0.199 }, { 5.0, -1, 4.99 }, { 5.1, -1, 5.0 }, { 0.21, -1, 0.2 }, { 19.9, +1, 20.0 },
        // Off the grid, a step lands on the next grid value in its direction.
        { 0.2505, +1, 0.26 }, { 0.2505, -1, 0.25 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (modulatorRateStep (c.from, c.direction), c.to, 1e-9) << c.from << " " << c.direction;
}

TEST (ModulatorRateStep, TextHasThreeDecimalsBelowAFifthOfAHertz)
{
    EXPECT_EQ (modulatorRateText (0.125), "0.125 Hz");
    EXPECT_EQ (modulatorRateText (0.2), "0.20 Hz");
    EXPECT_EQ (modulatorRateText (12.5), "12.50 Hz");
}

TEST (StepperLayout, ButtonsAtTheEndsAndTheValueBoxBetween)
{
    struct Case { int w, h, fixedButton, fixedValue; juce::Rectangle<int> minus, value, plus; };
    // Zero for a fixed size means that it follows from the bounds. With 26 fixed in a height of
    // 40, the parts sit at (40 - 26) / 2 = 7. The last case has no room for two buttons of 20 in a
    // width of 30, so the value box gets width 0, not -10, and the buttons overlap.
    const Case cases[] = {
        { 112, 26, 0, 0, { 0, 0, 25, 25 }, { 25, 0, 62, 26 }, { 87, 0, 25, 25 } },
        { 90, 22, 0, 0, { 0, 0, 22, 22 }, { 22, 0, 46, 22 }, { 68, 0, 22, 22 } },
        { 112, 40, 26, 26, { 0, 7, 26, 26 }, { 26, 7, 60, 26 }, { 86, 7, 26, 26 } },
        { 30, 20, 0, 0, { 0, 0, 20, 20 }, { 20, 0, 0, 20 }, { 15, 0, 20, 20 } },
    };
    for (const auto& c : cases)
    {
        StepperControl stepper;
        // The fixed sizes have to be in place before setBounds, since that is the call that lays
        // out the parts.
        stepper.fixedButtonSize = c.fixedButton;
        stepper.fixedValueHeight = c.fixedValue;
        stepper.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (stepper.minusButton.getBounds(), c.minus) << c.w << "x" << c.h;
        EXPECT_EQ (stepper.valueLabel.getBounds(), c.value) << c.w << "x" << c.h;
        EXPECT_EQ (stepper.plusButton.getBounds(), c.plus) << c.w << "x" << c.h;
    }
}

TEST (StepperLook, ValueTextFollowsTheSchemeAndTheBoxIsDrawnInEveryScheme)
{
    for (const auto* scheme : paneltest::kAllSchemes)
    {
        paneltest::SchemeLookAndFeel lookAndFeel (*scheme);
        StepperControl stepper;
        stepper.setLookAndFeel (&lookAndFeel);
        // The label's text colour is checked after this call, which follows the change of look and
        // feel.
        stepper.refreshColors();
        stepper.setBounds (0, 0, 112, 26);
        stepper.setValue (42.0, juce::dontSendNotification);
        EXPECT_EQ (stepper.valueLabel.findColour (juce::Label::textColourId), scheme->text) << scheme->name;

        const auto image = paneltest::snapshot (stepper, "stepper_" + paneltest::schemeName (*scheme));
        const auto boxFill = scheme->style == KV::Skin::Flat ? scheme->background : scheme->control;
        // The image has two pixels per unit, so this is the point (56, 3): halfway across the
        // value box and near its top. The match is exact, so the point has to miss both the border
        // and the digits.
        EXPECT_EQ (image.getPixelAt (2 * 56, 2 * 3), boxFill) << scheme->name;
        stepper.setLookAndFeel (nullptr);
    }
}
