/*
 * Runs the sample page, where each load passes through requestLoad, whether it starts from a name,
 * the < and > buttons or the file chooser. The request is numbered and handed to the owner, and
 * its answer returns to finishLoad, which updates the waveform, list position and labels. Play and
 * stop are only asked for through callbacks; the button changes when showPlaying is called. The
 * folder is scanned when first needed, and currentIndex is a position in that list, so replacing
 * or rescanning the list resets it.
 */
#include "editor/AudioTabComponent.h"

#include "widgets/SharedInterface.h"

namespace
{
    constexpr int pageInset = 16;
    constexpr int rowHeight = 36;
    constexpr int gapBelowRow = 10;
    constexpr int refusalGap = 6;
    constexpr int refusalHeight = 20;
}

// The folder list filters by the formats registered at this moment, so register them before making
// the page. The manager is kept by reference and must outlive it.
AudioTabComponent::AudioTabComponent (juce::AudioFormatManager& formats, juce::File samplesFolder)
    : formatManager (formats),
      sampleFiles (std::move (samplesFolder), formats.getWildcardForAllFormats())
{
    playButton.onClick = [this] { togglePlay(); };
    loadButton.onClick = [this] { loadFile(); };
    prevButton.onClick = [this] { step (false); };
    nextButton.onClick = [this] { step (true); };

    fileNameLabel.setJustificationType (juce::Justification::centredLeft);
    refusalLabel.setJustificationType (juce::Justification::centredLeft);
    refusalLabel.setColour (juce::Label::textColourId, juce::Colour (refusalColour));

    for (auto* child : std::initializer_list<juce::Component*> { &playButton, &loadButton, &prevButton, &nextButton,
                                                                 &fileNameLabel, &refusalLabel, &waveform })
        addAndMakeVisible (*child);
}

AudioTabComponent::~AudioTabComponent() = default;

void AudioTabComponent::setStandaloneMode (bool standalone)
{
    for (auto* control : { &playButton, &loadButton, &prevButton, &nextButton })
        control->setVisible (standalone);
    // Replaces whatever name is shown, so choose the mode before the first load.
    fileNameLabel.setText (standalone ? juce::String() : juce::String (liveInputText), juce::dontSendNotification);
}

//==============================================================================
bool AudioTabComponent::loadSampleByName (const juce::String& name)
{
    // Empty means either not read yet or nothing found, so a folder without audio files is read
    // again on each call.
    if (sampleFiles.isEmpty())
        scanSamplesFolder();
    const int index = sampleFiles.indexOfName (name);
    if (index < 0)
        return false;
    loadSampleAtIndex (index);
    return true;
}

bool AudioTabComponent::hasSample (const juce::String& name)
{
    if (sampleFiles.isEmpty())
        scanSamplesFolder();
    return sampleFiles.indexOfName (name) >= 0;
}

void AudioTabComponent::setSamplesFolder (juce::File folder)
{
    sampleFiles = SamplesFolder (std::move (folder), formatManager.getWildcardForAllFormats());
    // The old position could point at a different file in the new list.
    currentIndex = -1;
}

void AudioTabComponent::setPlaybackPosition (double fraction)
{
    waveform.setPlaybackPosition (fraction);
}

void AudioTabComponent::scanSamplesFolder()
{
    sampleFiles.scan();
    currentIndex = -1;
}

void AudioTabComponent::loadSampleAtIndex (int index)
{
    // Ignores an index outside the list, including -1.
    if (juce::isPositiveAndBelow (index, sampleFiles.files().size()))
        requestLoad (sampleFiles.files().getReference (index));
}

void AudioTabComponent::loadFile()
{
    // Kept as a member because launchAsync returns at once and the chooser must outlive the open
    // dialog.
    chooser = std::make_unique<juce::FileChooser> ("Select an audio file...", chooserFolder(),
                                                   formatManager.getWildcardForAllFormats(), true, false, nullptr);
    // The page may be deleted while the dialog is open; the pointer then reads null and the choice
    // is dropped.
    const SafePointer<AudioTabComponent> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& finished)
                          {
                              if (auto* page = self.getComponent())
                                  page->loadChosenFile (finished.getResult());
                          });
}

void AudioTabComponent::loadChosenFile (const juce::File& file)
{
    // A cancelled chooser gives an empty File.
    if (file != juce::File())
        requestLoad (file);
}

juce::File AudioTabComponent::chooserFolder() const
{
    return lastFolder.isDirectory() ? lastFolder : sampleFiles.location();
}

