#pragma once

// Where the layout tests expect controls: a table of controls and their bounds, checked in one go.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "view/BlendComponent.h"

namespace layouttest
{
    struct Placed
    {
        const char* what;
        const juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    inline void expectPlaced (const std::vector<Placed>& table)
    {
        for (const auto& placed : table)
            EXPECT_EQ (placed.component->getBounds(), placed.bounds) << placed.what;
    }

    // The eight panels: top bar, mode controls, levels, tone, envelope, dry/wet, modulator, info.
    inline void expectPanels (const BlendComponent& view, const std::array<juce::Rectangle<int>, 8>& expected)
    {
        const juce::Rectangle<int> actual[] = { view.topBarArea, view.modeControlsArea, view.levelsArea, view.toneArea,
                                                view.envelopeArea, view.dryWetArea, view.modulatorArea, view.infoArea };
        const char* const names[] = { "top bar", "mode controls", "levels", "tone", "envelope", "dry/wet", "modulator", "info" };
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (actual[i], expected[i]) << names[i];
    }
}
