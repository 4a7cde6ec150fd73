/*
 * Edits step patterns through the view's buttons and step editor, then compares the processor's
 * stored steps, the steps the editor shows and the info line with expected values. Expected
 * patterns come from a fixed table of shapes or are worked out here by rotating and negating a
 * random pattern. An edit has to reach both the store and the editor, so most pattern checks look
 * at both. The last test covers the playhead, which turns a phase into a lit step and changes no
 * pattern.
 */
#include "ModulatorTestTools.h"

#include "widgets/HelpText.h"

namespace
{
    using modtest::Steps;
    using StepEditing = modtest::ModulatorView;

    struct GoldenShape
    {
        const char* name;
        // Ramp Up shows the rounding: step i is -1 + i/8, so step 1 is -0.875 and is stored as
        // -0.88, and step 9 is 0.125 and is stored as 0.13. Halves go away from zero.
        Steps steps;
    };

    // The eight shapes in the order the Shape button draws them, as stored (whole hundredths).
    const GoldenShape kGoldenShapes[] = {
        { "Ramp Up", { -1, -0.88f, -0.75f, -0.63f, -0.5f, -0.38f, -0.25f, -0.13f, 0, 0.13f, 0.25f, 0.38f, 0.5f, 0.63f, 0.75f, 0.88f } },
        { "Sine", { 0, 0.38f, 0.71f, 0.92f, 1, 0.92f, 0.71f, 0.38f, 0, -0.38f, -0.71f, -0.92f, -1, -0.92f, -0.71f, -0.38f } },
        { "Triangle", { -1, -0.75f, -0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.75f } },
        { "Square", { 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1 } },
        { "Zigzag", { 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1 } },
        { "Pulse", { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
        { "Stairs", { -1, -1, -1, -1, -0.33f, -0.33f, -0.33f, -0.33f, 0.33f, 0.33f, 0.33f, 0.33f, 1, 1, 1, 1 } },
        { "Decay", { 1, 0.45f, 0.2f, 0.05f, 1, 0.45f, 0.2f, 0.05f, 1, 0.45f, 0.2f, 0.05f, 1, 0.45f, 0.2f, 0.05f } },
    };

    // nextInt (201) gives 0 to 200, so a step is a whole hundredth from -1 to 1; a draw of 137
    // becomes 0.37.
    Steps randomPattern (juce::Random& random)
    {
        Steps steps {};
        for (auto& step : steps)
            step = (float) (random.nextInt (201) - 100) / 100.0f;
        // Flipping 0 gives -0, which compares equal to 0, so each pattern puts this case through
        // the flip check.
        steps[(size_t) random.nextInt (16)] = 0.0f; // a zero among them
        return steps;
    }

    // A negative count rotates right. In C++ -1 % 16 is -1, so 16 is added to reach 15, and 15
    // places left is one place right. The outer remainder brings 16 back to 0.
    Steps rotatedLeft (Steps steps, int places)
    {
        std::rotate (steps.begin(), steps.begin() + ((places % 16) + 16) % 16, steps.end());
        return steps;
    }
}

TEST_F (StepEditing, NineShapeClicksDrawTheEightShapesInTurnAndSwitchTheModulatorOn)
{
    view.selectModulator (1);
    // Switched off first, so that the switch being on after the first click is the button's doing.
    setFromHost (ParamIDs::seqEnabledFor[1], 0.0f);
    // The ninth click has index 8, and 8 % 8 is 0, so it must draw Ramp Up again.
    for (int click = 0; click < 9; ++click)
    {
        const auto& golden = kGoldenShapes[click % 8];
        SCOPED_TRACE (golden.name);
        view.shapeButton.onClick();
        const auto stored = storedSteps (1);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR (stored[(size_t) i], golden.steps[(size_t) i], 1.0e-6f) << "step " << i;
        EXPECT_EQ (editorSteps(), stored);
        EXPECT_EQ (valueOf (ParamIDs::seqEnabledFor[1]), 1.0f);
        EXPECT_EQ (view.infoBar.getText(), BlendComponent::withHelp (juce::String ("Shape: ") + golden.name, "action.shape"));
    }
}

TEST_F (StepEditing, OneShapeCounterServesEveryModulator)
{
    view.selectModulator (3);
    view.applyNextShape();
    view.applyNextShape();
    view.selectModulator (0);
    view.applyNextShape();
    // Two shapes went to modulator 3, so the third, Triangle, lands here. A counter for each
    // modulator would give Ramp Up.
    EXPECT_EQ (storedSteps (0), kGoldenShapes[2].steps);
}

// On random patterns: each edit leaves the processor's store and the editor equal, and the edits
// undo one another as they should.
TEST_F (StepEditing, ShiftAndFlipIdentities)
{
    juce::Random random (20261217);
    view.selectModulator (5);
    const auto expectPattern = [this] (const Steps& expected)
    {
        EXPECT_EQ (storedSteps (5), expected);
        EXPECT_EQ (editorSteps(), expected);
    };

    for (int run = 0; run < 50; ++run)
    {
        const auto pattern = randomPattern (random);
        storeSteps (5, pattern);
        // storeSteps changes the processor's side; the refresh brings the editor level with it
        // before the first edit.
        view.refreshStepSequencerFromProcessor();

        view.shiftSteps (+1);
        // A shift of +1 moves the pattern left: step 1 goes to step 0, and step 0 wraps round to
        // step 15.
        expectPattern (rotatedLeft (pattern, 1));
        view.shiftSteps (-1);
        expectPattern (pattern);
        view.shiftSteps (-1);
        expectPattern (rotatedLeft (pattern, -1));
        view.shiftSteps (+1);

        // Sixteen single shifts make a full turn, so a step lost or doubled at the wrap would
        // show.
        for (int shift = 0; shift < 16; ++shift)
            view.shiftSteps (-1);
        expectPattern (pattern);

        view.flipSteps();
        Steps flipped {};
        std::transform (pattern.begin(), pattern.end(), flipped.begin(), [] (float v) { return -v; });
        expectPattern (flipped);
        view.flipSteps();
        expectPattern (pattern);
    }

    view.clearSteps();
    expectPattern ({});
}

TEST_F (StepEditing, StepButtonsLeaveTheModulatorsOnSwitchAndSayWhatTheyDid)
{
    view.selectModulator (2);
    setFromHost (ParamIDs::seqEnabledFor[2], 0.0f);
    const std::pair<juce::TextButton*, juce::String> buttons[] = {
        { &view.shiftLeftButton, BlendComponent::withHelp ("Steps shifted left", "action.shiftLeft") },
        { &view.shiftRightButton, BlendComponent::withHelp ("Steps shifted right", "action.shiftRight") },
        { &view.flipButton, BlendComponent::withHelp ("Pattern flipped", "action.flipSteps") },
        { &view.clearButton, BlendComponent::withHelp ("Steps cleared", "action.clearSteps") },
    };
    for (const auto& [button, line] : buttons)
    {
        button->onClick();
        EXPECT_EQ (view.infoBar.getText(), line);
        // Unlike the Shape button, these four must leave a modulator that is off switched off.
        EXPECT_EQ (valueOf (ParamIDs::seqEnabledFor[2]), 0.0f);
    }
}

TEST_F (StepEditing, ADrawnStepIsStoredAndExplained)
{
    struct Case
    {
        int modulator, step;
        float value;
        juce::String line;
    };
    // Steps count from 0 in the code and from 1 in the text. The wording follows the raw value,
    // not the printed one: 0.998 and 0.999 both print +1.00, but only 0.999 counts as full. Values
    // up to 0.05 either side of zero keep the Mix setting. The cases for modulators 1 and 9 expect
    // the number alone.
    const Case cases[] = {
        { 0, 3, 1.0f, "Step 4: +1.00. Full distortion, no dry signal." },
        { 0, 0, 0.999f, "Step 1: +1.00. Full distortion, no dry signal." },
        { 0, 0, 0.998f, "Step 1: +1.00. Pulls the mix toward the distortion." },
        { 0, 1, 0.06f, "Step 2: +0.06. Pulls the mix toward the distortion." },
        { 0, 1, 0.05f, "Step 2: +0.05. Keeps your Mix setting." },
        { 0, 3, -0.03f, "Step 4: -0.03. Keeps your Mix setting." },
        { 0, 1, -0.05f, "Step 2: -0.05. Keeps your Mix setting." },
        { 0, 1, -0.06f, "Step 2: -0.06. Pulls the mix toward the dry signal." },
        { 0, 15, -0.998f, "Step 16: -1.00. Pulls the mix toward the dry signal." },
        { 0, 15, -0.999f, "Step 16: -1.00. Dry signal only, distortion silent." },
        { 0, 15, -1.0f, "Step 16: -1.00. Dry signal only, distortion silent." },
        { 1, 2, 0.5f, "Step 3: +0.50" },
        { 1, 15, -1.0f, "Step 16: -1.00" },
        { 9, 7, 0.0f, "Step 8: +0.00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        view.selectModulator (c.modulator);
        view.stepSequencer.onStepChanged (c.step, c.value);
        // The value is stored as drawn, not rounded to the two decimals shown: 0.999 stays 0.999.
        EXPECT_EQ (processor.getStepValue (c.modulator, c.step), c.value);
        EXPECT_EQ (view.infoBar.getText(), c.line);
    }
}

TEST_F (StepEditing, APhaseLightsItsStep)
{
    // The lit step is the whole part of phase times 16: 0.0624 gives 0.9984 and so step 0, 0.0625
    // gives exactly 1, and 0.3 gives 4.8 and so step 4. Phases run from 0 up to but not including
    // 1; anything else, NaN included, gives -1.
    const std::pair<double, int> cases[] = {
        { 0.0, 0 }, { 0.0624, 0 }, { 0.0625, 1 }, { 0.3, 4 }, { 0.5, 8 }, { 0.99, 15 }, { 0.9999, 15 },
        { 1.0, -1 }, { 2.25, -1 }, { -1.0, -1 }, { -0.1, -1 }, { std::numeric_limits<double>::quiet_NaN(), -1 },
    };
    for (const auto& [phase, step] : cases)
    {
        view.setStepPlaybackPosition (phase);
        EXPECT_EQ (view.stepSequencer.getPlayheadStep(), step) << phase;
    }
}
