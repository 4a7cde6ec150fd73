#include "FuzzEntries.h"

namespace
{
    constexpr int kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr int kPresetsApplied = 8;     // enough to reach every kind of item, few enough to keep the pace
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
