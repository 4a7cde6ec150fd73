#pragma once

// A processor built the way the desktop standalone builds it (no input bus; its sound comes from
// the player), with the helpers the player's tests share.

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

#include <memory>
#include <thread>

namespace standalone
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    inline std::unique_ptr<KorvaneAudioProcessor> makeProcessor()
    {
        using Wrapper = juce::AudioProcessor::WrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = Wrapper::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (Wrapper::wrapperType_Standalone);
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (Wrapper::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = Wrapper::wrapperType_Undefined;
        return processor;
    }

    // Source sample i of channel c: (i + 1) / 1000, negated on odd channels, so every sample
    // says where it came from.
    inline float sourceValue (int channel, int index)
    {
        const float v = (float) (index + 1) / 1000.0f;
        return channel % 2 == 0 ? v : -v;
    }

    inline juce::AudioBuffer<float> indexedSource (int channels, int length)
    {
        juce::AudioBuffer<float> source (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                source.setSample (c, i, sourceValue (c, i));
        return source;
    }

    // Until the player's loading thread has put in every source it was asked for.
    inline void waitForSources (const KorvaneAudioProcessor& processor)
    {
        while (processor.isLoadingSources())
            std::this_thread::yield();
    }

    // A standalone processor playing the dry state at 48 kHz in 512-sample blocks.
    struct Player : ::testing::Test
    {
        std::unique_ptr<KorvaneAudioProcessor> processor = makeProcessor();
        juce::MidiBuffer midi;

        void SetUp() override
        {
            auto dry = std::make_unique<juce::DynamicObject>();
            auto mix = std::make_unique<juce::DynamicObject>();
            mix->setProperty ("morph", 0);
            dry->setProperty ("mix", juce::var (mix.release()));
            processor->applyPresetState (juce::var (dry.release()));
            processor->prepareToPlay (kRate, kBlock);
        }

        void set (const char* id, float plainValue)
        {
            auto* p = processor->apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        juce::AudioBuffer<float> playBlock (int samples = kBlock)
        {
            juce::AudioBuffer<float> block (2, samples);
            block.clear();
            processor->processBlock (block, midi);
            return block;
        }
    };
}
