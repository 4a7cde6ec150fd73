#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/SampleOverview.h"

#include <memory>

// The loaded sample's outline on the sample player page, with the player's playhead over it.
// Message thread only.
class WaveformDisplayComponent : public juce::Component
{
public:
    WaveformDisplayComponent();
    ~WaveformDisplayComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Draws this sample's outline from now on (none: "No waveform loaded").
    void setOverview (std::shared_ptr<const SampleOverview> outline);
    // The playhead as a fraction of the sample's length; a line is drawn for 0 < fraction <= 1.
    // Called 30 times a second: repaints only the strips the line leaves and enters.
    void setPlaybackPosition (double fraction);

    bool isShowingSample() const noexcept { return overview != nullptr; }
    double getPlaybackPosition() const noexcept { return playbackPosition; }

    // Where the outline and the playhead are drawn: the bounds inset by 4.
    juce::Rectangle<float> drawingArea() const;

    static constexpr juce::uint32 waveColour = 0xFF00D4FF;

private:
    bool drawsPlayhead() const noexcept;
    juce::Rectangle<int> playheadStrip() const;
    void drawChannel (juce::Graphics& g, int channel, juce::Rectangle<int> band) const;

    std::shared_ptr<const SampleOverview> overview;
    double playbackPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplayComponent)
};
