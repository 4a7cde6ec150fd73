// One fuzz target per entry of FuzzEntries.h; the build names the entry in BRIMVALE_FUZZ_ENTRY, and
// BRIMVALE_FUZZ_STANDALONE when the processor is to be made as the desktop standalone makes it.
// Every input goes through one processor, in a private configuration folder, so no input ever
// reaches the user's own presets.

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
            std::unique_ptr<KorvaneAudioProcessor> processor;

            Setting()
            {
                configHome.getFile().createDirectory();
                setenv ("XDG_CONFIG_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1);
               #if BRIMVALE_FUZZ_STANDALONE
                juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
                juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
               #endif
                processor = std::make_unique<KorvaneAudioProcessor>();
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
    sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzing::BRIMVALE_FUZZ_ENTRY (sharedProcessor(), data, size);
    return 0;
}
