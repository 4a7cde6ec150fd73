// What opening and drawing the window costs: constructing the editor with its first paint (the first
// time for a processor, and again once its art is decoded), and one full repaint of the window at its
// opening size and at twice that, in each of the four schemes. Prints milliseconds (median of the
// runs) beside the targets. An argument names the one scheme to time (for a profiler).

#include "editor/PluginEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace
{
    constexpr int runs = 15;

    // The work returns its own time, or nothing to be timed whole.
    template <typename Work>
    double medianMilliseconds (Work&& work)
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            if constexpr (std::is_void_v<decltype (work())>)
            {
                work();
                times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
            }
            else
            {
                times.push_back (work());
            }
        }
        std::sort (times.begin(), times.end());
        return times[times.size() / 2];
    }

    void paintWhole (juce::Component& window)
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }

    // Times only the window: constructing the editor and painting it once.
    double openOnce (int theme)
    {
        KorvaneAudioProcessor processor;
        processor.themeIndex = theme;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        {
            KorvanePluginEditor editor (processor);
            paintWhole (editor);
        }
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main (int argc, char** argv)
{
    // The processor reads the user's preset file: give it an empty private folder instead.
    const auto config = juce::File::createTempFile ("brimvale-view-benchmark");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;

    std::printf ("%-8s %16s %12s %22s %22s\n", "scheme", "first open (ms)", "reopen (ms)", "repaint 720x572 (ms)", "repaint 1440x1144 (ms)");
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        if (argc > 1 && juce::String (argv[1]) != KV::schemeForThemeIndex (theme).name)
            continue;
        // A processor of its own for every run: its window opens for the first time and decodes its art.
        const double firstOpen = medianMilliseconds ([&] { return openOnce (theme); });

        KorvaneAudioProcessor processor;
        processor.themeIndex = theme;
        const double reopen = medianMilliseconds ([&]
        {
            KorvanePluginEditor editor (processor);
            paintWhole (editor);
        });

        KorvanePluginEditor editor (processor);
        paintWhole (editor);
        const double small = medianMilliseconds ([&] { paintWhole (editor); });
        editor.setSize (1440, 1144);
        paintWhole (editor);
        const double large = medianMilliseconds ([&] { paintWhole (editor); });
        std::printf ("%-8s %16.2f %12.2f %22.2f %22.2f\n", KV::schemeForThemeIndex (theme).name, firstOpen, reopen, small, large);
    }
    std::printf ("targets: first open under 150 ms, reopen under 50 ms; a full repaint at 1440x1144 within a 60 Hz frame (16.7 ms)\n");
    config.deleteRecursively();
    return 0;
}
