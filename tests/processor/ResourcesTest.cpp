/*
 * Compares the embedded resources with the files in the resources directory. A table pairs each
 * data file's resource name and file name with its generated pointer and size, and the tests walk
 * it to check the order of the name lists, the bytes and the lookups by name. The last test leaves
 * the table aside and searches the original file names, going from there to the data by index.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "BinaryData.h"

#include <cstring>

namespace
{
    struct Entry { const char* name; const char* fileName; const char* data; int size; };

    // The data files, in index order, with their constants.
    const Entry dataFiles[] = {
        { "SystemPresets_json", "SystemPresets.json", BinaryData::SystemPresets_json, BinaryData::SystemPresets_jsonSize },
        { "demo_script_1_json", "demo_script_1.json", BinaryData::demo_script_1_json, BinaryData::demo_script_1_jsonSize },
        { "demo_script_2_json", "demo_script_2.json", BinaryData::demo_script_2_json, BinaryData::demo_script_2_jsonSize },
        { "help_json", "help.json", BinaryData::help_json, BinaryData::help_jsonSize },
    };

    juce::File resourceFile (const char* fileName)
    {
        return juce::File (BRIMVALE_RESOURCES_DIR).getChildFile (fileName);
    }
}

TEST (Resources, DataFilesComeFirstInListOrder)
{
    // Stops the test here if the list is shorter, since the loop would index past its end. A
    // longer list is fine: other resources may follow these four.
    ASSERT_GE (BinaryData::namedResourceListSize, (int) std::size (dataFiles));
    for (size_t i = 0; i < std::size (dataFiles); ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], dataFiles[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], dataFiles[i].fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (dataFiles[i].name), dataFiles[i].fileName);
    }
}

TEST (Resources, EmbeddedBytesAreTheFilesUnchangedWithATerminatingZero)
{
    for (const auto& entry : dataFiles)
    {
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (resourceFile (entry.fileName).loadFileAsData (onDisk)) << entry.fileName;
        // No real size is negative, so a lookup that leaves this untouched fails the size check.
        int size = -1;
        const char* data = BinaryData::getNamedResource (entry.name, size);
        ASSERT_EQ (data, entry.data) << entry.name;
        ASSERT_EQ (size, entry.size) << entry.name;
        // The comparison below reads as many bytes as the disk file has, so unequal sizes must end
        // the test first.
        ASSERT_EQ ((size_t) size, onDisk.getSize()) << entry.name;
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0) << entry.name;
        // The zero lies one past the counted size, so text can be read as a C string although the
        // size leaves it out.
        EXPECT_EQ (data[size], 0) << entry.name;
    }
}

TEST (Resources, UnknownAndNullNamesFindNothing)
{
    // Near misses: a file name in place of a resource name, another case, one letter too many and
    // one too few.
    for (const char* name : { (const char*) nullptr, "", "help.json", "HELP_JSON", "help_jsonx", "help_jso" })
    {
        // Not zero beforehand, so the zero expected below must have been written by the failed
        // lookup.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "null");
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr) << (name != nullptr ? name : "null");
    }
}

TEST (Resources, CallersFindHelpAndToursByFileName)
{
    int tours = 0;
    bool helpFound = false;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        int size = 0;
        const bool readable = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size) != nullptr && size > 0;
        tours += fileName.startsWith ("demo_script_") && readable ? 1 : 0;
        helpFound = helpFound || (fileName == "help.json" && readable);
    }
    EXPECT_EQ (tours, 2);
    EXPECT_TRUE (helpFound);
}
