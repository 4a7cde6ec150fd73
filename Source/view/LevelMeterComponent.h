#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical bar showing one signal level on a -60..0 dBFS scale. It has no timer and no decay of
// its own: the owner writes `level` (linear amplitude, 1 = full scale) and repaints it.
class LevelMeterComponent : public juce::Component
{
public:
    LevelMeterComponent();
    ~LevelMeterComponent() override = default;

    void paint (juce::Graphics& g) override;

    // The share of the meter's inner height a level fills: 0 at -60 dBFS and below, 1 from 0 dBFS.
    static float fillFraction (float level) noexcept;

    float level = 0.0f;

private:
    static void paintMetallicFill (juce::Graphics& g, juce::Rectangle<float> inner, juce::Rectangle<float> fill, float fraction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
