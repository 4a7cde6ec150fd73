#include "FuzzEntries.h"

#include "editor/AudioTabComponent.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace
{
    constexpr int kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr int kPresetsApplied = 8;     // enough to reach every kind of item, few enough to keep the pace
    constexpr int kBlock = 512;
    constexpr int kBlocksPlayed = 3;

    // A folder of this process's own, in memory where the system offers one.
    juce::File sampleFolder()
    {
        const auto shm = juce::File ("/dev/shm");
        return (shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getChildFile ("brimvale-fuzz-samples-" + juce::String ((int) getpid()));
    }

    // A few blocks through the effect, then dry; a sample that is not a number is a finding.
    void playSomeBlocks (KorvaneAudioProcessor& processor)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        for (const auto mode : { KorvaneAudioProcessor::Blended, KorvaneAudioProcessor::Audio1 })
        {
            processor.setPlayMode (mode);
            for (int b = 0; b < kBlocksPlayed; ++b)
            {
                block.clear();
                processor.processBlock (block, midi);
                for (int c = 0; c < block.getNumChannels(); ++c)
                    for (int i = 0; i < kBlock; ++i)
                        if (! std::isfinite (block.getSample (c, i)))
                            std::abort();
            }
        }
        processor.setPlayMode (KorvaneAudioProcessor::Stopped);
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

void fuzzing::loadSampleFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    if (! processor.isAudioDeviceOpen())
        processor.prepareToPlay (48000.0, kBlock);
    const auto folder = sampleFolder();
    folder.createDirectory();

    AudioTabComponent page (processor.formatManager, folder);
    page.onLoadRequested = [&processor] (const juce::File& file, StandalonePlayer::LoadCallback done)
    {
        processor.loadSourceFile (1, file, std::move (done));
    };
    page.setStandaloneMode (true);
    page.setSize (600, 300);
    for (int i = 0; i < processor.formatManager.getNumKnownFormats(); ++i)
    {
        const auto file = folder.getChildFile ("fuzzed" + processor.formatManager.getKnownFormat (i)->getFileExtensions()[0]);
        file.replaceWithData (data, size);
        page.loadChosenFile (file);
        while (page.isLoading())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        // A refused file leaves the sample before it, already played.
        if (page.refusalLabel.getText().isNotEmpty())
            continue;
        page.waveform.createComponentSnapshot (page.waveform.getLocalBounds());
        playSomeBlocks (processor);
    }
    folder.deleteRecursively();
}
