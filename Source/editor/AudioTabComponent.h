#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

#include "editor/WaveformDisplayComponent.h"
#include "processor/SampleFiles.h"
#include "processor/StandalonePlayer.h"

// The standalone's sample player page: Play, Load, < and > with the current file's name, above the
// sample's outline and playhead. It finds audio files in the samples folder or through a file
// chooser and asks its owner to load each one; the owner has the player read it in the background
// and answers when it is in or refused, and meanwhile the page says "Loading" and the sample
// before it stays. It never talks to the processor. In the plug-in the page only says that the
// sound is the host track's live input. Message thread only.
class AudioTabComponent : public juce::Component
{
public:
    // Loads a file into the page's source; `done` is told on the message thread how it went.
    using LoadRequest = std::function<void (const juce::File& file, StandalonePlayer::LoadCallback done)>;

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
    // Lists another folder from now on (read when next needed); the loaded sample stays.
    void setSamplesFolder (juce::File folder);

    // The player's position as a fraction of the sample's length (0 hides the playhead).
    void setPlaybackPosition (double fraction);

    // Whether the player plays this page's source: the Play button shows it, and a click asks the
    // owner to stop it, or else to play it.
    void showPlaying (bool playingNow);

    // "Load": asks for a file with the system's chooser.
    void loadFile();
    // What the chooser does with the file picked (none: nothing).
    void loadChosenFile (const juce::File& file);
    // Where the chooser opens: the folder of the last file the page asked for, at first the samples folder.
    juce::File chooserFolder() const;

    // Index of the loaded file in the samples folder's list; -1 when it is not from the list.
    int currentFileIndex() const noexcept { return currentIndex; }
    bool isPlaying() const noexcept { return playing; }
    // A load asked for and not answered yet.
    bool isLoading() const noexcept { return loadingFile != juce::File(); }
    // Whether a sample has been loaded; Play needs one.
    bool holdsSample() const noexcept { return loadedFile != juce::File(); }

    //==============================================================================
    LoadRequest onLoadRequested;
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
    // Asks the owner for the file; only the answer to the latest request counts.
    void requestLoad (const juce::File& file);
    void finishLoad (const juce::File& file, const StandalonePlayer::LoadOutcome& outcome);
    void showFileName();
    void togglePlay();
    void step (bool forward);

    bool playing = false;
    std::unique_ptr<juce::FileChooser> chooser;
    SamplesFolder sampleFiles;
    int currentIndex = -1;
    juce::File loadedFile, loadingFile, lastFolder;
    int latestRequest = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTabComponent)
};
