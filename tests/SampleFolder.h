#pragma once

// Audio files for the sample player's tests: a private folder deleted with the test, and WAV
// files written into it.

#include <juce_audio_formats/juce_audio_formats.h>

namespace samplefolder
{
    // A private folder for one test, deleted with it.
    struct TemporaryFolder
    {
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("brimvale-samples-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        TemporaryFolder() { folder.createDirectory(); }
        ~TemporaryFolder() { folder.deleteRecursively(); }

        // A file that is no audio at all.
        juce::File touch (const juce::String& name) const
        {
            const auto file = folder.getChildFile (name);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("not audio");
            return file;
        }
    };

    inline juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              (unsigned int) audio.getNumChannels(), 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }
}
