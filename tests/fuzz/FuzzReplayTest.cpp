#include "StateFixture.h"
#include "FuzzEntries.h"

// Every seed of the fuzz targets' corpus and every input a fuzzer or a report found troublesome,
// through the same entry points as the fuzz targets: each returns, and leaves a sound processor.

namespace
{
    struct Target
    {
        const char* folder; // under corpus/ and reproducers/
        fuzzing::Entry entry;
    };

    const Target targets[] = {
        { "host_state", fuzzing::readHostState },
        { "user_presets", fuzzing::readUserPresetFile },
        { "tour_scripts", fuzzing::playTourScript },
        { "parameter_text", fuzzing::typeParameterText },
        { "layout_screen", fuzzing::readLayoutAndScreen },
        { "sample_files", fuzzing::loadSampleFile },
        { "names_environment", fuzzing::readNamesAndEnvironment },
    };

    void PrintTo (const Target& target, std::ostream* out) { *out << target.folder; }

    std::string folderOf (const ::testing::TestParamInfo<Target>& target) { return target.param.folder; }

    struct FuzzReplay : ::testing::TestWithParam<Target>
    {
    };
}

TEST_P (FuzzReplay, SeedsAndReproducers)
{
    const auto [target, entry] = GetParam();
    statetest::ScopedConfigHome configHome;
    const auto made = fuzzing::makeProcessorFor (entry);
    auto& processor = *made;
    int replayed = 0;
    for (const auto* folder : { "corpus", "reproducers" })
    {
        const auto files = juce::File (BRIMVALE_FUZZ_DIR).getChildFile (folder).getChildFile (target)
                               .findChildFiles (juce::File::findFiles, false);
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
            entry (processor, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
            for (auto* parameter : processor.getParameters())
                ASSERT_TRUE (std::isfinite (parameter->getValue())) << file.getFileName();
            ++replayed;
        }
    }
    EXPECT_GT (replayed, 0) << target;
}

INSTANTIATE_TEST_SUITE_P (EveryTarget, FuzzReplay, ::testing::ValuesIn (targets), folderOf);
