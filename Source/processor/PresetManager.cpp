#include "processor/PresetManager.h"

#include "BinaryData.h"
#include "processor/PluginProcessor.h"
#include "processor/StoredText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

    // Writes every byte and brings them to the disk, or gives the system's reason why not. A write
    // the disk takes only in part is continued, so a full disk answers with its own error.
    juce::String writeWholeFile (const juce::File& file, const std::string& bytes)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return std::strerror (errno);
        int error = 0;
        for (size_t written = 0; written < bytes.size() && error == 0;)
        {
            const auto result = ::write (fd, bytes.data() + written, bytes.size() - written);
            if (result > 0)
                written += (size_t) result;
            else if (result == 0)
                error = ENOSPC; // no progress: the disk takes nothing more
            else if (errno != EINTR)
                error = errno;
        }
        if (error == 0 && ::fsync (fd) != 0)
            error = errno;
        if (::close (fd) != 0 && error == 0)
            error = errno;
        return error != 0 ? juce::String (std::strerror (error)) : juce::String();
    }

    // The system's reason ("Permission denied") as words inside a sentence of ours.
    juce::String inSentence (const juce::String& reason)
    {
        return reason.substring (0, 1).toLowerCase() + reason.substring (1);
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
            if (fd < 0)
            {
                problem = std::strerror (errno);
                return;
            }
            const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) kPatienceMilliseconds;
            while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
            {
                if (errno != EWOULDBLOCK)
                {
                    problem = std::strerror (errno);
                    return;
                }
                if (juce::Time::getMillisecondCounter() > giveUp)
                {
                    problem = "another program kept the preset file busy";
                    return;
                }
                juce::Thread::sleep (5);
            }
            locked = true;
        }

        ~UserFileLock()
        {
            if (fd >= 0)
                ::close (fd); // releases the lock
        }

        UserFileLock (const UserFileLock&) = delete;
        UserFileLock& operator= (const UserFileLock&) = delete;

        bool isLocked() const noexcept { return locked; }
        // Why the lock is not held, in the system's words or, when another process holds it, ours.
        const juce::String& getProblem() const noexcept { return problem; }

    private:
        const int fd;
        bool locked = false;
        juce::String problem;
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
    const auto contents = readUserFile();
    userPresets = presetsIn (contents.items);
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

// The list of a preset file's text, and in `document` the text's whole value.
bool PresetManager::parsePresetList (const juce::String& text, juce::var& items, juce::var& document)
{
    if (text.trim().isEmpty())
    {
        items = juce::var (juce::Array<juce::var>());
        return true;
    }
    const auto parsed = storedText::readJson (text).value_or (juce::var());
    // A bare array is a list too (an array also counts as an object to the framework).
    items = parsed.isArray() || ! parsed.isObject() ? parsed : parsed.getProperty ("presets", {});
    document = parsed;
    return items.isArray();
}

juce::var PresetManager::readPresetsArray (const juce::String& text)
{
    juce::var items, document;
    return parsePresetList (text, items, document) ? items : juce::var (juce::Array<juce::var>());
}

void PresetManager::appendParsed (const juce::var& items, bool isSystem, std::vector<Preset>& into)
{
    if (! items.isArray())
        return;
    for (const auto& item : *items.getArray())
        if (auto preset = presetFrom (item, isSystem))
            into.push_back (std::move (*preset));
}

// The preset an item of a list stands for; none for an item that is not an object or has no name.
std::optional<PresetManager::Preset> PresetManager::presetFrom (const juce::var& item, bool isSystem)
{
    if (item.getDynamicObject() == nullptr)
        return {};
    const auto name = textOf (item.getProperty ("name", {})).value_or (juce::String());
    if (name.isEmpty())
        return {};
    // An id that is no text counts as missing, so the manager gives the preset one of its own.
    auto id = textOf (item.getProperty ("id", {})).value_or (juce::String());
    if (id.isEmpty())
    {
        auto& given = givenIds[juce::JSON::toString (item, true)];
        if (given.isEmpty())
            given = generatePresetId();
        id = given;
    }
    return Preset { isSystem, id, name, item };
}

