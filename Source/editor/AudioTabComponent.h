#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

#include "editor/WaveformDisplayComponent.h"
#include "processor/SampleFiles.h"

// The standalone's sample player page: Play, Load, < and > with the current file's name, above the
// sample's waveform and playhead. It reads audio files from the samples folder or a file chooser and
// offers each one to its owner, which hands it to the player; it never talks to the processor. In the
// plug-in the page only says that the sound is the host track's live input. Message thread only;
// files are read where the user asks for them, so their length is capped (SampleFiles::kMaxSeconds).
class AudioTabComponent : public juce::Component
{
public:
    // Takes a decoded sample at its own rate; a failed result (in the user's words) refuses it, and
    // the page keeps the sample it had.
    using SampleHandler = std::function<juce::Result (const juce::AudioBuffer<float>& buffer, double sampleRate)>;

    explicit AudioTabComponent (juce::AudioFormatManager& formats, juce::File samplesFolder = SampleFiles::samplesFolder());
    ~AudioTabComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the player's controls in the standalone; in the plug-in hides them and names the input.
    void setStandaloneMode (bool standalone);

    // Loads the first listed file whose name without extension is exactly `name` (letter case
    // counts); false when none is listed. A listed file that then fails to load still answers true.
    bool loadSampleByName (const juce::String& name);
    bool hasSample (const juce::String& name);

    // The player's position as a fraction of the sample's length (0 hides the playhead).
    void setPlaybackPosition (double fraction);

    // "Load": asks for a file with the system's chooser.
    void loadFile();
    // What the chooser does with the file picked (none: nothing).
    void loadChosenFile (const juce::File& file);

    const juce::AudioBuffer<float>& sample() const noexcept { return sampleBuffer; }
    double sampleRateOfSample() const noexcept { return sampleRate; }
    // Index of the loaded file in the samples folder's list; -1 when it is not from the list.
    int currentFileIndex() const noexcept { return currentIndex; }
    bool isPlaying() const noexcept { return playing; }

    //==============================================================================
    SampleHandler onSampleLoaded;
    std::function<void()> onPlay;
    std::function<void()> onStop;
    // A file that was not loaded, and why, in the user's words.
    std::function<void (const juce::String&)> onLoadRefused;

    juce::AudioFormatManager& formatManager;
    WaveformDisplayComponent waveform;
    juce::TextButton playButton { "Play" };
    juce::TextButton loadButton { "Load" };
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::Label fileNameLabel;
    // The last refusal, shown on the page itself until the next successful load.
    juce::Label refusalLabel;

    static constexpr const char* liveInputText = "Live input from host track";
    static constexpr juce::uint32 refusalColour = 0xFFFF6060;

private:
    void scanSamplesFolder();
    void loadSampleAtIndex (int index);
    void updateFileNameLabel();
    // Reads the file and offers it to the owner; takes it only when both succeed.
    bool takeSampleFrom (const juce::File& file);
    void togglePlay();
    void step (bool forward);

    juce::AudioBuffer<float> sampleBuffer;
    double sampleRate = 44100.0;
    bool playing = false;
    std::unique_ptr<juce::FileChooser> chooser;
    SamplesFolder sampleFiles;
    int currentIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTabComponent)
};
