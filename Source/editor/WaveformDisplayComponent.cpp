#include "editor/WaveformDisplayComponent.h"

#include "widgets/SharedInterface.h"

#include <cmath>

namespace
{
    constexpr int samplesPerThumbnailSample = 512;
    constexpr float inset = 4.0f;
    constexpr float playheadThickness = 1.5f;
}

WaveformDisplayComponent::WaveformDisplayComponent (juce::AudioFormatManager& formats)
    : thumbnail (samplesPerThumbnailSample, formats, thumbnailCache)
{
}

WaveformDisplayComponent::~WaveformDisplayComponent() = default;

void WaveformDisplayComponent::resized() {}

void WaveformDisplayComponent::setSource (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    thumbnail.reset (buffer.getNumChannels(), sampleRate, 0);
    thumbnail.addBlock (0, buffer, 0, buffer.getNumSamples());
    hasSource = true;
    repaint();
}

void WaveformDisplayComponent::setPlaybackPosition (double fraction)
{
    if (fraction == playbackPosition)
        return;
    const auto before = playheadStrip();
    playbackPosition = fraction;
    repaint (before);
    repaint (playheadStrip());
}

juce::Rectangle<float> WaveformDisplayComponent::drawingArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + inset, bounds.getY() + inset,
             std::max (bounds.getWidth() - 2.0f * inset, 0.0f), std::max (bounds.getHeight() - 2.0f * inset, 0.0f) };
}

bool WaveformDisplayComponent::drawsPlayhead() const noexcept
{
    return hasSource && playbackPosition > 0.0 && playbackPosition <= 1.0;
}

// The pixels the playhead line touches, with a pixel to spare on each side; empty without a line.
juce::Rectangle<int> WaveformDisplayComponent::playheadStrip() const
{
    if (! drawsPlayhead())
        return {};
    const auto area = drawingArea();
    const float x = area.getX() + (float) playbackPosition * area.getWidth();
    return juce::Rectangle<float> (x - playheadThickness - 1.0f, area.getY(), 2.0f * (playheadThickness + 1.0f), area.getHeight())
        .getSmallestIntegerContainer();
}

void WaveformDisplayComponent::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.fillAll (background.darker (0.3f));

    const auto area = drawingArea();
    if (hasSource && thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (juce::Colour (waveColour));
        thumbnail.drawChannels (g, area.toNearestInt(), 0.0, thumbnail.getTotalLength(), 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF808080));
        g.setFont (KV::uiFont (14.0f));
        g.drawText ("No waveform loaded", getLocalBounds(), juce::Justification::centred, true);
    }

    if (drawsPlayhead())
    {
        const float x = area.getX() + (float) playbackPosition * area.getWidth();
        g.setColour (juce::Colours::white);
        g.drawLine (x, area.getY(), x, area.getBottom(), playheadThickness);
    }

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRect (getLocalBounds(), 1);
}
