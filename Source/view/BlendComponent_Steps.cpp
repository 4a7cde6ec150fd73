// The step editor of the edited modulator and its buttons: drawing a step, Clear, Flip, the two
// shifts and the eight shapes. The processor owns the pattern; the step editor holds a copy to draw
// and edit, and every edit here writes both, so the two never differ.

#include "view/BlendComponent.h"

#include <cmath>

namespace
{
    constexpr int kLineTicks = 60;
    constexpr int kNumSteps = StepSequencerComponent::kNumSteps;
    constexpr int kMixTarget = 0;

    struct StepShape
    {
        const char* name;
        float (*valueAt) (float t, int step); // t = step / 16
    };

    // The Shape button draws these in turn, one row per click.
    const StepShape kShapes[] = {
        { "Ramp Up", [] (float t, int) { return 2.0f * t - 1.0f; } },
        { "Sine", [] (float t, int) { return std::sin (t * 6.2831855f); } },
        { "Triangle", [] (float t, int) { return 1.0f - 4.0f * std::abs (t - 0.5f); } },
        { "Square", [] (float, int i) { return i < 8 ? 1.0f : -1.0f; } },
        { "Zigzag", [] (float, int i) { return i % 2 == 0 ? 1.0f : -1.0f; } },
        { "Pulse", [] (float, int i) { return i % 4 == 0 ? 1.0f : 0.0f; } },
        { "Stairs", [] (float, int i) { return (float) (i / 4) * 0.6666667f - 1.0f; } },
        { "Decay", [] (float, int i) { constexpr float levels[] = { 1.0f, 0.45f, 0.2f, 0.05f }; return levels[i % 4]; } },
    };
    constexpr int kNumShapes = (int) std::size (kShapes);

    // A shape's value in whole hundredths, halves away from zero, within -1..1.
    float shapeStepValue (const StepShape& shape, int step)
    {
        const float value = std::round (shape.valueAt ((float) step * 0.0625f, step) * 100.0f) / 100.0f;
        return juce::jlimit (-1.0f, 1.0f, value);
    }

    // What a step of the Mix modulator does to the user's Mix setting.
    const char* mixStepMeaning (float value)
    {
        if (value >= 0.999f) return "Full distortion, no dry signal.";
        if (value > 0.05f) return "Pulls the mix toward the distortion.";
        if (value >= -0.05f) return "Keeps your Mix setting.";
        if (value > -0.999f) return "Pulls the mix toward the dry signal.";
        return "Dry signal only, distortion silent.";
    }
}

void BlendComponent::makeStepEditor()
{
    // Zeros for now: the first edited modulator's pattern arrives once the section has chosen it.
    refreshStepSequencerFromProcessor();
    stepSequencer.onStepChanged = [this] (int step, float value) { onStepEdited (step, value); };
    addAndMakeVisible (stepSequencer);
    // Over the step editor the edited modulator's range shows on its target dial.
    stepSequencer.addMouseListener (this, true);

    shiftLeftButton.onClick = [this] { shiftSteps (+1); };
    shiftRightButton.onClick = [this] { shiftSteps (-1); };
    clearButton.onClick = [this] { clearSteps(); };
    flipButton.onClick = [this] { flipSteps(); };
    for (auto* arrow : { &shiftLeftButton, &shiftRightButton })
        arrow->setLookAndFeel (&arrowButtonLookAndFeel);
    for (auto* button : { &shiftLeftButton, &clearButton, &shiftRightButton, &flipButton })
        addAndMakeVisible (*button);
}

void BlendComponent::refreshStepSequencerFromProcessor()
{
    for (int step = 0; step < kNumSteps; ++step)
        stepSequencer.setStepValueSilent (step, processor.getStepValue (selectedModulator, step));
    stepSequencer.repaint();
}

void BlendComponent::storeStep (int step, float value)
{
    stepSequencer.setStepValueSilent (step, value);
    processor.setStepValue (selectedModulator, step, value);
}

// "Step 3: +0.50"; for the Mix modulator followed by what that value does to the mix.
void BlendComponent::onStepEdited (int step, float value)
{
    processor.setStepValue (selectedModulator, step, value);
    auto line = "Step " + juce::String (step + 1) + ": " + (value >= 0.0f ? "+" : "") + juce::String (value, 2);
    if (selectedModulator == kMixTarget)
        line << ". " << mixStepMeaning (value);
    showInfoMessage (line, kLineTicks);
}

void BlendComponent::clearSteps()
{
    for (int step = 0; step < kNumSteps; ++step)
        storeStep (step, 0.0f);
    showInfoMessage (withHelp ("Steps cleared", "action.clearSteps"), kLineTicks);
}

void BlendComponent::flipSteps()
{
    for (int step = 0; step < kNumSteps; ++step)
        storeStep (step, -stepSequencer.getStepValue (step));
    showInfoMessage (withHelp ("Pattern flipped", "action.flipSteps"), kLineTicks);
}

void BlendComponent::shiftSteps (int direction)
{
    float before[kNumSteps];
    for (int step = 0; step < kNumSteps; ++step)
        before[step] = stepSequencer.getStepValue (step);
    for (int step = 0; step < kNumSteps; ++step)
        storeStep (step, before[((step + direction) % kNumSteps + kNumSteps) % kNumSteps]);
    showInfoMessage (direction >= 1 ? withHelp ("Steps shifted left", "action.shiftLeft")
                                    : withHelp ("Steps shifted right", "action.shiftRight"),
                     kLineTicks);
}

// One counter for every modulator: shaping Mix after Dial 1 goes on with the next shape.
void BlendComponent::applyNextShape()
{
    const auto& shape = kShapes[nextShapeIndex % kNumShapes];
    nextShapeIndex = (nextShapeIndex + 1) % kNumShapes;
    for (int step = 0; step < kNumSteps; ++step)
        storeStep (step, shapeStepValue (shape, step));
    // A drawn shape should be heard: its On switch turns on as one gesture, through its attachment.
    modOnButton.setToggleState (true, juce::sendNotificationSync);
    showInfoMessage (withHelp (juce::String ("Shape: ") + shape.name, "action.shape"), kLineTicks);
}
