#include "FuzzEntries.h"
#include "../StandaloneProcessor.h"

#include "editor/PluginEditor.h"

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
    if (processor.getSampleRate() != kRate)
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    KorvanePluginEditor editor (processor);
    auto& tour = editor.demoController;
    tour.programFile = folder.program;
    // The demo menu lists the scripts found above the program and selects the first.
    const auto scripts = DemoController::availableScripts (folder.program);
    if (! scripts.empty())
        tour.selectedScriptId = scripts.front().id;
    tour.start();

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    for (const double beat : beatsOfEveryStep (tour.plannedSteps()))
    {
        if (! tour.running)
            break;
        tour.tick (beat);
        block.clear();
        processor.processBlock (block, midi);
    }
}

std::unique_ptr<KorvaneAudioProcessor> fuzzing::makeProcessorFor (Entry entry)
{
    return entry == playTourScript ? standalone::makeProcessor() : std::make_unique<KorvaneAudioProcessor>();
}
