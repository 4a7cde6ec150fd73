#include "FuzzEntries.h"

#include "processor/StoredText.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr int kPresetsApplied = 8;     // enough to reach every kind of item, few enough to keep the pace

    // How many items a preset file's list holds; only for text the preset manager read without
    // trouble, which the framework's reader takes safely.
    int listLength (const juce::String& text)
    {
        const auto parsed = juce::JSON::parse (text);
        return (parsed.isArray() ? parsed : parsed.getProperty ("presets", {})).size();
    }

    // A change writes back every item of the list it read, those the reader cannot use included,
    // into a file that reads again without trouble and with the same presets.
    void expectNothingLost (PresetManager& manager, const std::uint8_t* data, std::size_t size)
    {
        const auto presetsBefore = manager.allPresets.size();
        const auto read = storedText::utf8Text (data, size);
        const auto written = PresetManager::getUserPresetsFile().loadFileAsString();
        manager.reload();
        if (read && manager.fileProblem.isEmpty() && manager.allPresets.size() == presetsBefore
            && listLength (*read) == listLength (written))
            return;
        std::fprintf (stderr, "the written preset file lost items or cannot be read again: %s\n", manager.fileProblem.toRawUTF8());
        std::abort();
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
    const bool readable = manager.fileProblem.isEmpty();
    const int end = std::min ((int) manager.allPresets.size(), manager.numSystem + kPresetsApplied);
    for (int i = manager.numSystem; i < end; ++i)
        manager.applyByIndex (i);
    if ((int) manager.allPresets.size() > manager.numSystem
        && manager.overwriteUser (manager.allPresets[(size_t) manager.numSystem].id, "Fuzzed") && readable)
        expectNothingLost (manager, data, size);
}
