#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SkeuomorphicSkin.h"

#include <array>
#include <functional>

// The 16-step editor of a modulator: shows sixteen values in -1..1, lets the user draw them with
// the mouse (values in whole hundredths), resets a step by double-click and marks the playing step.
// Flat boxes in the flat schemes and on the phone; rails and thumbs from the skin on a faceplate.
// The owner puts values in silently and hears the user's edits through onStepChanged.
class StepSequencerComponent : public juce::Component
{
public:
    static constexpr int kNumSteps = 16;

    StepSequencerComponent();
    ~StepSequencerComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Called with the step and its new value after a mouse edit.
    std::function<void (int, float)> onStepChanged;

    // Where a faceplate that prints detail has its step numbers (local coordinates); a pitch of 0
    // or less means no printed positions are known. Written by the owner's layout.
    float labelX0 = 0.0f;
    float labelPitch = 0.0f;
    float labelY = 0.0f;

    juce::Rectangle<float> getBoxBounds (int step) const;
    // The step whose box spans the point's x (left edge inclusive), or -1 over a gap, outside the
    // boxes, or when the editor is too small to have boxes.
    int getStepAtPosition (const juce::Point<int>& position) const;
    // The value -1..1 at the point's height (top of a box +1, centre 0, bottom -1).
    float getValueAtPosition (const juce::Point<int>& position, int step = 0) const;

    float getStepValue (int step) const;
    void setStepValueSilent (int step, float value);
    // 0 <= phase < 1 marks step int (16 x phase); anything else hides the playhead.
    void setPlaybackPosition (double phase);
    int getPlayheadStep() const noexcept { return playheadStep; }

    // A step value in whole hundredths, as the mouse stores it: rounded to the nearest hundredth,
    // halves away from zero, and clamped to -1..1.
    static float stepValueFromHundredths (double hundredths);

private:
    std::array<float, kNumSteps> stepValues {};
    int playheadStep = -1;
    juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;

    struct Geometry
    {
        float stepWidth, boxHeight, half, centreY;
        bool hasBoxes() const noexcept { return stepWidth > 0.0f && half > 0.0f; }
    };
    Geometry geometry() const;

    void editAt (const juce::Point<int>& position);
    void storeByUser (int step, float value);
    void paintFlatStep (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo);
    void paintSkinnedStep (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo,
                           bool printed, bool useLabels);
    void paintStepNumber (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo,
                          bool faceplate, bool printed, bool useLabels);
    void paintLitNumber (juce::Graphics& g, const KV::ColourScheme& scheme, int step, const Geometry& geo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerComponent)
};
