#include "StateFixture.h"
#include "FuzzEntries.h"
#include "AllocationCounter.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <time.h>

// Every seed of the fuzz targets' corpus and every input a fuzzer or a report found troublesome,
// through the same entry points as the fuzz targets: each returns within the time and the heap its
// target is given, and leaves a sound processor.

namespace
{
    struct Target
    {
        const char* folder; // under corpus/ and reproducers/
        fuzzing::Entry entry;
        // What one input may take in a Release build: the processor time of the entry (all the
        // process's threads, as an entry may hand its work to a loading thread), and the most heap
        // held at once beyond what was held before it. Processor time is what a busy machine does
        // not stretch as it stretches the wall time, tenfold under a parallel test run; it still
        // varies, up to four times on a machine of many busy neighbours. Each bound lies three
        // times or more above the most any seed or reproducer takes on a busy machine, and as far
        // below what the faults it catches take where their ratio allows (a reader that loops or
        // grows faster than its input: the mended ones, unmended, take from 0.4 s to minutes). Any
        // host state, restored by a host on its message thread, must keep within a second and
        // 64 MB: its row allows no more for each of the entry's two restores (its 1 MB reproducers
        // take up to 0.4 s and 25 MB for both, 1.3 s at worst on a crowded machine). A preset file
        // has no size limit: its 1 MB reproducer of one object of 111,000 names holds 24 MB as
        // values, so the heap its row allows is a host state's; it takes up to 0.9 s, and 10 s
        // when its reader adds each name by looking through every name before it.
        double seconds;
        double megabytes;
        // Another target's folder whose inputs this entry reads too.
        const char* alsoFolder = nullptr;
    };

    const Target targets[] = {
        { "host_state", fuzzing::readHostState, 2.0, 64.0 },
        { "user_presets", fuzzing::readUserPresetFile, 3.0, 64.0 },
        { "tour_scripts", fuzzing::playTourScript, 0.5, 30.0 },
        { "parameter_text", fuzzing::typeParameterText, 0.1, 1.0 },
        { "layout_screen", fuzzing::readLayoutAndScreen, 0.1, 1.0 },
        { "sample_files", fuzzing::loadSampleFile, 0.25, 16.0 },
        // Its header entry reads the whole-file target's seeds and reproducers too.
        { "sample_headers", fuzzing::readSampleHeader, 0.1, 16.0, "sample_files" },
        { "names_environment", fuzzing::readNamesAndEnvironment, 0.5, 64.0 },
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

    // An input that has not returned within this much wall time waits for something that never
    // comes (or loops for ever): the test program ends there, naming it, rather than holding up
    // the suite. Far beyond what preemption does to any bound above.
    double wallCeiling (const Target& target) { return std::max (60.0, 10.0 * target.seconds * kSlowdown); }

    double processorSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec / 1.0e9;
    }

    // Ends the program when the input it watches has not returned within the ceiling.
    class Watchdog
    {
    public:
        Watchdog (const juce::String& inputName, double ceilingSeconds)
            : name (inputName), ceiling (ceilingSeconds), thread ([this] { watch(); })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                returned = true;
            }
            woken.notify_one();
            thread.join();
        }

    private:
        void watch()
        {
            const double processorAtStart = processorSeconds();
            std::unique_lock<std::mutex> lock (mutex);
            if (woken.wait_for (lock, std::chrono::duration<double> (ceiling), [this] { return returned; }))
                return;
            std::fprintf (stderr, "%s did not return within %.0f s, having taken %.1f s of processor time\n", name.toRawUTF8(),
                          ceiling, processorSeconds() - processorAtStart);
            std::abort();
        }

        const juce::String name;
        const double ceiling;
        std::mutex mutex;
        std::condition_variable woken;
        bool returned = false;
        std::thread thread;
    };

    struct Cost
    {
        double seconds, megabytes;
    };

    Cost costOf (const Target& target, KorvaneAudioProcessor& processor, const juce::File& file, const juce::MemoryBlock& bytes)
    {
        const Watchdog watchdog (file.getFileName(), wallCeiling (target));
        const allocations::PeakHeapGrowth heap;
        const double start = processorSeconds();
        target.entry (processor, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        return { processorSeconds() - start, (double) heap.bytes() / (1024.0 * 1024.0) };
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
        const auto cost = costOf (target, processor, file, bytes);
        EXPECT_LE (cost.seconds, target.seconds * kSlowdown) << file.getFileName() << " took " << cost.seconds << " s of processor time";
        EXPECT_LE (cost.megabytes, target.megabytes) << file.getFileName() << " held " << cost.megabytes << " MB at most";
        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << file.getFileName();
    }
    EXPECT_FALSE (inputs.isEmpty()) << target.folder;
}

INSTANTIATE_TEST_SUITE_P (EveryTarget, FuzzReplay, ::testing::ValuesIn (targets), folderOf);
