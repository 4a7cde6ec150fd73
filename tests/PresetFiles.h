#pragma once

// A large user preset file, for the preset tests and the preset save benchmark alike.

#include "processor/PluginProcessor.h"

namespace presetfiles
{
    // The text of a user preset file of `count` presets, each the processor's current sound under
    // its own id and name, as the framework's JSON writer lays it out.
    inline juce::String userFileOf (KorvaneAudioProcessor& processor, int count)
    {
        juce::Array<juce::var> items;
        for (int i = 0; i < count; ++i)
        {
            auto preset = processor.capturePresetState();
            preset.getDynamicObject()->setProperty ("id", juce::String::formatted ("%08x", i));
            preset.getDynamicObject()->setProperty ("name", "Preset " + juce::String (i));
            items.add (preset);
        }
        auto* root = new juce::DynamicObject();
        root->setProperty ("presets", items);
        return juce::JSON::toString (juce::var (root), false, 15);
    }
}
