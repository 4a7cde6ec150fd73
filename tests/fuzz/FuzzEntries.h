#pragma once

// What the fuzz targets feed their input through, and the ordinary test that replays every seed
// and reproducer: the program's own entry points, as a host, a user's preset file, a tour script
// found above the standalone, a typed text, the environment and a sample file reach them.

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzzing
{
    using Entry = void (*) (KorvaneAudioProcessor&, const std::uint8_t*, std::size_t);

    // The bytes as the block a host hands over, and framed as the framework frames a state's text,
    // so that both the framing and the XML text are explored; after each restore the state is saved,
    // as a host saves it with its project.
    void readHostState (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as the user preset file: read by the preset manager, the first user presets it finds
    // applied, and the file written back through a change of the first, which must keep every item
    // of the list (the program aborts when it does not).
    void readUserPresetFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as the one tour script in the "Resources" folder above the standalone, in the
    // standalone's window on the processor, from the sound and the sample of a fresh start: the demo
    // menu's list, the plan, the start, and every step of the run at the beats the clock reaches
    // them, a block of audio played after each. The window stays open for the next input.
    void playTourScript (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as a text typed into every parameter, as a host or a dial reads it; then the text the
    // value shows, read back. Every value stays finite and within its parameter's range.
    void typeParameterText (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as BRIMVALE_LAYOUT (first line) and BRIMVALE_SCREEN (second line; either line may
    // read "NAME=value" as in an environment file), read as at start-up, and the window geometry of
    // that simulated device in the plug-in and in the standalone: every size positive and within
    // what a display shows, every transform finite. The processor is not used.
    void readLayoutAndScreen (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as a sample file with the extension of each format the player reads, loaded
    // through the sample page as a user's pick is; once loaded, its outline drawn and a few blocks
    // played through the effect and dry. Output that is not a number stops the program.
    void loadSampleFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as a sample file with the extension of each format the player reads, opened as the
    // player opens one (its header checks included); once open, its metadata and channel layout
    // read and its first frames and last frames read, every channel. Nothing is converted and no
    // window is made, so that inputs are many and reach the readers' chunk parsers.
    void readSampleHeader (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // The bytes as names and environment text: the first line as the name of a file in the samples
    // folder (with a WAV extension, stepped to with ">" on the sample page and loaded as a user's
    // step is) and of a tour script in Resources (listed as the demo menu lists it and planned), and
    // as the values of XDG_CONFIG_HOME (a plug-in processor made with it, as a host makes one),
    // BRIMVALE_LAYOUT and BRIMVALE_SCREEN (read as at start-up, with the geometry checks of
    // readLayoutAndScreen) and BRIMVALE_AUTORUN (an auto-run begun and ended on the standalone's
    // window). A line "NAME=value" gives that variable its own value. A name holds no '/' (each reads
    // '_') and at most 200 bytes; an absolute XDG_CONFIG_HOME is placed inside a private folder.
    void readNamesAndEnvironment (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size);

    // Deletes a processor, after the window an entry may have left open on it.
    struct WindowFirst
    {
        void operator() (KorvaneAudioProcessor* processor) const;
    };
    using Processor = std::unique_ptr<KorvaneAudioProcessor, WindowFirst>;

    // A processor as the entry needs it: the desktop standalone's for tour scripts and sample files
    // (only it reads them), the plug-in's for the others (the standalone keeps no host state).
    Processor makeProcessorFor (Entry entry);
}
