#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The loaded sample's overview on the sample player page, with the player's playhead over it.
// Message thread only.
class WaveformDisplayComponent : public juce::Component
{
public:
    explicit WaveformDisplayComponent (juce::AudioFormatManager& formats);
    ~WaveformDisplayComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Draws this sample (at its own rate) from now on.
    void setSource (const juce::AudioBuffer<float>& buffer, double sampleRate);
    // The playhead as a fraction of the sample's length; a line is drawn for 0 < fraction <= 1.
    // Called 30 times a second: repaints only the strips the line leaves and enters.
    void setPlaybackPosition (double fraction);

    bool isShowingSample() const noexcept { return hasSource; }
    double getPlaybackPosition() const noexcept { return playbackPosition; }

    // Where the thumbnail and the playhead are drawn: the bounds inset by 4.
    juce::Rectangle<float> drawingArea() const;

    static constexpr juce::uint32 waveColour = 0xFF00D4FF;

private:
    bool drawsPlayhead() const noexcept;
    juce::Rectangle<int> playheadStrip() const;

    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail;
    bool hasSource = false;
    double playbackPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplayComponent)
};
