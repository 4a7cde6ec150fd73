#include "StateFixture.h"

#include "BinaryData.h"

using statetest::StateFixture;

namespace
{
    struct PresetManagerTest : StateFixture
    {
        PresetManager& manager = processor.presetManager;
        const juce::File userFile = PresetManager::getUserPresetsFile();

        void writeUserFile (const juce::String& text)
        {
            userFile.getParentDirectory().createDirectory();
            ASSERT_TRUE (userFile.replaceWithText (text));
        }

        juce::var readUserFileItems() const
        {
            return juce::JSON::parse (userFile.loadFileAsString())["presets"];
        }

        std::vector<juce::String> userNames (const PresetManager& m) const
        {
            std::vector<juce::String> names;
            for (size_t i = (size_t) m.numSystem; i < m.allPresets.size(); ++i)
                names.push_back (m.allPresets[i].name);
            return names;
        }

        juce::Array<juce::File> filesMovedAside() const
        {
            return userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "UserPresets.unreadable-*.json");
        }

        static int embeddedPresetCount()
        {
            const auto items = juce::JSON::parse (juce::String::fromUTF8 (BinaryData::SystemPresets_json,
                                                                          BinaryData::SystemPresets_jsonSize))["presets"];
            return items.isArray() ? items.size() : -1;
        }
    };

    bool isEightHexDigits (const juce::String& id)
    {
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
    EXPECT_FALSE (userFile.exists());
}

TEST_F (PresetManagerTest, ApplyingChecksIndexAndId)
{
    resetToDefaults();
    notices = 0;
    EXPECT_FALSE (manager.applyByIndex (-1));
    EXPECT_FALSE (manager.applyByIndex ((int) manager.allPresets.size()));
    EXPECT_FALSE (manager.applyById (""));
    EXPECT_FALSE (manager.applyById ("2F9D5C24"));
    EXPECT_EQ (notices, 0);
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 0.0f);

    EXPECT_TRUE (manager.applyById ("2f9d5c24"));
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 7.0f);
    EXPECT_TRUE (manager.applyByIndex (manager.numSystem - 1));
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 0.0f);
    EXPECT_EQ (notices, 2);
}

TEST_F (PresetManagerTest, SaveTrimsTheNameAndWritesTheFileForm)
{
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
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto items = readUserFileItems();
    ASSERT_EQ (items.size(), 1);
    const auto& members = items[0].getDynamicObject()->getProperties();
    EXPECT_EQ (members.getName (0).toString(), "id");
    EXPECT_EQ (members.getName (1).toString(), "name");
    EXPECT_EQ (items[0]["id"].toString(), id);
    EXPECT_DOUBLE_EQ ((double) items[0]["tone"]["heat"], 30.0);

    // What was saved comes back after a reload and applies.
    manager.reload();
    ASSERT_EQ ((int) manager.allPresets.size(), manager.numSystem + 1);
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
    EXPECT_FALSE (manager.overwriteUser ("abc", "  "));
    EXPECT_FALSE (manager.deleteUser (""));
    EXPECT_FALSE (userFile.exists());
    EXPECT_EQ (manager.allPresets.front().name, "Delay Jombra");
}

TEST_F (PresetManagerTest, SharedIdsAndNamesAndSkippedItems)
{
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

    const auto before = userFile.loadFileAsString();
    EXPECT_FALSE (manager.deleteUser ("zz"));
    EXPECT_EQ (userFile.loadFileAsString(), before);

    // Delete removes every preset with the id.
    EXPECT_TRUE (manager.deleteUser ("aa"));
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Two" }));
    const auto items = readUserFileItems();
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0]["id"].toString(), "bb");

    EXPECT_TRUE (manager.deleteUser ("bb"));
    EXPECT_EQ (readUserFileItems().size(), 0);
    EXPECT_TRUE (readUserFileItems().isArray());
}

TEST_F (PresetManagerTest, ReadableListForms)
{
    struct Case { const char* text; std::vector<juce::String> names; };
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
    EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem);
}

