#include "StateFixture.h"
#include "FuzzEntries.h"
#include "AllocationCounter.h"

#include <chrono>

// Every seed of the fuzz targets' corpus and every input a fuzzer or a report found troublesome,
// through the same entry points as the fuzz targets: each returns within the time and the heap its
// target is given, and leaves a sound processor.

namespace
{
    struct Target
    {
        const char* folder; // under corpus/ and reproducers/
        fuzzing::Entry entry;
        // What one input may take in a Release build: the wall time of the entry, and the most heap
        // held at once beyond what was held before it. Some ten times the most any seed or
        // reproducer took there, and never less than half a second and a megabyte: a test run
        // shares a busy machine (two cores under a parallel suite), and what the bounds catch, a
        // reader that hangs or grows faster than its input, takes seconds. Any host state, restored
        // by a host on its message thread, must keep within a second and 64 MB: its row allows no
        // more for each of the entry's two restores (its 1 MB reproducers take up to half a second
        // and 25 MB for both, on a quiet machine), and a row that names none is given the same. A
        // preset file has no size limit: its 1 MB reproducer of one object of 111,000 names holds
        // 24 MB as values, so the heap its row allows is a host state's.
        double seconds = 2.0;
        double megabytes = 64.0;
        // Another target's folder whose inputs this entry reads too.
        const char* alsoFolder = nullptr;
    };

    const Target targets[] = {
        { "host_state", fuzzing::readHostState, 2.0, 64.0 },
        { "user_presets", fuzzing::readUserPresetFile, 1.0, 64.0 },
        { "tour_scripts", fuzzing::playTourScript, 0.5, 30.0 },
        { "parameter_text", fuzzing::typeParameterText, 0.5, 1.0 },
        { "layout_screen", fuzzing::readLayoutAndScreen, 0.5, 1.0 },
        { "sample_files", fuzzing::loadSampleFile, 1.0, 16.0 },
        // Its header entry reads the whole-file target's seeds and reproducers too.
        { "sample_headers", fuzzing::readSampleHeader, 0.5, 16.0, "sample_files" },
        { "names_environment", fuzzing::readNamesAndEnvironment },
    };

    // Sanitizer builds, and builds without optimisation, take many times a Release build's time
    // (the thread sanitizer most); the heap they report is the program's own.
#if defined(__SANITIZE_THREAD__)
    constexpr double kSlowdown = 50.0;
#elif defined(__SANITIZE_ADDRESS__)
    constexpr double kSlowdown = 15.0;
#elif ! defined(__OPTIMIZE__)
    constexpr double kSlowdown = 15.0;
#else
    constexpr double kSlowdown = 1.0;
#endif

    struct Cost
    {
        double seconds, megabytes;
    };

    Cost costOf (const fuzzing::Entry entry, KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
    {
        const allocations::PeakHeapGrowth heap;
        const auto start = std::chrono::steady_clock::now();
        entry (processor, data, size);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return { elapsed.count(), (double) heap.bytes() / (1024.0 * 1024.0) };
    }

    // The seeds and reproducers the target replays.
    juce::Array<juce::File> inputsOf (const Target& target)
    {
        juce::Array<juce::File> inputs;
        for (const auto* folder : { target.folder, target.alsoFolder })
            for (const auto* kind : { "corpus", "reproducers" })
                if (folder != nullptr)
                    inputs.addArray (juce::File (BRIMVALE_FUZZ_DIR).getChildFile (kind).getChildFile (folder)
                                         .findChildFiles (juce::File::findFiles, false));
        return inputs;
    }

    void PrintTo (const Target& target, std::ostream* out) { *out << target.folder; }

    std::string folderOf (const ::testing::TestParamInfo<Target>& target) { return target.param.folder; }

    struct FuzzReplay : ::testing::TestWithParam<Target>
    {
    };
}

TEST_P (FuzzReplay, SeedsAndReproducers)
{
    const auto& target = GetParam();
    statetest::ScopedConfigHome configHome;
    const auto made = fuzzing::makeProcessorFor (target.entry);
    auto& processor = *made;
    // What the first input would set up once (the standalone's window and its art), as the fuzz
    // targets do, outside any input's measure.
    static const std::uint8_t nothing = 0;
    target.entry (processor, &nothing, 0);
    const auto inputs = inputsOf (target);
    for (const auto& file : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        const auto cost = costOf (target.entry, processor, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        EXPECT_LE (cost.seconds, target.seconds * kSlowdown) << file.getFileName() << " took " << cost.seconds << " s";
        EXPECT_LE (cost.megabytes, target.megabytes) << file.getFileName() << " held " << cost.megabytes << " MB at most";
        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << file.getFileName();
    }
    EXPECT_FALSE (inputs.isEmpty()) << target.folder;
}

INSTANTIATE_TEST_SUITE_P (EveryTarget, FuzzReplay, ::testing::ValuesIn (targets), folderOf);
