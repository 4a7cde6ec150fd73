#pragma once

// The set-up both fuzz targets share: the framework's singletons, a private configuration folder (so
// no input ever reaches the user's own presets) and one processor that every input goes through.

#include "FuzzEntries.h"

#include <cstdlib>

namespace fuzzing
{
    inline KorvaneAudioProcessor& sharedProcessor()
    {
        struct Setting
        {
            juce::ScopedJuceInitialiser_GUI framework;
            juce::TemporaryFile configHome { juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm").getChildFile ("brimvale-fuzz")
                                                                                   : juce::File ("/tmp/brimvale-fuzz") };
            std::unique_ptr<KorvaneAudioProcessor> processor;

            Setting()
            {
                configHome.getFile().createDirectory();
                setenv ("XDG_CONFIG_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1);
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
