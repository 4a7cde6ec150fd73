#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

// Audio files for the standalone's sample player: opening one safely, and the samples folder
// under the project directory with its sorted list, exact-name lookup and wrap-around stepping.
namespace SampleFiles
{
    // The longest sample the player takes, whatever its rate.
    constexpr double kMaxSeconds = 600.0;
    // The sample rates audio files use; others are refused.
    constexpr double kLowestRate = 8000.0;
    constexpr double kHighestRate = 768000.0;
    // The player plays stereo: further channels of a file are never decoded.
    constexpr int kMostChannels = 2;
    // The most channels a file may have: every surround bed, and ambisonics to the seventh order.
    // Wider files are refused: the readers decode whole frames, so each further channel costs
    // reading time for audio the player never plays.
    constexpr int kMostFileChannels = 64;

    // Why audio at this rate and of this length cannot be played, as the end of a sentence about
    // it ("holds no audio"); empty when it can.
    juce::String whyUnplayable (double sampleRate, juce::int64 length);

    // Opens a file for the player: a reader whose header passed every check, or null with `why`
    // filled (the end of a sentence about the file) when the file is missing, cannot be opened or
    // is not an ordinary file (a pipe would keep the reader waiting for bytes), no format reads
    // it, whyUnplayable refuses its header's rate or length, it has more than kMostFileChannels
    // channels, or its header claims more audio than the file can hold. The file is opened once,
    // without waiting, and what was opened is what is checked and read, whatever the path leads
    // to meanwhile. The reader's bytes stop coming once `keepReading` says no, so even the
    // framework's readers give up promptly. Any thread.
    std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormatManager& formats, const juce::File& file,
                                                   std::function<bool()> keepReading, juce::String& why);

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
    const juce::File& location() const noexcept { return folder; }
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
