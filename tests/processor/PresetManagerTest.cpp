/*
 * Checks the user's preset file and the list that the manager shows, mostly by comparing the two
 * after a save, overwrite, delete or reload. The fixture reaches the manager inside its processor,
 * writes raw text to the file, parses it back and finds the copies that were moved aside. A test
 * that puts text on disk itself calls reload() before it looks at the list, or lets a change read
 * the file afresh. Later tests add disk faults, a lock held elsewhere, two child processes saving
 * at once and a folder name that is not UTF-8.
 */
#include "StateFixture.h"

#include "BinaryData.h"
#include "ChildRoles.h"
#include "FileFaults.h"
#include "PresetFiles.h"
#include "RawNames.h"
#include "ScopedEnvironment.h"

#include <cstdio>
#include <set>
#include <sys/file.h>

using statetest::StateFixture;

namespace
{
    struct PresetManagerTest : StateFixture
    {
        // A reference into the fixture's processor, so a preset applied through it moves the
        // parameters that plain() reads.
        PresetManager& manager = processor.presetManager;
        // Asked for after the base fixture is built, so the path already lies in the test's own
        // configuration folder and the tests leave a real user's presets alone.
        const juce::File userFile = PresetManager::getUserPresetsFile();

        void writeUserFile (const juce::String& text)
        {
            // Before a first save the folder may be missing, and the write below needs it.
            userFile.getParentDirectory().createDirectory();
            // A failed ASSERT leaves this helper but not the test that called it; the test then
            // goes on with the old file.
            ASSERT_TRUE (userFile.replaceWithText (text));
        }

        juce::var readUserFileItems() const
        {
            // Indexing a value that is no object gives a void var whose size() is 0, so a missing
            // or broken file looks like an empty list here. Tests that need items therefore check
            // the size first.
            return juce::JSON::parse (userFile.loadFileAsString())["presets"];
        }

        // User presets stand behind the factory ones, so the list is read from numSystem on. Order
        // and duplicates are kept, which lets one comparison check both. The manager is a
        // parameter because some tests compare several instances.
        std::vector<juce::String> userNames (const PresetManager& m) const
        {
            std::vector<juce::String> names;
            for (size_t i = (size_t) m.numSystem; i < m.allPresets.size(); ++i)
                names.push_back (m.allPresets[i].name);
            return names;
        }

        juce::Array<juce::File> filesMovedAside() const
        {
            // The wildcard stands for the part of the name that the manager chooses, so the tests
            // do not depend on it.
            return userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "UserPresets.unreadable-*.json");
        }

        // Counts the embedded JSON without going through the manager, as an independent figure for
        // numSystem. The -1 for a resource that does not parse cannot equal a real count, so it
        // shows as a failure instead of as zero presets.
        static int embeddedPresetCount()
        {
            const auto items = juce::JSON::parse (juce::String::fromUTF8 (BinaryData::SystemPresets_json,
                                                                          BinaryData::SystemPresets_jsonSize))["presets"];
            return items.isArray() ? items.size() : -1;
        }
    };

    bool isEightHexDigits (const juce::String& id)
    {
        // The form of an id the manager makes itself. Ids read from a file may look different,
        // such as "aa" below. The comparison is case-sensitive, so "2F9D5C24" would not pass.
        return id.length() == 8 && id.containsOnly ("0123456789abcdef");
    }
}

TEST_F (PresetManagerTest, UserFileLivesInTheConfigurationFolder)
{
    EXPECT_EQ (userFile, configHome.folder.getChildFile ("Application Support/Quillfin Audio/Brimvale/UserPresets.json"));
}

TEST_F (PresetManagerTest, WithoutAUserFileTheListHoldsTheFactoryPresets)
{
    EXPECT_EQ (manager.numSystem, embeddedPresetCount());
    ASSERT_EQ ((int) manager.allPresets.size(), manager.numSystem);
    EXPECT_EQ (manager.allPresets.front().name, "Delay Jombra");
    EXPECT_EQ (manager.allPresets.front().id, "2f9d5c24");
    EXPECT_EQ (manager.allPresets.back().name, "Clean Slate");
    EXPECT_EQ (manager.allPresets.back().id, "f76d5cf6");
    for (const auto& preset : manager.allPresets)
        EXPECT_TRUE (preset.isSystem) << preset.name;
    EXPECT_TRUE (manager.fileProblem.isEmpty());
    // Building the list from an absent file must not create one.
    EXPECT_FALSE (userFile.exists());
}

