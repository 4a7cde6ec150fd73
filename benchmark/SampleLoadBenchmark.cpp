// Loading a long sample into the standalone player, as its page loads one: a ten-minute 192 kHz
// stereo WAV and a ten-minute 44.1 kHz stereo FLAC, written into a temporary folder first, each
// read and converted on the player's loading thread for a device at 48 kHz. Prints each file's
// size, the wall time of the load, the processor time it took (which a busy machine does not
// stretch) and the most memory it held at once beyond what the process held before (the peak of
// its resident memory, which is reset before each load). Run by hand, not a test; it exits
// non-zero when a load fails.

#include "processor/PluginProcessor.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace
{
    constexpr double kSeconds = 600.0;
    constexpr double kDeviceRate = 48000.0;
    constexpr int kChunk = 1 << 16;

    struct Case
    {
        const char* name;
        const char* extension;
        double rate;
    };

    // Two voices and a little noise, so the compressed file is not mostly silence.
    void writeFile (juce::AudioFormat& format, const juce::File& file, double rate)
    {
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return;
        juce::AudioBuffer<float> chunk (2, kChunk);
        juce::Random random (1);
        const auto frames = (juce::int64) (kSeconds * rate);
        for (juce::int64 done = 0; done < frames; done += kChunk)
        {
            const int count = (int) std::min<juce::int64> (kChunk, frames - done);
            for (int i = 0; i < count; ++i)
            {
                const double t = (double) (done + i) / rate;
                const float voices = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                              + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t));
                chunk.setSample (0, i, voices + 0.05f * (random.nextFloat() - 0.5f));
                chunk.setSample (1, i, voices - 0.05f * (random.nextFloat() - 0.5f));
            }
            writer->writeFromAudioSampleBuffer (chunk, 0, count);
        }
    }

    // A line of /proc/self/status in kilobytes, such as "VmRSS" or "VmHWM".
    long statusKilobytes (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        const std::string key = std::string (field) + ":";
        while (std::getline (status, line))
            if (line.rfind (key, 0) == 0)
                return std::stol (line.substr (key.size()));
        return -1;
    }

    // Processor time of every thread of the process so far, in seconds.
    double processorSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1.0e6;
    }

    // From now on the peak of resident memory counts from what is resident now.
    void resetPeakMemory()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    std::unique_ptr<KorvaneAudioProcessor> makeStandaloneProcessor()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->prepareToPlay (kDeviceRate, 512);
        return processor;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brimvale-sample-load", {}, false);
    folder.createDirectory();

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const std::pair<Case, juce::AudioFormat*> cases[] = { { { "10 min, 192 kHz, stereo, 16-bit WAV", ".wav", 192000.0 }, &wav },
                                                          { { "10 min, 44.1 kHz, stereo, 16-bit FLAC", ".flac", 44100.0 }, &flac } };
    std::printf ("Loading for a device at 48 kHz (files written into %s first)\n\n", folder.getFullPathName().toRawUTF8());
    std::printf ("| file | size on disk | wall time | processor time | peak memory | the player's copy |\n"
                 "| --- | --- | --- | --- | --- | --- |\n");
    int failures = 0;
    for (const auto& [c, format] : cases)
    {
        const auto file = folder.getChildFile (juce::String ("long") + c.extension);
        writeFile (*format, file, c.rate);
        auto processor = makeStandaloneProcessor();

        const long before = statusKilobytes ("VmRSS");
        resetPeakMemory();
        const double processorBefore = processorSeconds();
        const auto start = std::chrono::steady_clock::now();
        processor->loadSourceFile (1, file, {});
        while (processor->isLoadingSources())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double processorTime = processorSeconds() - processorBefore;
        const long peak = statusKilobytes ("VmHWM") - before;

        const int length = processor->getBlendedLength();
        const double copyMegabytes = length * 2.0 * sizeof (float) / 1.0e6;
        std::printf ("| %s | %.0f MB | %.1f s | %.1f s | %.0f MB | %.0f MB |\n", c.name, (double) file.getSize() / 1.0e6, seconds,
                     processorTime, (double) peak * 1024.0 / 1.0e6, copyMegabytes);
        if (length != (int) (kSeconds * kDeviceRate))
            ++failures;
        file.deleteFile();
    }
    folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
