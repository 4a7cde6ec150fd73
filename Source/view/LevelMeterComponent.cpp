/*
 * Turns one linear level into a bar that grows up from the bottom of a rounded well. Each paint
 * converts the level to a 0..1 fraction, draws the well and its outline, then sizes the bar from
 * that fraction; nothing is kept between paints. The metallic skin hands the finished geometry to
 * a static helper, while other skins get a flat accent bar.
 */
#include "view/LevelMeterComponent.h"

#include "widgets/SharedInterface.h"

#include <cmath>

LevelMeterComponent::LevelMeterComponent()
{
    setInterceptsMouseClicks (false, false);
}

float LevelMeterComponent::fillFraction (float level) noexcept
{
    // Written as a negated comparison so that NaN also gives an empty bar and never reaches the
    // logarithm, as do zero and negative levels.
    if (! (level > 0.00001f))
        return 0.0f;
    // A level of 0.5 is about -6 dB, so it fills (-6 + 60) / 60 = 0.9 of the height.
    const float db = std::max (20.0f * std::log10 (level), -60.0f);
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto& scheme = KV::schemeOf (*this);
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (scheme.control);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (scheme.controlOutline);
    // The half-pixel offset centres the 1-pixel stroke on whole pixels, keeping it sharp and
    // inside the bounds.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (bounds.getWidth() - 1.0f, 0.0f),
                            std::max (bounds.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);

    const juce::Rectangle<float> inner { bounds.getX() + 2.0f, bounds.getY() + 2.0f,
                                         std::max (bounds.getWidth() - 4.0f, 0.0f), std::max (bounds.getHeight() - 4.0f, 0.0f) };
    const float fraction = fillFraction (level);
    const float fillHeight = inner.getHeight() * fraction;
    if (! (fillHeight > 0.0f))
        return;

    const juce::Rectangle<float> fill { inner.getX(), inner.getBottom() - fillHeight, inner.getWidth(), fillHeight };
    if (scheme.style == KV::Skin::Metallic)
    {
        paintMetallicFill (g, inner, fill, fraction);
        return;
    }
    g.setColour (scheme.accent);
    g.fillRoundedRectangle (fill, 2.0f);
}

// A lamp-lit brass bar: a faint wash over the well, a glow above the bar and a highlight band.
void LevelMeterComponent::paintMetallicFill (juce::Graphics& g, juce::Rectangle<float> inner, juce::Rectangle<float> fill, float fraction)
{
    const juce::Colour base (0xFFC99A58), light (0xFFECD6A6);

    g.setColour (base.withAlpha (0.1f * fraction));
    g.fillRoundedRectangle (inner, 2.0f);

    // The glow gets the free space above the bar, at most 10 pixels: with 100 pixels inside and a
    // bar of 95 it is 5 high, and a full bar has none.
    const float glow = std::min (inner.getHeight() - fill.getHeight(), 10.0f);
    if (glow > 0.0f)
    {
        const juce::Rectangle<float> glowArea { inner.getX(), fill.getY() - glow, inner.getWidth(), glow };
        g.setGradientFill (juce::ColourGradient::vertical (base.withAlpha (0.0f), glowArea.getY(), base.withAlpha (0.4f), fill.getY()));
        g.fillRect (glowArea);
    }

    g.setColour (base);
    g.fillRoundedRectangle (fill, 2.0f);

    const float inset = 0.08f * inner.getWidth();
    const juce::Rectangle<float> band { inner.getX() + inset, fill.getY(), std::max (inner.getWidth() - 2.0f * inset, 0.0f), fill.getHeight() };
    // The gradient spans the whole inner width, not the narrower band, so the band's edges already
    // start part of the way from base to light.
    juce::ColourGradient shine (base, inner.getX(), 0.0f, base, inner.getRight(), 0.0f, false);
    shine.addColour (0.25, light);
    shine.addColour (0.75, light);
    g.setGradientFill (shine);
    g.fillRoundedRectangle (band, 2.0f);
}
