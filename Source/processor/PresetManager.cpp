#include "processor/PresetManager.h"

#include "BinaryData.h"
#include "processor/PluginProcessor.h"
#include "processor/StoredText.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    juce::File applicationDataFolder()
    {
       #if JUCE_LINUX
        // The framework's lookup ignores $XDG_CONFIG_HOME; by the XDG rules an absolute path there wins.
        const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        if (juce::File::isAbsolutePath (configHome))
            return juce::File (configHome);
       #endif
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    // The text's UTF-8 bytes with every line ending in CR LF, in one pass.
    std::string withCrLfLineEnds (const juce::String& text)
    {
        const char* utf8 = text.toRawUTF8();
        std::string result;
        result.reserve (text.getNumBytesAsUTF8() + text.getNumBytesAsUTF8() / 8);
        for (const char* c = utf8; *c != 0; ++c)
        {
            if (*c == '\n' && (c == utf8 || c[-1] != '\r'))
                result += '\r';
            result += *c;
        }
        return result;
    }

    // An id or a name: text, or a number's text form; an object, an array or a truth value is none.
    std::optional<juce::String> textOf (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString();
        return {};
    }

    // Makes a change durable: the directory entry a rename wrote reaches the disk too.
    void syncDirectory (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }

    // Every process that changes the user file (the standalone, plug-ins in any host, sandboxed or
    // not) takes this lock, on a file beside it, for its whole read-modify-write.
    class UserFileLock
    {
    public:
        static constexpr int kPatienceMilliseconds = 5000;

        explicit UserFileLock (const juce::File& lockFile)
            : fd (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
        {
            const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) kPatienceMilliseconds;
            while (fd >= 0 && ! locked)
            {
                locked = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
                if (! locked && (errno != EWOULDBLOCK || juce::Time::getMillisecondCounter() > giveUp))
                    break;
                if (! locked)
                    juce::Thread::sleep (5);
            }
        }

        ~UserFileLock()
        {
            if (fd >= 0)
                ::close (fd); // releases the lock
        }

        UserFileLock (const UserFileLock&) = delete;
        UserFileLock& operator= (const UserFileLock&) = delete;

        bool isLocked() const noexcept { return locked; }

    private:
        const int fd;
        bool locked = false;
    };
}

PresetManager::PresetManager (KorvaneAudioProcessor& owner)
    : processor (owner)
{
    reload();
}

juce::File PresetManager::getDataDirectory()
{
    return applicationDataFolder().getChildFile ("Application Support").getChildFile ("Quillfin Audio")
                                  .getChildFile ("Brimvale");
}

juce::File PresetManager::getUserPresetsFile()
{
    return getDataDirectory().getChildFile ("UserPresets.json");
}

void PresetManager::reload()
{
    systemPresets.clear();
    userPresets.clear();
    loadSystemFromBinaryData();
    loadUserFromDisk();
    rebuildAllList();
}

void PresetManager::loadSystemFromBinaryData()
{
    const auto text = juce::String::fromUTF8 (BinaryData::SystemPresets_json, BinaryData::SystemPresets_jsonSize);
    appendParsed (readPresetsArray (text), true, systemPresets);
}

void PresetManager::loadUserFromDisk()
{
    auto contents = readUserFile();
    userPresets = std::move (contents.presets);
    fileProblem = contents.unreadable
        ? "Your preset file cannot be read; it will be kept aside when you next save a preset."
        : juce::String();
}

void PresetManager::rebuildAllList()
{
    allPresets.clear();
    allPresets.reserve (systemPresets.size() + userPresets.size());
    allPresets.insert (allPresets.end(), systemPresets.begin(), systemPresets.end());
    allPresets.insert (allPresets.end(), userPresets.begin(), userPresets.end());
    numSystem = (int) systemPresets.size();
}

juce::String PresetManager::generatePresetId()
{
    return juce::String::formatted ("%08x", (unsigned int) juce::Random::getSystemRandom().nextInt());
}

bool PresetManager::parsePresetList (const juce::String& text, juce::var& items)
{
    if (text.trim().isEmpty())
    {
        items = juce::var (juce::Array<juce::var>());
        return true;
    }
    const auto parsed = storedText::readJson (text).value_or (juce::var());
    // A bare array is a list too (an array also counts as an object to the framework).
    items = parsed.isArray() || ! parsed.isObject() ? parsed : parsed.getProperty ("presets", {});
    return items.isArray();
}

juce::var PresetManager::readPresetsArray (const juce::String& text)
{
    juce::var items;
    return parsePresetList (text, items) ? items : juce::var (juce::Array<juce::var>());
}

void PresetManager::appendParsed (const juce::var& items, bool isSystem, std::vector<Preset>& into)
{
    if (! items.isArray())
        return;
    for (const auto& item : *items.getArray())
    {
        if (item.getDynamicObject() == nullptr)
            continue;
        const auto name = textOf (item.getProperty ("name", {})).value_or (juce::String());
        if (name.isEmpty())
            continue;
        // An id that is no text counts as missing, so the manager gives the preset one of its own.
        auto id = textOf (item.getProperty ("id", {})).value_or (juce::String());
        if (id.isEmpty())
        {
            auto& given = givenIds[juce::JSON::toString (item, true)];
            if (given.isEmpty())
                given = generatePresetId();
            id = given;
        }
        into.push_back ({ isSystem, id, name, item });
    }
}

