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
    // applied, and the file written back through a change of the first, which must keep every item
    // of the list (the program aborts when it does not).
    void readUserPresetFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);
}
