// One fuzz target per entry of FuzzEntries.h; the build names the entry in BRIMVALE_FUZZ_ENTRY.
// Every input goes through one processor, made as the entry needs it, in a private configuration
// folder, so no input ever reaches the user's own presets. With no display named, a window stays off
// the one the framework would pick.

#include "FuzzEntries.h"

#include <cstdlib>

namespace
{
    KorvaneAudioProcessor& sharedProcessor()
    {
        struct Setting
        {
            juce::ScopedJuceInitialiser_GUI framework;
            juce::TemporaryFile configHome { juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm/brimvale-fuzz")
                                                                                   : juce::File ("/tmp/brimvale-fuzz") };
            fuzzing::Processor processor;

            Setting()
            {
                configHome.getFile().createDirectory();
                setenv ("XDG_CONFIG_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1);
                setenv ("DISPLAY", ":65534", 0);
                processor = fuzzing::makeProcessorFor (fuzzing::BRIMVALE_FUZZ_ENTRY);
            }

            ~Setting()
            {
                processor.reset();
                configHome.getFile().deleteRecursively();
            }
        };
        static Setting setting;
        return *setting.processor;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // What the first input would set up once (the standalone's window and its art) is set up here,
    // outside the time each input is given.
    static const std::uint8_t nothing = 0;
    fuzzing::BRIMVALE_FUZZ_ENTRY (sharedProcessor(), &nothing, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzing::BRIMVALE_FUZZ_ENTRY (sharedProcessor(), data, size);
    return 0;
}
