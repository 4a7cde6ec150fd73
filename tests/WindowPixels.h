#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <set>

// Measures of what a real window shows, read back from the X server.
namespace windowpixels
{
    // The share of pixels whose colour differs by more than a little in any channel.
    inline double differingShare (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > 24 || std::abs (p.getGreen() - q.getGreen()) > 24
                    || std::abs (p.getBlue() - q.getBlue()) > 24)
                    ++differing;
            }
        return (double) differing / (double) (a.getWidth() * a.getHeight());
    }

    // How many colours a grid of every fourth pixel holds: a blank window has one or two.
    inline int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }
}