PresetManager::UserFileContents PresetManager::readUserFile()
{
    UserFileContents contents;
    const auto file = getUserPresetsFile();
    if (! file.existsAsFile())
        return contents;

    juce::MemoryBlock bytes;
    const auto text = file.loadFileAsData (bytes) ? storedText::utf8Text (bytes.getData(), bytes.getSize()) : std::nullopt;
    juce::var items;
    if (! text || ! parsePresetList (*text, items))
    {
        contents.unreadable = true;
        return contents;
    }
    appendParsed (items, false, contents.presets);
    return contents;
}

bool PresetManager::applyByIndex (int index)
{
    if (index < 0 || index >= (int) allPresets.size())
        return false;
    // A copy: the state-applied notice may lead to a reload that replaces the list.
    const auto state = allPresets[(size_t) index].state;
    processor.applyPresetState (state);
    return true;
}

bool PresetManager::applyById (const juce::String& id)
{
    if (id.isEmpty())
        return false;
    for (size_t i = 0; i < allPresets.size(); ++i)
        if (allPresets[i].id == id)
            return applyByIndex ((int) i);
    return false;
}

juce::String PresetManager::saveAsUser (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return {};
    Preset preset { false, generatePresetId(), trimmed, processor.capturePresetState() };
    const bool saved = changeUserFile ([&preset] (std::vector<Preset>& list)
    {
        list.push_back (preset);
        return true;
    });
    return saved ? preset.id : juce::String();
}

bool PresetManager::overwriteUser (const juce::String& id, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (id.isEmpty() || trimmed.isEmpty())
        return false;
    return changeUserFile ([&] (std::vector<Preset>& list)
    {
        for (auto& preset : list)
        {
            if (preset.id == id)
            {
                preset.name = trimmed;
                preset.state = processor.capturePresetState();
                return true;
            }
        }
        return false;
    });
}

bool PresetManager::deleteUser (const juce::String& id)
{
    if (id.isEmpty())
        return false;
    return changeUserFile ([&id] (std::vector<Preset>& list)
    {
        const auto before = list.size();
        list.erase (std::remove_if (list.begin(), list.end(), [&id] (const Preset& p) { return p.id == id; }),
                    list.end());
        return list.size() != before;
    });
}

// Every change starts from the file as it is now, under a lock every process takes, so presets that
// another instance or program stored since this one last read it survive, and the lists end up
// matching the disk whatever happens.
bool PresetManager::changeUserFile (const UserListChange& change)
{
    fileProblem.clear();
    // Another process may make one of the folders at the same moment: then try again from there.
    const auto folder = getDataDirectory();
    auto made = juce::Result::ok();
    for (int attempt = 0; attempt < 4 && ! folder.isDirectory(); ++attempt)
        made = folder.createDirectory();
    if (! folder.isDirectory())
        return reportWriteFailure (made.getErrorMessage());
    const UserFileLock lock (folder.getChildFile ("UserPresets.lock"));
    if (! lock.isLocked())
        return reportWriteFailure ("another program kept the preset file busy");

    auto onDisk = readUserFile();
    if (onDisk.unreadable && ! moveUnreadableFileAside())
    {
        userPresets.clear();
        rebuildAllList();
        return false;
    }

    userPresets = std::move (onDisk.presets);
    auto changed = userPresets;
    const bool stored = change (changed) && writeUserPresetsToDisk (changed);
    if (stored)
        userPresets = std::move (changed);
    rebuildAllList();
    return stored;
}

// A file we cannot read may hold presets the user wants back: it is never overwritten.
bool PresetManager::moveUnreadableFileAside()
{
    const auto file = getUserPresetsFile();
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto aside = file.getSiblingFile ("UserPresets.unreadable-" + stamp + ".json").getNonexistentSibling (false);
    if (! file.moveFileTo (aside))
    {
        fileProblem = "Your preset file cannot be read and could not be moved aside, so nothing was saved.";
        return false;
    }
    fileProblem = "Your preset file could not be read; it was kept as " + aside.getFileName() + ".";
    return true;
}

juce::String PresetManager::presetsArrayToJson (const std::vector<Preset>& presets)
{
    juce::Array<juce::var> items;
    for (const auto& preset : presets)
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("id", preset.id);
        item->setProperty ("name", preset.name);
        if (auto* state = preset.state.getDynamicObject())
            for (const auto& member : state->getProperties())
                if (member.name != juce::Identifier ("id") && member.name != juce::Identifier ("name")
                    && member.name != juce::Identifier ("description"))
                    item->setProperty (member.name, member.value);
        items.add (juce::var (item));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("presets", items);
    return juce::JSON::toString (juce::var (root), false, 15);
}

// Written beside the target and moved into place only when every byte is known to be on disk, so
// a failed or interrupted write never leaves a truncated file where a good one was.
bool PresetManager::writeUserPresetsToDisk (const std::vector<Preset>& presets)
{
    const auto file = getUserPresetsFile();
    const auto text = withCrLfLineEnds (presetsArrayToJson (presets));
    const auto numBytes = text.size();
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return reportWriteFailure (out.getStatus().getErrorMessage());
        // The stream appends to a file that already exists. Its flush reaches the disk (fsync)
        // before the file replaces the old one.
        const bool written = out.setPosition (0) && out.truncate().wasOk() && out.write (text.data(), numBytes);
        out.flush();
        if (! written || out.getStatus().failed())
            return reportWriteFailure (out.getStatus().getErrorMessage());
    }
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return reportWriteFailure ("the file was not written in full");
    if (! temp.overwriteTargetFileWithTemporary())
        return reportWriteFailure ("the file could not be replaced");
    syncDirectory (file.getParentDirectory());
    return true;
}

bool PresetManager::reportWriteFailure (const juce::String& reason)
{
    fileProblem = "Your presets could not be saved (" + (reason.isNotEmpty() ? reason : juce::String ("unknown error"))
                + ").";
    return false;
}
