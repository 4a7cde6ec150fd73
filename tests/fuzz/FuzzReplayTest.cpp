#include "StateFixture.h"
#include "FuzzEntries.h"

// Every seed of the fuzz targets' corpus and every input a fuzzer or a report found troublesome,
// through the same entry points as the fuzz targets: each returns, and leaves a sound processor.

namespace
{
    void replayAll (const char* target, fuzzing::Entry entry)
    {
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
}

TEST (FuzzReplay, HostStateSeedsAndReproducers)
{
    replayAll ("host_state", fuzzing::readHostState);
}

TEST (FuzzReplay, UserPresetFileSeedsAndReproducers)
{
    replayAll ("user_presets", fuzzing::readUserPresetFile);
}

TEST (FuzzReplay, TourScriptSeedsAndReproducers)
{
    replayAll ("tour_scripts", fuzzing::playTourScript);
}

TEST (FuzzReplay, ParameterTextSeedsAndReproducers)
{
    replayAll ("parameter_text", fuzzing::typeParameterText);
}

TEST (FuzzReplay, LayoutAndScreenSeedsAndReproducers)
{
    replayAll ("layout_screen", fuzzing::readLayoutAndScreen);
}

TEST (FuzzReplay, SampleFileSeedsAndReproducers)
{
    replayAll ("sample_files", fuzzing::loadSampleFile);
}
