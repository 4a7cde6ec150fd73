#pragma once

// Shared set-up of the state and preset tests: a private configuration folder (so no test reads or
// writes the user's real preset file, nor another test's) and a processor with value helpers.

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

#include <cstdlib>
#include <optional>

namespace statetest
{
    // Points $XDG_CONFIG_HOME at a fresh temporary folder for the life of the object.
    class ScopedConfigHome
    {
    public:
        ScopedConfigHome()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brimvale-config-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
        {
            if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
                previous = old;
            folder.createDirectory();
            setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedConfigHome()
        {
            if (previous)
                setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
            else
                unsetenv ("XDG_CONFIG_HOME");
            folder.deleteRecursively();
        }

        const juce::File folder;

    private:
        std::optional<std::string> previous;
    };

    inline juce::var parse (const juce::String& json)
    {
        return juce::JSON::parse (json);
    }

    // A host state block around any bytes, framed as the framework frames its XML: a mark, the
    // length of the text, the text and a zero byte.
    inline juce::MemoryBlock stateBlock (const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();
        return block;
    }

    // Every parameter's normalised value, every step and the preferences, to see what changed.
    inline std::vector<float> snapshotOf (KorvaneAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
            for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
                values.push_back (processor.getStepValue (m, s));
        values.push_back ((float) processor.themeIndex.load());
        values.push_back (processor.spice.load());
        values.push_back ((float) processor.standaloneBpm.load());
        values.push_back ((float) processor.inputChannels);
        return values;
    }

    struct StateFixture : ::testing::Test
    {
        ScopedConfigHome configHome; // before the processor, which reads the user file when built
        KorvaneAudioProcessor processor;
        int notices = 0;

        StateFixture()
        {
            processor.onStateApplied = [this] { ++notices; };
        }

        juce::RangedAudioParameter& param (const juce::String& id)
        {
            auto* p = processor.apvts.getParameter (id);
            if (p == nullptr)
                throw std::runtime_error (("no parameter " + id).toStdString());
            return *p;
        }

        float plain (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

        void set (const juce::String& id, float plainValue)
        {
            auto& p = param (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        }

        void setMode (const char* name) { set (ParamIDs::mode, (float) registryIndexForName (name)); }

        void resetToDefaults() { processor.applyPresetState (juce::var (new juce::DynamicObject())); }

        void applyJson (const juce::String& json) { processor.applyPresetState (parse (json)); }

        std::vector<float> snapshot() { return snapshotOf (processor); }

        // Every parameter and step at a value of the generator's choosing, each within its range.
        void randomise (juce::Random& random)
        {
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
            for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
                for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
                    processor.setStepValue (m, s, random.nextFloat() * 2.0f - 1.0f);
        }
    };
}
