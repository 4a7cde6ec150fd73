/*
 * Draws into an off-screen software image and then measures the result, so a drawing routine can
 * be checked without a window. render produces the image; the other image helpers only read one
 * and share no state. Their positions are physical image pixels, so a logical position has to be
 * multiplied by render's scale first.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Renders drawing code into a transparent image at a pixel scale and reads back what it painted.
namespace SkinProbes
{
    template <typename Draw>
    juce::Image render (int logicalWidth, int logicalHeight, float scale, Draw&& draw)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (logicalWidth * scale), juce::roundToInt (logicalHeight * scale),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    // The bounding box of the pixels at least this opaque.
    inline juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::uint8 minAlpha = 24)
    {
        // The extremes start inverted, so the first hit sets all four. One hit at (3, 5) gives
        // left = right = 3 and a width of 3 - 3 + 1 = 1; with no hit right stays -1 and the result
        // is an empty rectangle.
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = y;
                }
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
    }

    inline int paintedPixels (const juce::Image& image, juce::uint8 minAlpha = 24)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() >= minAlpha ? 1 : 0;
        return count;
    }

    // Compares the shared pixel data by pointer, not by colour: copies of one Image match, two
    // separate renders of the same drawing do not.
    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        return a.getPixelData() == b.getPixelData();
    }

    inline float brightness (juce::Colour c) { return std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() }); }

    // The brightest fully opaque pixel inside the area: the best place to see a darkening.
    inline juce::Point<int> brightestOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Point<int> best { -1, -1 };
        // Lower than any real brightness, so an opaque black pixel can still win. Ties keep the
        // first pixel in row order.
        float bestBrightness = -1.0f;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 255 && brightness (c) > bestBrightness)
                {
                    bestBrightness = brightness (c);
                    best = { x, y };
                }
            }
        return best;
    }
}