TEST_F (PresetManagerTest, ApplyingChecksIndexAndId)
{
    resetToDefaults();
    // Counting starts after the reset, so notices that the reset may send do not blur the figures
    // below.
    notices = 0;
    EXPECT_FALSE (manager.applyByIndex (-1));
    EXPECT_FALSE (manager.applyByIndex ((int) manager.allPresets.size()));
    EXPECT_FALSE (manager.applyById (""));
    // The first factory preset's id in upper case: ids are compared with their case.
    EXPECT_FALSE (manager.applyById ("2F9D5C24"));
    EXPECT_EQ (notices, 0);
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 0.0f);

    EXPECT_TRUE (manager.applyById ("2f9d5c24"));
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 7.0f);
    // The last factory preset has mode 0, so the value goes from 7 back to 0 and shows that this
    // second apply took effect too.
    EXPECT_TRUE (manager.applyByIndex (manager.numSystem - 1));
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 0.0f);
    // One notice for each of the two presets applied, none for the four refused calls.
    EXPECT_EQ (notices, 2);
}

TEST_F (PresetManagerTest, SaveTrimsTheNameAndWritesTheFileForm)
{
    // A name that is empty once trimmed is refused with an empty id, and the refusal does not
    // create the file.
    EXPECT_EQ (manager.saveAsUser ("   "), "");
    EXPECT_FALSE (userFile.exists());

    set (ParamIDs::heat, 30.0f);
    const auto id = manager.saveAsUser ("  My Sound \t");
    EXPECT_TRUE (isEightHexDigits (id)) << id;
    ASSERT_EQ ((int) manager.allPresets.size(), manager.numSystem + 1);
    EXPECT_EQ (manager.allPresets.back().name, "My Sound");
    EXPECT_EQ (manager.allPresets.back().id, id);
    EXPECT_FALSE (manager.allPresets.back().isSystem);
    EXPECT_TRUE (manager.fileProblem.isEmpty());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (userFile.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // A UTF-8 byte-order mark would begin with 0xef.
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CR LF pairs taken out, a line feed that remains had no carriage return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto items = readUserFileItems();
    ASSERT_EQ (items.size(), 1);
    // The property set keeps the order in which members were read, so the index tells where each
    // stands in the file: "id" first, then "name".
    const auto& members = items[0].getDynamicObject()->getProperties();
    EXPECT_EQ (members.getName (0).toString(), "id");
    EXPECT_EQ (members.getName (1).toString(), "name");
    EXPECT_EQ (items[0]["id"].toString(), id);
    EXPECT_DOUBLE_EQ ((double) items[0]["tone"]["heat"], 30.0);

    // What was saved comes back after a reload and applies.
    manager.reload();
    ASSERT_EQ ((int) manager.allPresets.size(), manager.numSystem + 1);
    // Heat is still 30 from the set() above. Without this reset the last check would pass even if
    // applying the preset did nothing.
    resetToDefaults();
    EXPECT_TRUE (manager.applyById (id));
    EXPECT_FLOAT_EQ (plain (ParamIDs::heat), 30.0f);
}

TEST_F (PresetManagerTest, FactoryPresetsCannotBeOverwrittenOrDeleted)
{
    const auto factoryId = manager.allPresets.front().id;
    EXPECT_FALSE (manager.overwriteUser (factoryId, "Mine"));
    EXPECT_FALSE (manager.deleteUser (factoryId));
    EXPECT_FALSE (manager.overwriteUser ("", "Mine"));
    // Neither argument is usable here: no preset has this id, and the name trims to nothing.
    EXPECT_FALSE (manager.overwriteUser ("abc", "  "));
    EXPECT_FALSE (manager.deleteUser (""));
    // Refused changes leave the disk alone, so there is still no file.
    EXPECT_FALSE (userFile.exists());
    EXPECT_EQ (manager.allPresets.front().name, "Delay Jombra");
}

TEST_F (PresetManagerTest, SharedIdsAndNamesAndSkippedItems)
{
    // Six items, of which three are usable. The number, the item without a name and the one with
    // an empty name are left out of the list, while the two that share both id and name are both
    // shown.
    writeUserFile (R"({"presets": [
        {"id": "aa", "name": "One", "description": "old notes", "mode": "Fuzz"},
        {"id": "aa", "name": "One", "mode": "Roar"},
        5,
        {"id": "cc"},
        {"id": "dd", "name": ""},
        {"id": "bb", "name": "Two"}
    ]})");
    manager.reload();
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "One", "One", "Two" }));

    // Overwrite acts on the first preset with the id; the written file drops "description".
    EXPECT_TRUE (manager.overwriteUser ("aa", " Renamed "));
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Renamed", "One", "Two" }));
    EXPECT_FALSE (userFile.loadFileAsString().contains ("description"));

    // The text is kept to show that a delete which finds no preset does not rewrite the file.
    const auto before = userFile.loadFileAsString();
    EXPECT_FALSE (manager.deleteUser ("zz"));
    EXPECT_EQ (userFile.loadFileAsString(), before);

    // Delete removes every preset with the id; the items the reader skipped stay.
    EXPECT_TRUE (manager.deleteUser ("aa"));
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Two" }));
    const auto items = readUserFileItems();
    // Six items less the two with "aa" leave four: 5, "cc", "dd" and "bb". That puts "bb" at index
    // 3, behind the items that were skipped.
    ASSERT_EQ (items.size(), 4);
    EXPECT_EQ (items[3]["id"].toString(), "bb");

    EXPECT_TRUE (manager.deleteUser ("bb"));
    // The three skipped items stay in the file even when no usable preset is left in it.
    EXPECT_EQ (readUserFileItems().size(), 3);
    EXPECT_EQ (userNames (manager), std::vector<juce::String>());
}

