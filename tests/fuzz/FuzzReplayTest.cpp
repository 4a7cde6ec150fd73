#include "StandaloneProcessor.h"
#include "StateFixture.h"
#include "FuzzEntries.h"

// Every seed of the fuzz targets' corpus and every input a fuzzer or a report found troublesome,
// through the same entry points as the fuzz targets: each returns, and leaves a sound processor.

namespace
{
    using Entry = void (*) (KorvaneAudioProcessor&, const std::uint8_t*, std::size_t);

    // A standalone processor for what only the standalone reads (its sample files).
    void replayAll (const char* target, Entry entry, bool standalone = false)
    {
        statetest::ScopedConfigHome configHome;
        const auto made = standalone ? standalone::makeProcessor() : std::make_unique<KorvaneAudioProcessor>();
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

TEST (FuzzReplay, SampleFileSeedsAndReproducers)
{
    replayAll ("sample_files", fuzzing::loadSampleFile, true);
}
