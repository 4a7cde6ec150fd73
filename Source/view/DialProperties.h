#pragma once

#include <juce_core/juce_core.h>

// The component properties through which the view tells the dial look-and-feel how to draw each
// dial. Identifiers compare by name, so every unit's own copy of these constants is interchangeable.
namespace KVDialProps
{
    const juce::Identifier live { "kvModLive" };              // double 0..1: live modulated position
    const juce::Identifier lo { "kvModLo" };                  // double: position at step value -1
    const juce::Identifier hi { "kvModHi" };                  // double: position at step value +1
    const juce::Identifier knobArt { "kvKnobArt" };           // int 0..2: knob image variant
    const juce::Identifier knobIsModeDial { "kvKnobIsModeDial" };
    const juce::Identifier compactKnobArt { "kvCompactKnobArt" };
    const juce::Identifier creamKnobArt { "kvCreamKnobArt" };
    const juce::Identifier metallicKnobArt { "kvMetallicKnobArt" };     // image resource name
    const juce::Identifier metallicKnobShare { "kvMetallicKnobShare" }; // double, 0.8 when absent
    const juce::Identifier socketDx { "kvSocketDx" };         // double, pixels
    const juce::Identifier socketDy { "kvSocketDy" };         // double, pixels
    const juce::Identifier paintPad { "kvPaintPad" };         // double, pixels
}