TEST_F (PresetManagerTest, ReadableListForms)
{
    struct Case { const char* text; std::vector<juce::String> names; };
    // A bare array is taken as the list itself, a numeric id is accepted, and an empty or blank
    // file means no presets rather than a problem to report.
    for (const auto& c : { Case { R"([{"id": "a1", "name": "Bare"}, {"id": "a2", "name": "Array"}])", { "Bare", "Array" } },
                           Case { R"({"presets": [{"id": 12345678, "name": "Numbered"}]})", { "Numbered" } },
                           Case { "", {} },
                           Case { "  \r\n", {} } })
    {
        writeUserFile (c.text);
        manager.reload();
        EXPECT_EQ (userNames (manager), c.names) << c.text;
        EXPECT_TRUE (manager.fileProblem.isEmpty()) << c.text;
    }
    // The last case was a blank file, so the list is back to the factory presets and nothing from
    // the earlier cases has stayed.
    EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem);
}

TEST_F (PresetManagerTest, AnUnreadableFileIsKeptAsideNeverOverwritten)
{
    // Four ways to be unusable: JSON cut off in the middle, an object without "presets", a
    // "presets" that is no array, and a top value that is neither an object nor an array.
    for (const juce::String text : { "{\"presets\": [ {\"id\": \"x\", \"name\": \"Lost", "{\"other\": []}",
                                     "{\"presets\": 5}", "\"just text\"" })
    {
        // Removes the copy from the round before, so that a count of exactly one can be expected
        // in each round.
        for (const auto& f : filesMovedAside())
            f.deleteFile();
        writeUserFile (text);
        manager.reload();
        EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem) << text;
        // A file that cannot be read differs from an empty one: both show no user presets, but
        // this one sets a message.
        EXPECT_TRUE (manager.fileProblem.isNotEmpty()) << text;

        // The save still succeeds. The unreadable text goes to a file of its own, and a new preset
        // file with just this preset takes its place.
        const auto id = manager.saveAsUser ("Fresh");
        EXPECT_TRUE (isEightHexDigits (id)) << text;
        const auto aside = filesMovedAside();
        ASSERT_EQ (aside.size(), 1) << text;
        // The copy holds the unreadable text unchanged, so nothing the user had is lost.
        EXPECT_EQ (aside[0].loadFileAsString(), text);
        // The message names the copy, so it can be found, although the save itself returned an id.
        EXPECT_TRUE (manager.fileProblem.contains (aside[0].getFileName())) << manager.fileProblem;
        EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Fresh" }));
        EXPECT_EQ (readUserFileItems().size(), 1);

        // The next change meets a good file and reports nothing.
        EXPECT_TRUE (manager.deleteUser (id));
        EXPECT_TRUE (manager.fileProblem.isEmpty());
        // Still the one copy: a change that meets a good file moves nothing aside.
        EXPECT_EQ (filesMovedAside().size(), 1);
    }
}

TEST_F (PresetManagerTest, AnItemWithoutAnIdKeepsOneUntilAWriteStoresIt)
{
    writeUserFile (R"({"presets": [{"name": "No Id", "mode": "Fuzz"}]})");
    manager.reload();
    // The item has no id in the file, so the manager makes one for it.
    const auto given = manager.allPresets.back().id;
    EXPECT_TRUE (isEightHexDigits (given)) << given;
    manager.reload();
    // The file was not written in between and still has no id, yet the second reading gives the
    // same one. A new id at every reading would leave a caller holding one that no longer finds
    // its preset.
    EXPECT_EQ (manager.allPresets.back().id, given);

    // The change reads the file afresh and still finds the preset under the id this list shows.
    EXPECT_TRUE (manager.overwriteUser (given, "Named"));
    // The write stores the id, and from here on the file carries it.
    EXPECT_EQ (readUserFileItems()[0]["id"].toString(), given);

    // A new manager takes both the id and the new name from the file.
    PresetManager other (processor);
    EXPECT_EQ (other.allPresets.back().id, given);
    EXPECT_EQ (other.allPresets.back().name, "Named");
}

