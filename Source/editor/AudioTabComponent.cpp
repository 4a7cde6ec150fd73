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

AudioTabComponent::AudioTabComponent (juce::AudioFormatManager& formats, juce::File samplesFolder)
    : formatManager (formats),
      waveform (formats),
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
    fileNameLabel.setText (standalone ? juce::String() : juce::String (liveInputText), juce::dontSendNotification);
}

//==============================================================================
bool AudioTabComponent::loadSampleByName (const juce::String& name)
{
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
    if (! juce::isPositiveAndBelow (index, sampleFiles.files().size()))
        return;
    if (! takeSampleFrom (sampleFiles.files().getReference (index)))
        return;
    currentIndex = index;
    updateFileNameLabel();
}

void AudioTabComponent::updateFileNameLabel()
{
    const auto& files = sampleFiles.files();
    fileNameLabel.setText (juce::isPositiveAndBelow (currentIndex, files.size()) ? files.getReference (currentIndex).getFileNameWithoutExtension()
                                                                                 : juce::String(),
                           juce::dontSendNotification);
}

void AudioTabComponent::loadFile()
{
    chooser = std::make_unique<juce::FileChooser> ("Select an audio file...", SampleFiles::projectDirectory(),
                                                   formatManager.getWildcardForAllFormats(), true, false, nullptr);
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
    if (file == juce::File() || ! takeSampleFrom (file))
        return;
    // Continues the list from the chosen file when the list has been read and holds it.
    currentIndex = sampleFiles.indexOfFile (file);
    updateFileNameLabel();
    if (currentIndex < 0)
        fileNameLabel.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);
}

bool AudioTabComponent::takeSampleFrom (const juce::File& file)
{
    SampleFiles::Decoded decoded;
    auto result = SampleFiles::read (formatManager, file, decoded);
    if (result.wasOk() && onSampleLoaded)
        result = onSampleLoaded (decoded.buffer, decoded.sampleRate);

    if (result.failed())
    {
        refusalLabel.setText (result.getErrorMessage(), juce::dontSendNotification);
        if (onLoadRefused)
            onLoadRefused (result.getErrorMessage());
        return false;
    }

    std::swap (sampleBuffer, decoded.buffer);
    sampleRate = decoded.sampleRate;
    waveform.setSource (sampleBuffer, sampleRate);
    refusalLabel.setText ({}, juce::dontSendNotification);
    return true;
}

//==============================================================================
void AudioTabComponent::togglePlay()
{
    if (playing)
    {
        playing = false;
        playButton.setButtonText ("Play");
        if (onStop)
            onStop();
        return;
    }
    if (sampleBuffer.getNumSamples() == 0)
        return;
    playing = true;
    playButton.setButtonText ("Stop");
    if (onPlay)
        onPlay();
}

void AudioTabComponent::step (bool forward)
{
    if (sampleFiles.isEmpty())
        scanSamplesFolder();
    if (sampleFiles.isEmpty())
        return;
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
    const std::pair<juce::Component*, int> controls[] = { { &playButton, 80 }, { nullptr, 8 }, { &loadButton, 80 }, { nullptr, 8 },
                                                          { &prevButton, 30 }, { nullptr, 4 }, { &nextButton, 30 }, { nullptr, 8 } };
    for (const auto& [control, width] : controls)
    {
        const auto slot = row.removeFromLeft (std::min (width, row.getWidth()));
        if (control != nullptr)
            control->setBounds (slot);
    }
    fileNameLabel.setBounds (row);

    area.removeFromTop (std::min (area.getHeight(), gapBelowRow));
    refusalLabel.setBounds (area.removeFromBottom (std::min (area.getHeight(), refusalHeight)));
    area.removeFromBottom (std::min (area.getHeight(), refusalGap));
    waveform.setBounds (area);
}
