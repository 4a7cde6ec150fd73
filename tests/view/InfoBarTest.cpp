/*
 * Drives the info bar's text, colour and countdown by calling the view's timer callback directly,
 * so time passes in exact ticks and no test waits. Two things compete for the bar: a line with an
 * optional tick count, and a sticky warning that gives way to a counted line and returns when it
 * runs out. The last two tests stand apart and check the help sentence added to a line and the
 * fall of the level meters.
 */
#include "EditorFixture.h"

#include "widgets/HelpText.h"

namespace
{
    const juce::Colour warningRed { 0xFFFF4040 };

    // A view on its own, whose countdown the tests drive tick by tick.
    struct InfoBar : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };

        juce::String line() const { return view.infoBar.getText(); }
        juce::Colour lineColour() const { return view.infoBar.findColour (juce::Label::textColourId); }
        // Calls the callback whether or not the timer is running, which lets a test show that
        // extra ticks leave an untimed line alone.
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                view.timerCallback();
        }
    };
}

TEST_F (InfoBar, TimedLineStaysForItsTicksThenClears)
{
    view.showInfoMessage ("a", 60);
    EXPECT_TRUE (view.isTimerRunning());
    tick (59);
    EXPECT_EQ (line(), "a");
    tick();
    EXPECT_EQ (line(), "");
    EXPECT_FALSE (view.isTimerRunning());
}

TEST_F (InfoBar, NewLineReplacesTheOldOneAndRestartsTheCount)
{
    view.showInfoMessage ("a", 60);
    tick (30);
    // Had the first count carried on, "b" would vanish after the 30 ticks left over from "a"
    // instead of lasting its own 60.
    view.showInfoMessage ("b", 60);
    EXPECT_EQ (line(), "b");
    tick (59);
    EXPECT_EQ (line(), "b");
    tick();
    EXPECT_EQ (line(), "");
}

TEST_F (InfoBar, UntimedLineStaysUntilAWarningReplacesIt)
{
    // A count of 0 means no countdown, so the timer stays off. Such a line does not hold the bar,
    // and a warning replaces it at once.
    view.showInfoMessage ("kept", 0);
    EXPECT_FALSE (view.isTimerRunning());
    tick (100);
    EXPECT_EQ (line(), "kept");

    view.setStickyWarning ("careful");
    EXPECT_EQ (line(), "careful");
    EXPECT_EQ (lineColour(), warningRed);

    view.setStickyWarning ({});
    EXPECT_EQ (line(), "");
    EXPECT_EQ (lineColour(), view.infoTextColour());
}

TEST_F (InfoBar, WarningWaitsForTheHeldLineAndThenStays)
{
    view.showInfoMessage ("held", 60);
    view.setStickyWarning ("careful");
    EXPECT_EQ (line(), "held");
    // The tick that ends the held line also brings in the warning and stops the timer, as a
    // warning has no countdown.
    tick (60);
    EXPECT_EQ (line(), "careful");
    EXPECT_EQ (lineColour(), warningRed);
    EXPECT_FALSE (view.isTimerRunning());

    // Lines come and go; the warning returns after each.
    view.showInfoMessage ("another", 30);
    tick (30);
    EXPECT_EQ (line(), "careful");
}

TEST_F (InfoBar, WarningClearedWhileALineIsHeldLeavesTheBarEmptyAfterwards)
{
    view.setStickyWarning ("careful");
    view.showInfoMessage ("held", 60);
    view.setStickyWarning ({});
    EXPECT_EQ (line(), "held");
    tick (60);
    EXPECT_EQ (line(), "");
}

TEST_F (InfoBar, LinesAreInTheSchemeTextColourDarkenedForSteel)
{
    struct Case { int theme; juce::uint32 colour; };
    // The scheme is not applied again after the theme changes, so the colour has to be chosen when
    // the line is shown.
    for (const auto& c : { Case { 0, 0xFF1F3A5C }, Case { 1, 0xFFC8C8D8 }, Case { 2, 0xFFECD4BE }, Case { 3, 0xFFDACAA3 } })
    {
        fixture.processor.themeIndex = c.theme;
        view.showInfoMessage ("x", 60);
        EXPECT_EQ (lineColour().getARGB(), c.colour) << "theme " << c.theme;
    }
}

TEST (InfoLine, WithHelpAppendsTheKeysHelpSentence)
{
    const auto help = HelpText::lookup ("morph");
    ASSERT_TRUE (help.isNotEmpty());
    EXPECT_EQ (BlendComponent::withHelp ("Mix: 50 %", "morph"), "Mix: 50 %. " + help);
    EXPECT_EQ (BlendComponent::withHelp ("Mix: 50 %", "noSuchKey"), "Mix: 50 %");
    EXPECT_EQ (BlendComponent::withHelp ("Mix: 50 %", {}), "Mix: 50 %");
}

TEST (Levels, MetersRiseAtOnceAndFallByTheirKeepFactor)
{
    editortest::ProcessorUnderTest fixture;
    BlendComponent view (fixture.processor);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // Each row feeds both meters, continuing from the row before.
    struct Case { float input, output, expectedIn, expectedOut; };
    // A falling meter moves to target + (old - target) * 0.82. From 4, silence gives 3.28, and an
    // input of 1 then gives 1 + 2.28 * 0.82 = 2.8696. The next input, 3, is above that, so it is
    // taken directly. Reordering rows changes the expected values.
    const Case sequence[] = {
        { 10.0f, -1.0f, 4.0f, 0.0f },          // clamped to 0..4
        { 0.0f, 0.0f, 3.28f, 0.0f },           // falls keeping 82 % of the excess
        { 1.0f, 0.5f, 1.0f + 2.28f * 0.82f, 0.5f },
        { 3.0f, 0.25f, 3.0f, 0.25f + 0.25f * 0.82f }, // rises at once
        { nan, inf, 3.0f * 0.82f, 4.0f },       // NaN reads as silence, infinity as the ceiling
    };
    for (const auto& c : sequence)
    {
        view.updateLevels (c.input, c.output);
        EXPECT_NEAR (view.inputMeter.level, c.expectedIn, 1.0e-5f) << c.input;
        EXPECT_NEAR (view.outputMeter.level, c.expectedOut, 1.0e-5f) << c.output;
    }
}