TEST_F (PresetManagerTest, TwoInstancesOnOneFileKeepEachOthersPresets)
{
    // Both are built before either saves, so each starts with a list that lacks what the other is
    // about to write.
    PresetManager first (processor);
    PresetManager second (processor);

    const auto fromFirst = first.saveAsUser ("From First");
    const auto fromSecond = second.saveAsUser ("From Second");
    ASSERT_TRUE (fromFirst.isNotEmpty() && fromSecond.isNotEmpty());
    // The second save reads the file again before it writes. That brings "From First" into this
    // list and keeps it in the file; writing from the old list would have dropped it.
    EXPECT_EQ (userNames (second), (std::vector<juce::String> { "From First", "From Second" }));
    EXPECT_EQ (readUserFileItems().size(), 2);

    // The first instance still lists only its own preset, yet its next change keeps the other's.
    EXPECT_TRUE (first.overwriteUser (fromFirst, "First Again"));
    EXPECT_EQ (userNames (first), (std::vector<juce::String> { "First Again", "From Second" }));

    EXPECT_TRUE (first.deleteUser (fromSecond));
    // The second instance still lists this preset, but the file no longer has it, and the file
    // decides.
    EXPECT_FALSE (second.overwriteUser (fromSecond, "Gone"));
    // Even the refused change has brought the list up to what is on disk.
    EXPECT_EQ (userNames (second), (std::vector<juce::String> { "First Again" }));
    EXPECT_EQ (readUserFileItems().size(), 1);
}

TEST_F (PresetManagerTest, FailedWritesAreReportedAndLeaveTheListsAsOnDisk)
{
    // A file standing where the folder must be created.
    const auto company = PresetManager::getDataDirectory().getParentDirectory();
    // The folders above must exist so that a plain file can take the place of the one the manager
    // needs.
    company.getParentDirectory().createDirectory();
    ASSERT_TRUE (company.replaceWithText ("in the way"));
    EXPECT_EQ (manager.saveAsUser ("Nowhere"), "");
    // The bracketed part is the system's reason: a folder cannot be created where a file of that
    // name stands.
    EXPECT_EQ (manager.fileProblem, "Your presets could not be saved (file exists).");
    // The preset that failed to save is not listed either.
    EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem);
    // Clears the way, so the next save can create the folders itself.
    ASSERT_TRUE (company.deleteFile());

    // A folder standing where the file must go: the write cannot be moved into place.
    const auto id = manager.saveAsUser ("Kept");
    ASSERT_TRUE (id.isNotEmpty());
    const auto good = userFile.loadFileAsString();
    // The good file stays in the same folder under another name, which matters for the count of
    // *.json files below.
    const auto movedGood = userFile.getSiblingFile ("good.json");
    ASSERT_TRUE (userFile.moveFileTo (movedGood));
    // create() also makes the missing parent, so the preset file's path becomes a folder with a
    // file in it.
    ASSERT_TRUE (userFile.getChildFile ("blocker").create().wasOk());
    EXPECT_EQ (manager.saveAsUser ("Blocked"), "");
    EXPECT_EQ (manager.fileProblem, "Your presets could not be saved (is a directory).");
    // "Kept" is gone from the list because its file is no longer in place: the list follows the
    // disk after a failed change too.
    EXPECT_EQ (userNames (manager), std::vector<juce::String>());
    // The one match is good.json. The search takes files and passes over the folder that bears the
    // preset file's name, so a temporary file would raise the count to two.
    EXPECT_EQ (userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.json").size(), 1)
        << "no temporary file is left behind";

    // Once the way is clear again, the good file and its preset are back.
    ASSERT_TRUE (userFile.deleteRecursively());
    ASSERT_TRUE (movedGood.moveFileTo (userFile));
    manager.reload();
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Kept" }));
    EXPECT_EQ (userFile.loadFileAsString(), good);
}