std::vector<PresetManager::Preset> PresetManager::presetsIn (const std::vector<UserFileItem>& items)
{
    std::vector<Preset> presets;
    presets.reserve (items.size());
    for (const auto& item : items)
        if (item.preset)
            presets.push_back (*item.preset);
    return presets;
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
    if (! text || ! parsePresetList (*text, items, contents.document))
    {
        contents.unreadable = true;
        return contents;
    }
    contents.items.reserve ((size_t) items.size());
    for (const auto& item : *items.getArray())
    {
        auto preset = presetFrom (item, false);
        contents.items.push_back (preset ? UserFileItem { std::move (preset), {} } : UserFileItem { {}, item });
    }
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
    const bool saved = changeUserFile ([&preset] (std::vector<UserFileItem>& items)
    {
        items.push_back ({ preset, {} });
        return true;
    });
    return saved ? preset.id : juce::String();
}

bool PresetManager::overwriteUser (const juce::String& id, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (id.isEmpty() || trimmed.isEmpty())
        return false;
    return changeUserFile ([&] (std::vector<UserFileItem>& items)
    {
        for (auto& item : items)
        {
            if (item.preset && item.preset->id == id)
            {
                item.preset->name = trimmed;
                item.preset->state = processor.capturePresetState();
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
    return changeUserFile ([&id] (std::vector<UserFileItem>& items)
    {
        const auto before = items.size();
        items.erase (std::remove_if (items.begin(), items.end(),
                                     [&id] (const UserFileItem& item) { return item.preset && item.preset->id == id; }),
                     items.end());
        return items.size() != before;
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
        return reportWriteFailure (lock.getProblem());

    auto onDisk = readUserFile();
    if (onDisk.unreadable && ! moveUnreadableFileAside())
    {
        userPresets.clear();
        rebuildAllList();
        return false;
    }

    userPresets = presetsIn (onDisk.items);
    auto changed = onDisk.items;
    const bool stored = change (changed) && writeUserPresetsToDisk (changed, onDisk.document);
    if (stored)
        userPresets = presetsIn (changed);
    rebuildAllList();
    return stored;
}

// A file we cannot read may hold presets the user wants back: it is never overwritten.
bool PresetManager::moveUnreadableFileAside()
{
    const auto file = getUserPresetsFile();
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto aside = file.getSiblingFile ("UserPresets.unreadable-" + stamp + ".json").getNonexistentSibling (false);
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
    {
        fileProblem = "Your preset file cannot be read and could not be moved aside (" + inSentence (std::strerror (errno))
                    + "), so nothing was saved.";
        return false;
    }
    fileProblem = "Your preset file could not be read; it was kept as " + aside.getFileName() + ".";
    return true;
}

juce::String PresetManager::presetsArrayToJson (const std::vector<UserFileItem>& items, const juce::var& document)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) items.size());
    for (const auto& fileItem : items)
    {
        if (! fileItem.preset)
        {
            list.add (fileItem.unusable);
            continue;
        }
        const auto& preset = *fileItem.preset;
        auto* item = new juce::DynamicObject();
        item->setProperty ("id", preset.id);
        item->setProperty ("name", preset.name);
        if (auto* state = preset.state.getDynamicObject())
            for (const auto& member : state->getProperties())
                if (member.name != juce::Identifier ("id") && member.name != juce::Identifier ("name")
                    && member.name != juce::Identifier ("description"))
                    item->setProperty (member.name, member.value);
        list.add (juce::var (item));
    }

    // The list takes its old place among whatever else the file's object held.
    auto* root = new juce::DynamicObject();
    if (auto* old = document.getDynamicObject())
        for (const auto& member : old->getProperties())
            root->setProperty (member.name, member.value);
    root->setProperty ("presets", list);
    return juce::JSON::toString (juce::var (root), false, 15);
}

// Written beside the target and moved into place only when every byte is known to be on disk, so
// a failed or interrupted write never leaves a truncated file where a good one was.
bool PresetManager::writeUserPresetsToDisk (const std::vector<UserFileItem>& items, const juce::var& document)
{
    const auto file = getUserPresetsFile();
    const juce::TemporaryFile temp (file);
    const auto written = writeWholeFile (temp.getFile(), withCrLfLineEnds (presetsArrayToJson (items, document)));
    if (written.isNotEmpty())
        return reportWriteFailure (written);
    // One step that replaces the old file whole, never a moment without it.
    if (std::rename (temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return reportWriteFailure (std::strerror (errno));
    syncDirectory (file.getParentDirectory());
    return true;
}

bool PresetManager::reportWriteFailure (const juce::String& reason)
{
    fileProblem = "Your presets could not be saved (" + inSentence (reason.isNotEmpty() ? reason : juce::String ("unknown error"))
                + ").";
    return false;
}