TEST_F (PresetManagerTest, AnUnreadableFileIsKeptAsideNeverOverwritten)
{
    for (const juce::String text : { "{\"presets\": [ {\"id\": \"x\", \"name\": \"Lost", "{\"other\": []}",
                                     "{\"presets\": 5}", "\"just text\"" })
    {
        for (const auto& f : filesMovedAside())
            f.deleteFile();
        writeUserFile (text);
        manager.reload();
        EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem) << text;
        EXPECT_TRUE (manager.fileProblem.isNotEmpty()) << text;

        const auto id = manager.saveAsUser ("Fresh");
        EXPECT_TRUE (isEightHexDigits (id)) << text;
        const auto aside = filesMovedAside();
        ASSERT_EQ (aside.size(), 1) << text;
        EXPECT_EQ (aside[0].loadFileAsString(), text);
        EXPECT_TRUE (manager.fileProblem.contains (aside[0].getFileName())) << manager.fileProblem;
        EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Fresh" }));
        EXPECT_EQ (readUserFileItems().size(), 1);

        // The next change meets a good file and reports nothing.
        EXPECT_TRUE (manager.deleteUser (id));
        EXPECT_TRUE (manager.fileProblem.isEmpty());
        EXPECT_EQ (filesMovedAside().size(), 1);
    }
}

TEST_F (PresetManagerTest, AnItemWithoutAnIdKeepsOneUntilAWriteStoresIt)
{
    writeUserFile (R"({"presets": [{"name": "No Id", "mode": "Fuzz"}]})");
    manager.reload();
    const auto given = manager.allPresets.back().id;
    EXPECT_TRUE (isEightHexDigits (given)) << given;
    manager.reload();
    EXPECT_EQ (manager.allPresets.back().id, given);

    // The change reads the file afresh and still finds the preset under the id this list shows.
    EXPECT_TRUE (manager.overwriteUser (given, "Named"));
    EXPECT_EQ (readUserFileItems()[0]["id"].toString(), given);

    PresetManager other (processor);
    EXPECT_EQ (other.allPresets.back().id, given);
    EXPECT_EQ (other.allPresets.back().name, "Named");
}

TEST_F (PresetManagerTest, TwoInstancesOnOneFileKeepEachOthersPresets)
{
    PresetManager first (processor);
    PresetManager second (processor);

    const auto fromFirst = first.saveAsUser ("From First");
    const auto fromSecond = second.saveAsUser ("From Second");
    ASSERT_TRUE (fromFirst.isNotEmpty() && fromSecond.isNotEmpty());
    EXPECT_EQ (userNames (second), (std::vector<juce::String> { "From First", "From Second" }));
    EXPECT_EQ (readUserFileItems().size(), 2);

    // The first instance still lists only its own preset, yet its next change keeps the other's.
    EXPECT_TRUE (first.overwriteUser (fromFirst, "First Again"));
    EXPECT_EQ (userNames (first), (std::vector<juce::String> { "First Again", "From Second" }));

    EXPECT_TRUE (first.deleteUser (fromSecond));
    EXPECT_FALSE (second.overwriteUser (fromSecond, "Gone"));
    EXPECT_EQ (userNames (second), (std::vector<juce::String> { "First Again" }));
    EXPECT_EQ (readUserFileItems().size(), 1);
}

TEST_F (PresetManagerTest, FailedWritesAreReportedAndLeaveTheListsAsOnDisk)
{
    // A file standing where the folder must be created.
    const auto company = PresetManager::getDataDirectory().getParentDirectory();
    company.getParentDirectory().createDirectory();
    ASSERT_TRUE (company.replaceWithText ("in the way"));
    EXPECT_EQ (manager.saveAsUser ("Nowhere"), "");
    EXPECT_TRUE (manager.fileProblem.isNotEmpty());
    EXPECT_EQ (manager.allPresets.size(), (size_t) manager.numSystem);
    ASSERT_TRUE (company.deleteFile());

    // A folder standing where the file must go: the write cannot be moved into place.
    const auto id = manager.saveAsUser ("Kept");
    ASSERT_TRUE (id.isNotEmpty());
    const auto good = userFile.loadFileAsString();
    const auto movedGood = userFile.getSiblingFile ("good.json");
    ASSERT_TRUE (userFile.moveFileTo (movedGood));
    ASSERT_TRUE (userFile.getChildFile ("blocker").create().wasOk());
    EXPECT_EQ (manager.saveAsUser ("Blocked"), "");
    EXPECT_TRUE (manager.fileProblem.isNotEmpty());
    EXPECT_EQ (userNames (manager), std::vector<juce::String>());
    EXPECT_EQ (userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.json").size(), 1)
        << "no temporary file is left behind";

    // Once the way is clear again, the good file and its preset are back.
    ASSERT_TRUE (userFile.deleteRecursively());
    ASSERT_TRUE (movedGood.moveFileTo (userFile));
    manager.reload();
    EXPECT_EQ (userNames (manager), (std::vector<juce::String> { "Kept" }));
    EXPECT_EQ (userFile.loadFileAsString(), good);
}