// An id or name that is no text would otherwise read as a pointer's text ("Object 0x...") that
// changes at every reading and is written back at the next save.
TEST_F (PresetManagerTest, AnIdThatIsNoTextIsMadeAndANameThatIsNoTextIsSkipped)
{
    // Seven items. The three with an object, an array or a truth value as id are usable but need a
    // new id. Numbers are taken as text, both for the id 12345678 and for the name 7. The two
    // whose name is an object or an array are skipped.
    writeUserFile (R"({"presets": [
        {"id": {"a": 1}, "name": "Object Id"},
        {"id": [1, 2], "name": "Array Id"},
        {"id": true, "name": "Truth Id"},
        {"id": 12345678, "name": "Number Id"},
        {"id": "n1", "name": {"a": 1}},
        {"id": "n2", "name": ["x"]},
        {"id": "n3", "name": 7}
    ]})");
    manager.reload();
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Object Id", "Array Id", "Truth Id", "Number Id", "7" }));
    // A copy, so the ids of the first reading are still there to compare after the reload.
    const auto first = manager.allPresets;
    for (size_t i = (size_t) manager.numSystem; i < (size_t) manager.numSystem + 3; ++i)
        EXPECT_TRUE (isEightHexDigits (first[i].id)) << first[i].id;
    // The numeric id is kept as its digits and not replaced by a made one.
    EXPECT_EQ (first[(size_t) manager.numSystem + 3].id, "12345678");

    manager.reload();
    for (size_t i = (size_t) manager.numSystem; i < first.size(); ++i)
        EXPECT_EQ (manager.allPresets[i].id, first[i].id) << "an id given once stays until it is written";

    ASSERT_TRUE (manager.saveAsUser ("New").isNotEmpty());
    EXPECT_FALSE (userFile.loadFileAsString().contains ("Object 0x"));
    const auto written = readUserFileItems();
    // The seven items of the file, with the two skipped ones among them, and the new preset.
    ASSERT_EQ (written.size(), 8);
    for (int i = 0; i < written.size(); ++i)
    {
        const auto& item = written[i];
        const bool keptAsItStood = i == 4 || i == 5; // the two whose name is no text
        // The usable items now have text for both members, so the name 7 is written as "7". Items
        // 4 and 5 keep the object and the array as their names.
        EXPECT_EQ (item["id"].isString() && item["name"].isString(), ! keptAsItStood) << juce::JSON::toString (item);
    }
    // Both sides are printed on one line by the same writer, so spacing cannot cause a difference.
    EXPECT_EQ (juce::JSON::toString (written[4], true), juce::JSON::toString (statetest::parse (R"({"id": "n1", "name": {"a": 1}})"), true));
}

// Items the reader cannot use (a hand edit, a newer version) and whatever the file holds beside its
// list are written back by every change as they stand, where they stood.
TEST_F (PresetManagerTest, ItemsTheReaderCannotUseAndTheFilesOtherMembersSurviveEveryChange)
{
    const juce::String original = R"({"version": 3, "presets": [
        {"id": "a1", "name": "First", "mode": "Fuzz"},
        {"id": "b2", "name": {"en": "x"}, "mode": "Fuzz"},
        5,
        {"id": "c3", "name": ""},
        {"id": "d4", "name": "Second"}
    ], "folders": {"Drums": ["a1"]}})";
    // Parses and prints in one go, which brings expected and written items to the same spacing.
    const auto oneLine = [] (const juce::String& json) { return juce::JSON::toString (statetest::parse (json), true); };
    const auto unnamed = oneLine (R"({"id": "b2", "name": {"en": "x"}, "mode": "Fuzz"})");
    const juce::String number ("5");
    const auto emptyName = oneLine (R"({"id": "c3", "name": ""})");

    // "changes" tells whether the call should succeed. "list" is the expected order of items after
    // it, with names for the usable ones and one-line JSON for the others.
    struct Case { const char* what; std::function<bool()> change; bool changes; std::vector<juce::String> list; };
    // The calls are stored here and run in the loop, after the original text is back on disk. The
    // last two use ids that do stand in the file, but on items the reader skips, so they find no
    // preset.
    const Case cases[] = {
        { "save", [this] { return manager.saveAsUser ("New").isNotEmpty(); }, true,
          { "First", unnamed, number, emptyName, "Second", "New" } },
        { "overwrite", [this] { return manager.overwriteUser ("a1", "Renamed"); }, true,
          { "Renamed", unnamed, number, emptyName, "Second" } },
        { "delete", [this] { return manager.deleteUser ("d4"); }, true, { "First", unnamed, number, emptyName } },
        { "delete by an unusable item's id", [this] { return manager.deleteUser ("b2"); }, false, {} },
        { "overwrite by an unusable item's id", [this] { return manager.overwriteUser ("c3", "Named"); }, false, {} },
    };
    for (const auto& c : cases)
    {
        writeUserFile (original);
        // Read back instead of reusing the literal, because writing text may convert its line
        // ends.
        const auto before = userFile.loadFileAsString();
        manager.reload();
        EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "First", "Second" })) << c.what;

        EXPECT_EQ (c.change(), c.changes) << c.what;
        if (! c.changes)
        {
            EXPECT_EQ (userFile.loadFileAsString(), before) << c.what;
            continue;
        }
        std::vector<juce::String> list;
        const auto items = readUserFileItems();
        // Usable and unusable items go into one list, so a single comparison shows that none was
        // lost, altered or moved.
        for (const auto& item : *items.getArray())
            list.push_back (item["name"].isString() && item["name"].toString().isNotEmpty() ? item["name"].toString()
                                                                                             : juce::JSON::toString (item, true));
        EXPECT_EQ (list, c.list) << c.what;

        const auto written = statetest::parse (userFile.loadFileAsString());
        const auto& members = written.getDynamicObject()->getProperties();
        // Stops here if a member is missing, since the names below are fetched by index.
        ASSERT_EQ (members.size(), 3) << c.what;
        EXPECT_EQ (members.getName (0).toString() + " " + members.getName (1).toString() + " " + members.getName (2).toString(),
                   "version presets folders") << c.what;
        EXPECT_EQ ((int) written["version"], 3) << c.what;
        EXPECT_EQ (juce::JSON::toString (written["folders"], true), oneLine (R"({"Drums": ["a1"]})")) << c.what;
    }
}

