#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <link.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

// The built VST3, loaded and driven the way a host does it.
namespace hosted
{
    struct Loaded
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::String error; // why plugin is null
    };

    inline Loaded load (double sampleRate, int blockSize)
    {
        Loaded loaded;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, BRIMVALE_VST3_PATH);
        if (found.size() != 1)
        {
            loaded.error = "expected one plug-in in " BRIMVALE_VST3_PATH ", found " + juce::String (found.size());
            return loaded;
        }
        loaded.description = *found[0];
        loaded.plugin = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);
        return loaded;
    }

    // Stereo in and out, prepared; false when the plug-in refused the layout.
    inline bool prepareStereo (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! plugin.setBusesLayout (layout))
            return false;
        plugin.prepareToPlay (sampleRate, blockSize);
        return true;
    }

    // The shared library inside the bundle, which the host loads.
    inline const char* libraryOfBuiltPlugin() { return BRIMVALE_VST3_PATH "/Contents/x86_64-linux/Brimvale.so"; }

    // Where the loaded plug-in's machine code lies: the executable segments of its shared library.
    struct CodeRange
    {
        const char* begin = nullptr;
        const char* end = nullptr;

        bool contains (const void* p) const { return begin <= p && p < end; }
    };

    inline CodeRange codeOfLoadedPlugin()
    {
        CodeRange range;
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* found)
        {
            const juce::String name (info->dlpi_name);
            if (! juce::File::isAbsolutePath (name) || juce::File (name) != juce::File (libraryOfBuiltPlugin()))
                return 0;
            auto& r = *static_cast<CodeRange*> (found);
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;
                const auto* begin = reinterpret_cast<const char*> (info->dlpi_addr + segment.p_vaddr);
                r.begin = r.begin == nullptr ? begin : std::min (r.begin, begin);
                r.end = std::max (r.end, begin + segment.p_memsz);
            }
            return 1;
        }, &range);
        return range;
    }

    // Dispatches messages until the host has heard what it waits for, or the time is up (a slow
    // build, such as a sanitizer's, takes longer to pass a change between the two message threads).
    template <typename Heard>
    bool dispatchUntil (Heard&& heard, int milliseconds = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! heard() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return heard();
    }

    inline juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return *p;
        throw std::runtime_error (("no parameter named " + name).toStdString());
    }
}
