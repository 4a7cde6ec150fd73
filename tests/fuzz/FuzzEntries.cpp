#include "FuzzEntries.h"
#include "../StandaloneProcessor.h"

#include "editor/PluginEditor.h"

#include <algorithm>

namespace
{
    constexpr int kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr int kPresetsApplied = 8;     // enough to reach every kind of item, few enough to keep the pace
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // A private folder shaped as the standalone's place on disk: its program two levels below the
    // folder whose "Resources" holds the tour scripts. Made once, removed when the program ends.
    struct TourFolder
    {
        juce::TemporaryFile root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimvale-tours") };
        const juce::File program = root.getFile().getChildFile ("build/bin/Brimvale");
        const juce::File script = root.getFile().getChildFile ("Resources/demo_script_fuzz.json");

        TourFolder()
        {
            program.getParentDirectory().createDirectory();
            script.getParentDirectory().createDirectory();
        }

        ~TourFolder() { root.getFile().deleteRecursively(); }
    };

    // The standalone's window on the processor, prepared as a device would: opened by the first
    // tour and kept for the next (opening it loads the demo loop, which would take most of each
    // input's time).
    KorvanePluginEditor& standaloneWindow (KorvaneAudioProcessor& processor)
    {
        if (processor.getActiveEditor() == nullptr)
        {
            processor.setRateAndBufferSizeDetails (kRate, kBlock);
            processor.prepareToPlay (kRate, kBlock);
        }
        return dynamic_cast<KorvanePluginEditor&> (*processor.createEditorIfNeeded());
    }

    // The clock's beats at which a run of these steps does something new: halfway through each
    // step (its rides moving) and at its end, where the next one starts or the run ends.
    std::vector<double> beatsOfEveryStep (const std::vector<DemoController::Step>& steps)
    {
        std::vector<double> beats;
        double start = 0.0;
        for (const auto& step : steps)
        {
            const double length = ScriptedRun::beatsPerBar * step.bars;
            beats.push_back (start + length / 2.0);
            beats.push_back (start += length);
        }
        return beats;
    }
}

void fuzzing::readHostState (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    processor.setStateInformation (data, (int) size);

    juce::MemoryOutputStream framed;
    framed.writeInt (kStateMark);
    framed.writeInt ((int) size);
    framed.write (data, size);
    framed.writeByte (0);
    processor.setStateInformation (framed.getData(), (int) framed.getDataSize());
}

void fuzzing::readUserPresetFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto file = PresetManager::getUserPresetsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    auto& manager = processor.presetManager;
    manager.reload();
    const int end = std::min ((int) manager.allPresets.size(), manager.numSystem + kPresetsApplied);
    for (int i = manager.numSystem; i < end; ++i)
        manager.applyByIndex (i);
    if ((int) manager.allPresets.size() > manager.numSystem)
        manager.overwriteUser (manager.allPresets[(size_t) manager.numSystem].id, "Fuzzed");
}

void fuzzing::playTourScript (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    static const TourFolder folder;
    folder.script.replaceWithData (data, size);
    auto& window = standaloneWindow (processor);
    processor.presetManager.applyByIndex (0); // the sound of a fresh start

    auto& tour = window.demoController;
    tour.programFile = folder.program;
    // The demo menu lists the scripts found above the program and selects the first.
    const auto scripts = DemoController::availableScripts (folder.program);
    if (! scripts.empty())
        tour.selectedScriptId = scripts.front().id;
    tour.start();

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    const auto steps = tour.plannedSteps();
    for (const double beat : beatsOfEveryStep (steps))
    {
        if (! tour.running)
            break;
        tour.tick (beat);
        block.clear();
        processor.processBlock (block, midi);
    }
    if (tour.running)
        tour.stop ({}, true);
    if (std::any_of (steps.begin(), steps.end(), [] (const auto& step) { return step.sample.isNotEmpty(); }))
        window.loadDefaultSamples();
}

void fuzzing::WindowFirst::operator() (KorvaneAudioProcessor* processor) const
{
    delete processor->getActiveEditor();
    delete processor;
}

fuzzing::Processor fuzzing::makeProcessorFor (Entry entry)
{
    return Processor (entry == playTourScript ? standalone::makeProcessor().release() : new KorvaneAudioProcessor());
}