// A file that holds only presets the reader uses keeps the framework's layout, byte for byte.
TEST_F (PresetManagerTest, AFileOfUsablePresetsKeepsItsBytes)
{
    ASSERT_TRUE (manager.saveAsUser ("Kept").isNotEmpty());
    const auto before = userFile.loadFileAsString();
    // Parsing the file and printing it again must give the same text, so the manager's own writing
    // does not depart from the framework's format.
    EXPECT_EQ (before, juce::JSON::toString (statetest::parse (before), false, 15)) << "the framework writes CR LF";

    // Adding a preset and deleting it again writes the file twice and must end with the bytes it
    // had before.
    const auto passing = manager.saveAsUser ("Passing");
    ASSERT_TRUE (manager.deleteUser (passing));
    EXPECT_EQ (userFile.loadFileAsString(), before);
}

namespace
{
    // Holds the user file's lock as another process would.
    struct HeldLock
    {
        // flock() locks belong to an open file description, so this separate open() conflicts with
        // another one even within the same process. O_CREAT covers a lock file that does not exist
        // yet, and O_CLOEXEC keeps a child process from inheriting the descriptor and holding the
        // lock longer.
        explicit HeldLock (const juce::File& lockFile)
            : fd (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
        {
            ::flock (fd, LOCK_EX);
        }
        // Closing the descriptor releases the lock.
        ~HeldLock() { ::close (fd); }
        const int fd;
    };
}

// A change the system refuses is told with the system's own reason; the busy text only when
// another program really holds the lock. Nothing is stored, and the file stays as it was.
TEST_F (PresetManagerTest, AFailedWriteGivesTheSystemsReason)
{
    const auto folder = PresetManager::getDataDirectory();
    const auto lockFile = folder.getChildFile ("UserPresets.lock");
    const juce::String cannotSave = "Your presets could not be saved (";
    struct Case
    {
        const char* what;
        // A shared_ptr<void> remembers how to destroy what it was made from. Guards of different
        // types fit into one table, and each is still undone by its own destructor.
        std::function<std::shared_ptr<void>()> makeFault;
        juce::String problem;
    };
    // Besides the refused folder and the size limit, one case deletes the lock file first, so that
    // creating the lock is what fails. The last case needs the broken file moved aside before the
    // save can go on, and gets its own message.
    const Case cases[] = {
        { "read-only folder", [&] { return std::make_shared<filefaults::ScopedReadOnlyFolder> (folder); },
          cannotSave + "permission denied)." },
        { "read-only folder, never locked before",
          [&] { lockFile.deleteFile(); return std::make_shared<filefaults::ScopedReadOnlyFolder> (folder); },
          cannotSave + "permission denied)." },
        { "file-size limit", [] { return std::make_shared<filefaults::ScopedFileSizeLimit> (1); },
          cannotSave + "file too large)." },
        { "lock held elsewhere", [&] { return std::make_shared<HeldLock> (lockFile); },
          cannotSave + "another program kept the preset file busy)." },
        { "unreadable file in a read-only folder",
          [&] { writeUserFile ("{\"presets\": ["); return std::make_shared<filefaults::ScopedReadOnlyFolder> (folder); },
          "Your preset file cannot be read and could not be moved aside (permission denied), so nothing was saved." },
    };
    // A good save makes the folder and the preset file that the faults are then applied to.
    ASSERT_TRUE (manager.saveAsUser ("Before").isNotEmpty());
    // The order matters: the last case puts a broken file in place of the good one and leaves it
    // there.
    for (const auto& c : cases)
    {
        juce::String onDisk;
        {
            // The fault comes before the text is read, because one case rewrites the file while
            // setting up its fault. The block ends right after the save, so the fault is lifted
            // before the folder is examined.
            const auto fault = c.makeFault();
            onDisk = userFile.loadFileAsString();
            EXPECT_EQ (manager.saveAsUser ("Never Stored"), "") << c.what;
        }
        EXPECT_EQ (manager.fileProblem, c.problem) << c.what;
        EXPECT_EQ (userFile.loadFileAsString(), onDisk) << c.what;
        // The one file is the preset file itself, so neither a temporary file nor a copy moved
        // aside remains.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.json").size(), 1) << c.what << ": nothing left behind";
    }
}

// Nesting past the framework's JSON reader's limit (also hidden behind a single-quoted string, which
// the reader takes too) and bytes that are no UTF-8 make the file unreadable: it is kept aside,
// never read.
TEST_F (PresetManagerTest, FilesTheReaderCannotTakeAreUnreadable)
{
    // Held as std::string because two of the texts are not valid UTF-8: 0xff cannot occur in it,
    // and 0xd1 begins a two-byte sequence that the end of the file cuts off. The other two nest
    // 200 arrays, once in a member that is no part of a usable preset's id or name.
    const std::string unusable[] = {
        R"({"presets": [{"id": "a", "name": "Deep", "x": )" + std::string (200, '[') + std::string (200, ']') + "}]}",
        R"({"presets": ['"', )" + std::string (200, '[') + std::string (200, ']') + R"(, '"']})",
        "{\"presets\": [{\"id\": \"a\", \"name\": \"Bad \xff bytes\"}]}",
        "{\"presets\": [{\"id\": \"a\", \"name\": \"Cut \xd1",
    };
    for (const auto& text : unusable)
    {
        userFile.getParentDirectory().createDirectory();
        // Writes the bytes as they are; the helper above would take them through a juce::String.
        ASSERT_TRUE (userFile.replaceWithData (text.data(), text.size()));
        manager.reload();
        EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem) << text;
        EXPECT_TRUE (manager.fileProblem.isNotEmpty()) << text;
    }

