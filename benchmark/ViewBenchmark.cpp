// What opening and drawing the window costs: constructing the editor with its first paint, and one
// full repaint of the window at its opening size and at twice that, in each of the four schemes.
// Prints milliseconds (median of the runs) beside the targets.

#include "editor/PluginEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr int runs = 15;

    template <typename Work>
    double medianMilliseconds (Work&& work)
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            work();
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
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
}

int main()
{
    // The processor reads the user's preset file: give it an empty private folder instead.
    const auto config = juce::File::createTempFile ("brimvale-view-benchmark");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;
    KorvaneAudioProcessor processor;

    std::printf ("%-8s %28s %22s %22s\n", "scheme", "construct + first paint (ms)", "repaint 720x572 (ms)", "repaint 1440x1144 (ms)");
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        processor.themeIndex = theme;
        const double open = medianMilliseconds ([&]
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
        std::printf ("%-8s %28.2f %22.2f %22.2f\n", KV::schemeForThemeIndex (theme).name, open, small, large);
    }
    std::printf ("targets: construct + first paint under 150 ms; a full repaint at 1440x1144 under 8 ms\n");
    config.deleteRecursively();
    return 0;
}