void AudioTabComponent::requestLoad (const juce::File& file)
{
    // With nobody to answer, the page would otherwise stay on "Loading".
    if (! onLoadRequested)
        return;
    lastFolder = file.getParentDirectory();
    loadingFile = file;
    showFileName();
    // Answers may arrive out of order. Ask for one file (request 1), then another (request 2): the
    // first answer finds latestRequest at 2 and is ignored, so the page keeps waiting for the
    // second.
    const int request = ++latestRequest;
    const SafePointer<AudioTabComponent> self (this);
    // The loading state is set before this call, so an owner that answers at once, from inside it,
    // is handled like one that answers later.
    onLoadRequested (file, [self, request, file] (const StandalonePlayer::LoadOutcome& outcome)
    {
        if (auto* page = self.getComponent(); page != nullptr && request == page->latestRequest)
            page->finishLoad (file, outcome);
    });
}

void AudioTabComponent::finishLoad (const juce::File& file, const StandalonePlayer::LoadOutcome& outcome)
{
    // Cleared for each kind of outcome, so showFileName below goes back to the loaded file's name.
    // After a refusal that is the earlier sample, whose waveform and list position also stay.
    loadingFile = juce::File();
    if (outcome.kind == StandalonePlayer::LoadOutcome::Kind::loaded)
    {
        loadedFile = file;
        // Continues the list from the file when the list has been read and holds it.
        currentIndex = sampleFiles.indexOfFile (file);
        waveform.setOverview (outcome.overview);
        refusalLabel.setText ({}, juce::dontSendNotification);
    }
    else if (outcome.kind == StandalonePlayer::LoadOutcome::Kind::refused)
    {
        refusalLabel.setText (outcome.why, juce::dontSendNotification);
        if (onLoadRefused)
            onLoadRefused (outcome.why);
    }
    showFileName();
}

// The loaded file's name; while another loads, that one's, saying so.
void AudioTabComponent::showFileName()
{
    fileNameLabel.setText (isLoading() ? "Loading \"" + loadingFile.getFileNameWithoutExtension() + "\"..."
                                       : loadedFile.getFileNameWithoutExtension(),
                           juce::dontSendNotification);
}

//==============================================================================
void AudioTabComponent::showPlaying (bool playingNow)
{
    playing = playingNow;
    playButton.setButtonText (playing ? "Stop" : "Play");
}

void AudioTabComponent::togglePlay()
{
    // `playing` is not changed here: the owner reports back through showPlaying, so the button
    // follows the player rather than the click.
    if (playing)
    {
        if (onStop)
            onStop();
        return;
    }
    if (holdsSample() && onPlay)
        onPlay();
}

void AudioTabComponent::step (bool forward)
{
    if (sampleFiles.isEmpty())
        scanSamplesFolder();
    // Still empty after the scan, so there is nothing to step to.
    if (sampleFiles.isEmpty())
        return;
    // Steps from the last file loaded, not from one still loading, because currentIndex moves only
    // when a load succeeds.
    loadSampleAtIndex (forward ? sampleFiles.nextIndex (currentIndex) : sampleFiles.previousIndex (currentIndex));
}

//==============================================================================
void AudioTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AudioTabComponent::resized()
{
    auto area = getLocalBounds().reduced (pageInset); // never below zero size

    auto row = area.removeFromTop (std::min (area.getHeight(), rowHeight));
    // Null entries are gaps. The widths add up to 248 and the file name takes the rest: a page 600
    // wide leaves a row of 568, so the label gets 320.
    const std::pair<juce::Component*, int> controls[] = { { &playButton, 80 }, { nullptr, 8 }, { &loadButton, 80 }, { nullptr, 8 },
                                                          { &prevButton, 30 }, { nullptr, 4 }, { &nextButton, 30 }, { nullptr, 8 } };
    for (const auto& [control, width] : controls)
    {
        // On a narrow page the later slots shrink first: a row of 100 gives Play 80, the gap 8,
        // Load 12 and the others 0.
        const auto slot = row.removeFromLeft (std::min (width, row.getWidth()));
        if (control != nullptr)
            control->setBounds (slot);
    }
    fileNameLabel.setBounds (row);

    area.removeFromTop (std::min (area.getHeight(), gapBelowRow));
    // The refusal strip is cut from the bottom before the waveform takes what remains. A page 300
    // high has 268 inside the insets; less 36, 10, 20 and 6, the waveform gets 196.
    refusalLabel.setBounds (area.removeFromBottom (std::min (area.getHeight(), refusalHeight)));
    area.removeFromBottom (std::min (area.getHeight(), refusalGap));
    waveform.setBounds (area);
}
