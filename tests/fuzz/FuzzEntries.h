#pragma once

// What the fuzz targets feed their input through, and the ordinary test that replays every seed
// and reproducer: the processor's own entry points, as a host and a user's preset file reach them.

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

namespace fuzzing
{
    // The bytes as the block a host hands over, and framed as the framework frames a state's text,
    // so that both the framing and the XML text are explored.
    void readHostState (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as the user preset file: read by the preset manager, the first user presets it finds
    // applied, and the file written back through a change of the first.
    void readUserPresetFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as a text typed into every parameter, as a host or a dial reads it; then the text the
    // value shows, read back. Every value stays finite and within its parameter's range.
    void typeParameterText (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as BRIMVALE_LAYOUT (first line) and BRIMVALE_SCREEN (second line; either line may
    // read "NAME=value" as in an environment file), read as at start-up, and the window geometry of
    // that simulated device in the plug-in and in the standalone: every size positive and within
    // what a display shows, every transform finite. The processor is not used.
    void readLayoutAndScreen (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);
}
