#pragma once

// Shared set-up of the scripted-run tests: the standalone's window on a processor prepared at
// 48 kHz, its runners looking for their scripts and output folders above a program in a private
// scratch tree (never the developer's own source tree), environment variables set for one test,
// and the player driven block by block.

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "ScopedEnvironment.h"
#include "SampleFolder.h"
#include "SignalTools.h"
#include "StandaloneProcessor.h"

#include "editor/PluginEditor.h"


namespace runtest
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr double kSamplesPerBeat = kRate * 60.0 / 120.0;

    using testenvironment::ScopedEnvironment;

    // A private folder shaped like a source tree: CMakeLists.txt, Resources/ and a program two
    // levels below, where a build puts it.
    struct ScratchTree
    {
        samplefolder::TemporaryFolder temp;
        const juce::File root = temp.folder.getChildFile ("tree");
        const juce::File resources = root.getChildFile ("Resources");
        const juce::File program = root.getChildFile ("build").getChildFile ("bin").getChildFile ("Brimvale");

        ScratchTree()
        {
            resources.createDirectory();
            program.getParentDirectory().createDirectory();
            root.getChildFile ("CMakeLists.txt").replaceWithText ("project(Scratch)\n");
        }

        juce::File screenshots() const { return resources.getChildFile ("Screenshots"); }
        juce::File clips() const { return resources.getChildFile ("Clips"); }

        juce::File addScript (const juce::String& name, const juce::String& json) const
        {
            const auto file = resources.getChildFile (name);
            file.replaceWithText (json);
            return file;
        }
    };

    // The desktop standalone's window on a prepared processor; both runners look above the
    // scratch tree's program.
    struct RunWindow
    {
        editortest::ProcessorUnderTest fixture { true };
        KorvaneAudioProcessor& processor = fixture.processor;
        ScratchTree tree;
        KorvanePluginEditor editor { processor };
        juce::MidiBuffer midi;

        RunWindow()
        {
            // As a device does: the rate the processor reports, then its preparation.
            processor.setRateAndBufferSizeDetails (kRate, kBlock);
            processor.prepareToPlay (kRate, kBlock);
            for (auto* runner : std::initializer_list<ScriptedRun*> { &editor.demoController, &editor.shotController })
                runner->programFile = tree.program;
            // The window reads its demo loop as it opens.
            waitForSources();
        }

        // Until the player has put in the samples asked for: a run holds its clock meanwhile, and
        // the player starts at a run's next tick once its first sample is in. Runs nothing else.
        void waitForSources() const { standalone::waitForSources (processor); }
        // The same, and until the window has heard how they went (the message loop runs meanwhile).
        void waitForSamples() { editortest::waitForSamples (editor); }

        // Plays the player for that many samples, in blocks as a device would.
        void play (juce::int64 samples)
        {
            juce::AudioBuffer<float> block (2, kBlock);
            for (juce::int64 done = 0; done < samples; done += kBlock)
            {
                block.setSize (2, (int) std::min<juce::int64> (kBlock, samples - done), false, false, true);
                block.clear();
                processor.processBlock (block, midi);
            }
        }

        void playBeats (double beats) { play ((juce::int64) std::llround (beats * kSamplesPerBeat)); }

        juce::String infoLine() const { return editor.blendComponent.infoBar.getText(); }

        float plain (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

        void set (const char* id, float plainValue)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        int presetIndex (const juce::String& name) const
        {
            const auto& presets = processor.presetManager.allPresets;
            for (size_t i = 0; i < presets.size(); ++i)
                if (presets[i].name == name)
                    return (int) i;
            return -1;
        }
    };
}
