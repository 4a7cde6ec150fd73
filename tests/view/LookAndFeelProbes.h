#pragma once

// Shared by the tests of the view's look-and-feels: the four schemes, colour comparison, points
// along a dial's angles, and drawing a look-and-feel's output into an image.

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "widgets/SkinProbes.h"
#include "view/BlendLookAndFeels.h"
#include "view/DialProperties.h"

namespace lookprobes
{
    using namespace SkinProbes;

    inline const KV::ColourScheme* const kSchemes[] = { &KV::kLight, &KV::kDark, &KV::kHardware, &KV::kMetallic };

    constexpr float pi = juce::MathConstants<float>::pi;

    // The framework's default sweep, and the one printed on the faceplates.
    inline float frameworkAngle (float position) { return 1.2f * pi + position * 1.6f * pi; }
    inline float faceplateAngle (float position) { return 7.0f * pi / 6.0f + position * 10.0f * pi / 6.0f; }

    inline juce::Point<float> along (juce::Point<float> centre, float distance, float angle)
    {
        return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
    }

    // The pixel whose square holds the point.
    inline juce::Colour pixel (const juce::Image& image, juce::Point<float> point)
    {
        return image.getPixelAt ((int) std::floor (point.x), (int) std::floor (point.y));
    }

    inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 4)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Opaque and of the colour.
    inline bool paintedIn (juce::Colour found, juce::Colour expected, int tolerance = 4)
    {
        return found.getAlpha() >= 250 && sameColour (found, expected, tolerance);
    }

    // The same size and every pixel the same.
    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Where the brightest, most neutral pixel is: the white core of a lamp.
    inline juce::Point<int> whitestPixel (const juce::Image& image)
    {
        juce::Point<int> best;
        int bestLevel = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const int level = std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) * c.getAlpha();
                if (level > bestLevel)
                {
                    bestLevel = level;
                    best = { x, y };
                }
            }
        return best;
    }

    // Dial properties by key.
    using DialProps = std::vector<std::pair<juce::Identifier, juce::var>>;

    // A rotary dial from 0 to 1 at a value, with art and modulation properties.
    struct Dial : juce::Slider
    {
        explicit Dial (double value, const DialProps& dialProperties = {})
            : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
        {
            setRange (0.0, 1.0);
            setValue (value, juce::dontSendNotification);
            for (const auto& [key, v] : dialProperties)
                getProperties().set (key, v);
        }
    };

    // What the slider itself asks of its look-and-feel, over a square of the given side.
    inline juce::Image drawDial (FlatDotLookAndFeel& lookAndFeel, juce::Slider& dial, int side = 100)
    {
        const auto rotary = dial.getRotaryParameters();
        return render (side, side, 1.0f, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, side, side, (float) dial.valueToProportionOfLength (dial.getValue()),
                                          rotary.startAngleRadians, rotary.endAngleRadians, dial);
        });
    }

    // A dial look-and-feel in a scheme, with the shared skin or without it.
    struct DialLook
    {
        explicit DialLook (const KV::ColourScheme& scheme, bool withSkin = true)
        {
            look.applyScheme (scheme);
            if (withSkin)
                look.skin = &skin.get();
        }

        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
        FlatDotLookAndFeel look;
    };
}
