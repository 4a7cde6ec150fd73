#pragma once

#include <juce_graphics/juce_graphics.h>

#include "view/DesignCoordinates.h"

// A box of the design canvas as the whole-pixel bounds a control takes.
inline juce::Rectangle<int> toRect (const DesignCoordinates::Box& box)
{
    return juce::Rectangle<float> (box.x, box.y, box.w, box.h).toNearestInt();
}
