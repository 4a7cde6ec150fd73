/*
 * Draws a sample's outline, one band per channel, with a playhead line over it. setOverview swaps
 * the shared outline and repaints the whole component, while setPlaybackPosition invalidates just
 * two narrow strips. paint reads both members and hands each channel's band to drawChannel. The
 * outline, the line and the repaint strips take their geometry from drawingArea, so they have to
 * stay based on it to line up.
 */
#include "editor/WaveformDisplayComponent.h"

#include "widgets/SharedInterface.h"

#include <cmath>

namespace
{
    constexpr float inset = 4.0f;
    constexpr float playheadThickness = 1.5f;
}

WaveformDisplayComponent::WaveformDisplayComponent() = default;

WaveformDisplayComponent::~WaveformDisplayComponent() = default;

void WaveformDisplayComponent::resized() {}

void WaveformDisplayComponent::setOverview (std::shared_ptr<const SampleOverview> outline)
{
    overview = std::move (outline);
    repaint();
}

void WaveformDisplayComponent::setPlaybackPosition (double fraction)
{
    if (fraction == playbackPosition)
        return;
    // Taken before the new position is stored, because it marks where the old line still stands on
    // screen. Either strip may be empty: going from 0 to 0.5 has no old line to erase.
    const auto before = playheadStrip();
    playbackPosition = fraction;
    repaint (before);
    repaint (playheadStrip());
}

juce::Rectangle<float> WaveformDisplayComponent::drawingArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    // The size is clamped at zero, so a component less than 8 pixels wide gives an empty area
    // instead of a negative width.
    return { bounds.getX() + inset, bounds.getY() + inset,
             std::max (bounds.getWidth() - 2.0f * inset, 0.0f), std::max (bounds.getHeight() - 2.0f * inset, 0.0f) };
}

bool WaveformDisplayComponent::drawsPlayhead() const noexcept
{
    // A NaN position fails both comparisons and so counts as no playhead.
    return overview != nullptr && playbackPosition > 0.0 && playbackPosition <= 1.0;
}

// The pixels the playhead line touches, with a pixel to spare on each side; empty without a line.
juce::Rectangle<int> WaveformDisplayComponent::playheadStrip() const
{
    if (! drawsPlayhead())
        return {};
    const auto area = drawingArea();
    const float x = area.getX() + (float) playbackPosition * area.getWidth();
    // The strip reaches 1.5 + 1 pixels to each side: x = 100 gives 97.5 to 102.5, rounded outwards
    // to 97 to 103.
    return juce::Rectangle<float> (x - playheadThickness - 1.0f, area.getY(), 2.0f * (playheadThickness + 1.0f), area.getHeight())
        .getSmallestIntegerContainer();
}

void WaveformDisplayComponent::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.fillAll (background.darker (0.3f));

    const auto area = drawingArea();
    if (overview != nullptr && overview->stretches > 0)
    {
        // One band per channel, as the framework's thumbnails draw them.
        g.setColour (juce::Colour (waveColour));
        const auto bands = area.toNearestInt();
        for (int c = 0; c < overview->channels; ++c)
        {
            // Both edges use the same formula, so a band ends exactly where the next begins and
            // rounding leaves no gap: 101 pixels for two channels split into 0 to 50 and 50 to
            // 101.
            const int top = bands.getY() + c * bands.getHeight() / overview->channels;
            const int bottom = bands.getY() + (c + 1) * bands.getHeight() / overview->channels;
            drawChannel (g, c, { bands.getX(), top, bands.getWidth(), bottom - top });
        }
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

// Each column covers its share of the stretches and draws a bar from their lowest to their highest
// sample, around the band's middle; silent columns draw nothing.
void WaveformDisplayComponent::drawChannel (juce::Graphics& g, int channel, juce::Rectangle<int> band) const
{
    const int width = band.getWidth();
    const float middle = (float) band.getCentreY();
    const float halfHeight = 0.5f * (float) band.getHeight();
    juce::RectangleList<float> bars;
    for (int x = 0; x < width; ++x)
    {
        // Neighbouring columns share a boundary, so no stretch is skipped: 10 stretches over 4
        // columns split at 0, 2, 5, 7 and 10.
        const auto span = overview->span (channel, x * overview->stretches / width, (x + 1) * overview->stretches / width);
        if (span.getStart() == 0.0f && span.getEnd() == 0.0f)
            continue;
        // Screen y grows downwards, so the highest sample gives the top edge. The extra 0.3 pixel
        // on each side keeps a flat span visible: 0.5 to 0.5 around middle 50 with half height 50
        // becomes 24.7 to 25.3.
        const float top = std::max (middle - span.getEnd() * halfHeight - 0.3f, (float) band.getY());
        const float bottom = std::min (middle - span.getStart() * halfHeight + 0.3f, (float) band.getBottom());
        if (bottom > top)
            bars.addWithoutMerging ({ (float) (band.getX() + x), top, 1.0f, bottom - top });
    }
    g.fillRectList (bars);
}
