#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

#include "view/DesignCoordinates.h"

// A box of the design canvas as the whole-pixel bounds a control takes, moved with its row.
inline juce::Rectangle<int> toRect (const DesignCoordinates::Box& box, juce::Point<int> shift = {})
{
    return juce::Rectangle<float> (box.x, box.y, box.w, box.h).toNearestInt() + shift;
}

// What a row or column still has free while a layout takes its controls one after another.
struct FreeSpace
{
    int left = 0;

    // Up to `wanted` pixels, or all that is left when that is less; what is taken is no longer free.
    int take (int wanted) noexcept
    {
        const int taken = std::min (left, wanted);
        left -= taken;
        return taken;
    }
};
