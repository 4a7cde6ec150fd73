// How long the preset bar's save takes on the message thread with a large user preset file: the
// file holds 999 user presets, and saving one more reads it, adds the preset and writes all 1000
// back. Also times reading the file (the preset list reloads it each time it opens).
//
//   brimvale_preset_benchmark          the median and slowest of a few saves and reloads; exits with
//                                      1 when the save loses presets, 2 when it misses its target
//
// Works in a private configuration folder; the user's own presets are never touched.

#include "PresetFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr int kPresetsOnFile = 999;
    constexpr int kRounds = 7;
    constexpr double kTargetSeconds = 0.25;

    using Clock = std::chrono::steady_clock;

    void writeUserFile (KorvaneAudioProcessor& processor, int count)
    {
        const auto file = PresetManager::getUserPresetsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithText (presetfiles::userFileOf (processor, count));
    }

    // Seconds of each round of work, sorted; prepare runs untimed before each round.
    template <typename Prepare, typename Work>
    std::vector<double> timeRounds (Prepare&& prepare, Work&& work)
    {
        std::vector<double> seconds;
        for (int round = 0; round < kRounds; ++round)
        {
            prepare();
            const auto start = Clock::now();
            work();
            seconds.push_back (std::chrono::duration<double> (Clock::now() - start).count());
        }
        std::sort (seconds.begin(), seconds.end());
        return seconds;
    }

    double median (const std::vector<double>& seconds) { return seconds[seconds.size() / 2]; }

    void report (const char* what, const std::vector<double>& seconds)
    {
        std::printf ("%-30s median %8.1f ms   slowest %8.1f ms   target %6.0f ms\n", what, median (seconds) * 1000.0,
                     seconds.back() * 1000.0, kTargetSeconds * 1000.0);
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::TemporaryFile folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimvale-preset-benchmark"));
    folder.getFile().createDirectory();
    setenv ("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);

    int exitCode = 0;
    {
        KorvaneAudioProcessor processor;
        processor.presetManager.applyByIndex (0); // a preset with modulators, so every item is full size
        auto& manager = processor.presetManager;

        const auto saves = timeRounds ([&] { writeUserFile (processor, kPresetsOnFile); manager.reload(); },
                                       [&] { manager.saveAsUser ("One More"); });
        const auto saved = manager.allPresets.size() == (size_t) manager.numSystem + kPresetsOnFile + 1;
        const auto reloads = timeRounds ([] {}, [&] { manager.reload(); });

        report ("save with 1000 user presets", saves);
        report ("reload of 1000 user presets", reloads);
        if (! saved)
            std::printf ("the save lost presets: %s\n", manager.fileProblem.toRawUTF8());
        exitCode = ! saved ? 1 : median (saves) > kTargetSeconds ? 2 : 0;
    }
    folder.getFile().deleteRecursively();
    return exitCode;
}