    // Long numbers inside text, exponents of four digits and a byte-order mark are all fine.
    const std::string readable = "\xef\xbb\xbf" R"({"presets": [{"id": "12345678901234567890", "name": "Fine", "tone": {"heat": 1e-0300}}]})";
    ASSERT_TRUE (userFile.replaceWithData (readable.data(), readable.size()));
    manager.reload();
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Fine" }));
    // The reload of a good file also clears the message left by the last unusable one.
    EXPECT_TRUE (manager.fileProblem.isEmpty()) << manager.fileProblem;
}

// Numbers past 64 bits or past a double's range are numbers all the same: the file is read, and
// such a value is brought to its parameter's range, or, when it is infinite, leaves the parameter
// at the preset's default, as any other number would.
TEST_F (PresetManagerTest, NumbersOfAnyLengthAreReadAsNumbers)
{
    // Dynamics runs from -100 to 100, so 12345678901234567890 ends at 100 and its negative
    // counterpart at -100. 1e1234567890 becomes infinite and leaves the default of 0,
    // 5e-9999999999 becomes 0, and -7 is an ordinary number for comparison.
    const std::pair<const char*, float> dynamics[] {
        { "12345678901234567890", 100.0f }, { "-1234567890123456789.5", -100.0f }, { "1e1234567890", 0.0f },
        { "-123456789012345678901234567890", -100.0f }, { "5e-9999999999", 0.0f }, { "-7", -7.0f },
    };
    for (const auto& [number, expected] : dynamics)
    {
        // Fifty is not among the expected values, so a preset that left the parameter untouched
        // would show.
        set (ParamIDs::dynamics, 50.0f);
        // The number is put into the JSON as bare text, so its digits reach the reader without
        // first passing through a C++ number.
        writeUserFile (juce::String (R"({"presets": [{"id": "a", "name": "Long", "mix": {"dynamics": )") + number + "}}]}");
        manager.reload();
        EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Long" })) << number;
        EXPECT_TRUE (manager.fileProblem.isEmpty()) << number;
        EXPECT_TRUE (manager.applyById ("a")) << number;
        EXPECT_FLOAT_EQ (plain (ParamIDs::dynamics), expected) << number;
    }
}

// One pass over the text: the file's form (CR LF after every line) and every preset survive a save
// with many presets. How long that takes is the benchmark's to say.
TEST_F (PresetManagerTest, ManyUserPresetsAllSurviveASave)
{
    writeUserFile (presetfiles::userFileOf (processor, 400));
    manager.reload();

    ASSERT_TRUE (manager.saveAsUser ("One More").isNotEmpty());
    ASSERT_EQ (readUserFileItems().size(), 401);
    EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem + 401);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (userFile.loadFileAsData (bytes));
    const auto* text = static_cast<const char*> (bytes.getData());
    // Looks at raw bytes and checks both directions: a CR needs an LF after it, and an LF needs a
    // CR before it. The bounds tests keep the first and last byte from reading outside the block.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const bool crEndsLine = text[i] == '\r' && i + 1 < bytes.getSize() && text[i + 1] == '\n';
        const bool lfEndsCr = text[i] == '\n' && i > 0 && text[i - 1] == '\r';
        // An ASSERT, so the first bad byte ends the test instead of a failure being printed for
        // each line of a long file.
        ASSERT_TRUE ((text[i] != '\r' || crEndsLine) && (text[i] != '\n' || lfEndsCr)) << "every line ends in CR LF; byte " << i;
    }
}

