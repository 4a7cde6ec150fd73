#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Audio files for the standalone's sample player: reading one safely, and the samples folder
// under the project directory with its sorted list, exact-name lookup and wrap-around stepping.
// Message thread; files are read synchronously, so their length is capped.
namespace SampleFiles
{
    // The longest file the player takes; longer ones are refused, whatever their rate.
    constexpr double kMaxSeconds = 600.0;

    struct Decoded
    {
        juce::AudioBuffer<float> buffer; // every channel of the file, at its own rate
        double sampleRate = 0.0;
    };

    // Reads the whole file. On success `into` holds it; on failure `into` keeps what it held and
    // the result's message says, in the user's words, why the file was not loaded.
    juce::Result read (juce::AudioFormatManager& formats, const juce::File& file, Decoded& into);

    // The project directory fixed when the program was built, and its "samples" folder.
    juce::File projectDirectory();
    juce::File samplesFolder();
}

// The audio files directly inside one folder, sorted by full path ignoring case. Scanned on demand.
class SamplesFolder
{
public:
    SamplesFolder (juce::File folder, juce::String wildcard);

    void scan();
    const juce::Array<juce::File>& files() const noexcept { return list; }
    bool isEmpty() const noexcept { return list.isEmpty(); }

    // The first listed file whose name without extension is exactly `name` (letter case counts); -1 when none.
    int indexOfName (const juce::String& name) const;
    // The first listed file that is `file`; -1 when it is not in the list.
    int indexOfFile (const juce::File& file) const;
    // The file after / before `current`, wrapping at the ends; from -1 the first / last. -1 when empty.
    int nextIndex (int current) const noexcept;
    int previousIndex (int current) const noexcept;

private:
    juce::File folder;
    juce::String wildcard;
    juce::Array<juce::File> list;
};
