#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class KorvaneAudioProcessor;

// The preset list: the factory presets compiled into the program, then the user's own presets from
// "UserPresets.json", a file every instance of the plug-in shares. A position in allPresets is a
// preset's index. Message thread only.
class PresetManager
{
public:
    struct Preset
    {
        bool isSystem = false;
        juce::String id;
        juce::String name;
        juce::var state; // the preset object; for a preset read from a file, the whole item
    };

    // Reads files only, so it may run before the processor's parameters exist.
    explicit PresetManager (KorvaneAudioProcessor& processor);

    void reload();
    bool applyByIndex (int index);
    bool applyById (const juce::String& id);

    // These change the user file. On failure they return the empty text or false, the lists match
    // what is on disk, and fileProblem says what went wrong. Items of the file the reader cannot use
    // (not an object, or without a name) and whatever the file holds beside its list are written
    // back as they stand, in their places.
    juce::String saveAsUser (const juce::String& name);
    bool overwriteUser (const juce::String& id, const juce::String& name);
    bool deleteUser (const juce::String& id);

    static bool sharedContainerUnavailable() { return false; }
    static juce::File getUserPresetsFile();
    static juce::File getDataDirectory();

private:
    KorvaneAudioProcessor& processor;
    std::vector<Preset> systemPresets;
    std::vector<Preset> userPresets;

public:
    std::vector<Preset> allPresets;
    int numSystem = 0;
    // A sentence for the user about the user file (unreadable, moved aside, not written, with the
    // system's reason); empty after an operation that met no trouble.
    juce::String fileProblem;

private:
    // One item of the user file's list, in file order: a preset, or an item the reader cannot use,
    // kept to be written back as it stands.
    struct UserFileItem
    {
        std::optional<Preset> preset;
        juce::var unusable;
    };

    struct UserFileContents
    {
        std::vector<UserFileItem> items;
        juce::var document; // the file's text as parsed, whose members beside the list are kept
        bool unreadable = false;
    };
    using UserListChange = std::function<bool (std::vector<UserFileItem>&)>;

    void loadSystemFromBinaryData();
    void loadUserFromDisk();
    void rebuildAllList();
    void appendParsed (const juce::var& items, bool isSystem, std::vector<Preset>& into);
    std::optional<Preset> presetFrom (const juce::var& item, bool isSystem);
    UserFileContents readUserFile();
    bool changeUserFile (const UserListChange& change);
    bool moveUnreadableFileAside();
    bool writeUserPresetsToDisk (const std::vector<UserFileItem>& items, const juce::var& document);
    bool reportWriteFailure (const juce::String& reason);

    static juce::String generatePresetId();
    static bool parsePresetList (const juce::String& text, juce::var& items, juce::var& document);
    static juce::var readPresetsArray (const juce::String& text);
    static juce::String presetsArrayToJson (const std::vector<UserFileItem>& items, const juce::var& document);
    static std::vector<Preset> presetsIn (const std::vector<UserFileItem>& items);

    // Ids given to file items that carry none, by the item's text, so that such a preset keeps its
    // id from one reading to the next until a write stores it.
    std::map<juce::String, juce::String> givenIds;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