namespace
{
    // Shared by the child's loop and the test that checks it, so the names expected are the names
    // saved.
    constexpr int kSavesPerProcess = 30;
}

// Run by the test below in child processes: saves presets named after its tag into the shared user file.
int childroles::savePresetsTagged (const juce::StringArray& arguments)
{
    const auto tag = arguments[0];
    KorvaneAudioProcessor processor;
    for (int i = 0; i < kSavesPerProcess; ++i)
    {
        // An empty id means the save failed, for instance because the lock was not obtained in
        // time.
        if (processor.presetManager.saveAsUser (tag + " " + juce::String (i)).isEmpty())
        {
            // The parent collects this output and prints it beside the exit code it did not
            // expect.
            std::fprintf (stderr, "%s\n", processor.presetManager.fileProblem.toRawUTF8());
            return 1;
        }
    }
    return 0;
}

// The read-modify-write of the shared file is locked across processes: the standalone and a
// plug-in saving at the same moment both keep what they saved.
TEST_F (PresetManagerTest, TwoProcessesSavingAtOnceBothKeepTheirs)
{
    // Held by pointer because a ChildProcess can be neither copied nor moved when the vector
    // grows.
    std::vector<std::unique_ptr<juce::ChildProcess>> writers;
    for (const auto* tag : { "First", "Second" })
    {
        auto& writer = writers.emplace_back (std::make_unique<juce::ChildProcess>());
        // Both are started before either is waited for, so that their saves can overlap.
        ASSERT_TRUE (writer->start (childroles::commandFor ("preset-writer", { tag })));
    }
    for (auto& writer : writers)
    {
        // Reads until the child closes its output, and so waits for its saves before the exit code
        // is asked for.
        const auto output = writer->readAllProcessOutput();
        EXPECT_EQ (writer->getExitCode(), 0u) << output;
    }

    // This manager was built before the children wrote, so its list has to be read again.
    manager.reload();
    std::set<juce::String> names;
    for (const auto& name : userNames (manager))
        names.insert (name);
    // Two tags with 30 saves each make 60 names, from "First 0" to "Second 29". If one process
    // wrote back a list it had read before the other's save, some would be missing.
    for (const auto* tag : { "First", "Second" })
        for (int i = 0; i < kSavesPerProcess; ++i)
            EXPECT_EQ (names.count (tag + juce::String (" ") + juce::String (i)), 1u) << tag << " " << i;
}

// A configuration folder whose bytes are not UTF-8 is used under its readable name (U+FFFD for each
// malformed sequence): the processor is made as a host makes it, and a preset saved there reads back.
TEST (PresetManagerFolder, AConfigurationFolderThatIsNotUtf8IsUsedUnderItsReadableName)
{
    // A plain TEST without the fixture, because the fixture would already have built a processor
    // before the folder could be changed.
    statetest::ScopedConfigHome home;
    const std::string tail (40, 'y');
    // 0xc0 0x80 is an overlong form that UTF-8 does not allow, so the path cannot be taken as text
    // unchanged.
    const auto raw = home.folder.getFullPathName().toStdString() + "/x\xc0\x80" + tail;
    const testenvironment::ScopedEnvironment environment ({ { "XDG_CONFIG_HOME", raw.c_str() } });
    // Two replacement characters are expected, one for each of the two bytes.
    const auto readable = home.folder.getChildFile (rawnames::utf8 ("x" + rawnames::replacement + rawnames::replacement + tail));

    KorvaneAudioProcessor processor;
    EXPECT_TRUE (PresetManager::getUserPresetsFile().isAChildOf (readable)) << PresetManager::getUserPresetsFile().getFullPathName();
    EXPECT_TRUE (processor.presetManager.saveAsUser ("Mine").isNotEmpty()) << processor.presetManager.fileProblem;

    // A second processor has to find the preset through the file, which shows that reading and
    // writing settle on the same folder.
    KorvaneAudioProcessor again;
    ASSERT_FALSE (again.presetManager.allPresets.empty());
    // User presets come last, so the saved one is at the back of the list.
    EXPECT_EQ (again.presetManager.allPresets.back().name, "Mine");
}
