#include <gtest/gtest.h>

#include "RepaintRecorder.h"
#include "SampleFolder.h"
#include "SignalTools.h"

#include "editor/AudioTabComponent.h"

using samplefolder::TemporaryFolder;
using samplefolder::writeWav;

namespace
{
    // A standalone page on a private samples folder that records what it offers and refuses.
    struct SamplePage : ::testing::Test
    {
        TemporaryFolder temp;
        juce::AudioFormatManager formats;
        std::unique_ptr<AudioTabComponent> page;
        std::vector<int> offeredLengths;
        juce::StringArray refusals;
        juce::String ownerRefusal; // when set, the owner refuses every sample with it

        void SetUp() override
        {
            formats.registerBasicFormats();
            page = makePage (temp.folder);
        }

        std::unique_ptr<AudioTabComponent> makePage (const juce::File& folder)
        {
            auto p = std::make_unique<AudioTabComponent> (formats, folder);
            p->onSampleLoaded = [this] (const juce::AudioBuffer<float>& buffer, double)
            {
                if (ownerRefusal.isNotEmpty())
                    return juce::Result::fail (ownerRefusal);
                offeredLengths.push_back (buffer.getNumSamples());
                return juce::Result::ok();
            };
            p->onLoadRefused = [this] (const juce::String& why) { refusals.add (why); };
            p->setStandaloneMode (true);
            p->setSize (600, 300);
            return p;
        }

        // A mono file whose length tells it apart.
        juce::File addWav (const juce::String& name, int length, double rate = 44100.0, const juce::File& folder = {})
        {
            const auto where = folder == juce::File() ? temp.folder : folder;
            return writeWav (where.getChildFile (name), signals::constant (1, length, 0.25f), rate);
        }

        juce::String label() const { return page->fileNameLabel.getText(); }
    };

    // A button press as the user makes it: delivered from the message loop.
    void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

TEST_F (SamplePage, FolderIsScannedWhenTheListIsFoundEmpty)
{
    click (page->nextButton);
    EXPECT_EQ (page->currentFileIndex(), -1) << "an empty folder lists nothing";
    EXPECT_TRUE (offeredLengths.empty());

    // An empty list is read again at the next use; a full one is kept.
    addWav ("b.wav", 200);
    addWav ("A.wav", 100);
    click (page->nextButton);
    EXPECT_EQ (label(), "A");
    EXPECT_EQ (page->sample().getNumSamples(), 100);
    addWav ("0 early.wav", 50);
    click (page->nextButton);
    EXPECT_EQ (label(), "b") << "a file added later is not listed until the page is made again";
    EXPECT_FALSE (page->hasSample ("0 early"));
    EXPECT_EQ (offeredLengths, (std::vector<int> { 100, 200 }));
}

// Each row starts from a fresh page on the folder { a, b, c }.
TEST_F (SamplePage, PreviousAndNextWrapAtBothEnds)
{
    addWav ("a.wav", 100);
    addWav ("b.wav", 200);
    addWav ("c.wav", 300);

    struct Row { const char* presses; const char* shown; int index; };
    const Row rows[] {
        { ">", "a", 0 },
        { "<", "c", 2 },
        { ">>>", "c", 2 },
        { ">>>>", "a", 0 },
        { "<<", "b", 1 },
        { "<<<<", "c", 2 },
        { "><", "c", 2 },
    };
    for (const auto& row : rows)
    {
        page = makePage (temp.folder);
        for (const char* c = row.presses; *c != 0; ++c)
            click (*c == '>' ? page->nextButton : page->prevButton);
        EXPECT_EQ (label(), row.shown) << row.presses;
        EXPECT_EQ (page->currentFileIndex(), row.index) << row.presses;
    }
}

TEST_F (SamplePage, NamesAreLookedUpExactly)
{
    addWav ("Full_Drums_120.wav", 120);
    addWav ("full_drums_120.wav", 90);

    EXPECT_TRUE (page->hasSample ("Full_Drums_120"));
    EXPECT_FALSE (page->hasSample ("FULL_DRUMS_120"));
    EXPECT_FALSE (page->hasSample ("Full_Drums_120.wav"));

    EXPECT_FALSE (page->loadSampleByName ("FULL_DRUMS_120"));
    EXPECT_TRUE (offeredLengths.empty());
    EXPECT_TRUE (page->loadSampleByName ("full_drums_120"));
    EXPECT_EQ (page->sample().getNumSamples(), 90);
    EXPECT_TRUE (page->loadSampleByName ("Full_Drums_120"));
    EXPECT_EQ (page->sample().getNumSamples(), 120);
    EXPECT_EQ (label(), "Full_Drums_120");
}

TEST_F (SamplePage, ChosenFilesJoinTheListOnlyWhenItHoldsThem)
{
    addWav ("a.wav", 100);
    const auto listed = addWav ("b.wav", 200);
    addWav ("c.wav", 300);
    TemporaryFolder elsewhere;
    const auto outside = addWav ("Outside Loop.wav", 400, 44100.0, elsewhere.folder);

    // Before the list was read, even a listed file counts as outside it.
    page->loadChosenFile (listed);
    EXPECT_EQ (page->currentFileIndex(), -1);
    EXPECT_EQ (label(), "b");
    click (page->nextButton);
    EXPECT_EQ (label(), "a");

    page->loadChosenFile (listed);
    EXPECT_EQ (page->currentFileIndex(), 1);
    click (page->nextButton);
    EXPECT_EQ (label(), "c");

    page->loadChosenFile (outside);
    EXPECT_EQ (label(), "Outside Loop");
    EXPECT_EQ (page->sample().getNumSamples(), 400);
    click (page->nextButton);
    EXPECT_EQ (label(), "a") << "from outside the list, > starts again at the first file";

    page->loadChosenFile (juce::File());
    EXPECT_EQ (label(), "a") << "no file chosen changes nothing";
}

// Whatever goes wrong, the sample already loaded stays, and the user is told why on the page and
// through the owner.
TEST_F (SamplePage, RefusedLoadsKeepTheOldSampleAndTellTheUser)
{
    page->loadChosenFile (addWav ("good.wav", 100, 22050.0));
    ASSERT_EQ (page->sample().getNumSamples(), 100);

    struct Refusal { juce::File file; juce::String ownerSays; const char* told; };
    const Refusal cases[] {
        { temp.touch ("text.wav"), {}, "is not an audio file" },
        { addWav ("empty.wav", 0), {}, "holds no audio" },
        { addWav ("fine.wav", 300), "The player is busy.", "The player is busy." },
    };
    for (const auto& r : cases)
    {
        ownerRefusal = r.ownerSays;
        refusals.clear();
        page->loadChosenFile (r.file);
        SCOPED_TRACE (r.file.getFileName());
        ASSERT_EQ (refusals.size(), 1);
        EXPECT_TRUE (refusals[0].contains (r.told)) << refusals[0];
        EXPECT_EQ (page->refusalLabel.getText(), refusals[0]);
        EXPECT_EQ (page->sample().getNumSamples(), 100);
        EXPECT_EQ (page->sampleRateOfSample(), 22050.0);
        EXPECT_EQ (label(), "good");
        EXPECT_TRUE (page->waveform.isShowingSample());
    }
    EXPECT_EQ (offeredLengths, (std::vector<int> { 100 }));

    // From the list too: the name is found, the file is refused, the index stays.
    ownerRefusal = {};
    temp.touch ("Broken.wav");
    EXPECT_TRUE (page->loadSampleByName ("Broken"));
    EXPECT_EQ (page->currentFileIndex(), -1);
    EXPECT_EQ (label(), "good");
    EXPECT_TRUE (page->refusalLabel.getText().contains ("Broken.wav"));

    page->loadSampleByName ("fine");
    EXPECT_EQ (page->sample().getNumSamples(), 300);
    EXPECT_EQ (page->refusalLabel.getText(), "") << "a good load takes the refusal away";
}

TEST_F (SamplePage, PlayNeedsASampleAndTogglesItsOwnState)
{
    int plays = 0, stops = 0;
    page->onPlay = [&] { ++plays; };
    page->onStop = [&] { ++stops; };

    click (page->playButton);
    EXPECT_EQ (page->playButton.getButtonText(), "Play");
    EXPECT_EQ (plays, 0);

    page->loadChosenFile (addWav ("a.wav", 100));
    click (page->playButton);
    EXPECT_EQ (page->playButton.getButtonText(), "Stop");
    page->loadChosenFile (addWav ("b.wav", 200));
    EXPECT_TRUE (page->isPlaying()) << "loading another sample leaves the page playing";
    click (page->playButton);
    EXPECT_EQ (page->playButton.getButtonText(), "Play");
    EXPECT_EQ (plays, 1);
    EXPECT_EQ (stops, 1);
}

TEST_F (SamplePage, PluginPageNamesTheLiveInputAndHidesThePlayer)
{
    page->setStandaloneMode (false);
    EXPECT_EQ (label(), "Live input from host track");
    for (auto* button : { &page->playButton, &page->loadButton, &page->prevButton, &page->nextButton })
        EXPECT_FALSE (button->isVisible());
    page->setStandaloneMode (true);
    EXPECT_EQ (label(), "");
    EXPECT_TRUE (page->nextButton.isVisible());
}

TEST_F (SamplePage, LayoutKeepsTheRowAboveTheWaveform)
{
    page->setSize (600, 300);
    EXPECT_EQ (page->playButton.getBounds(), juce::Rectangle<int> (16, 16, 80, 36));
    EXPECT_EQ (page->nextButton.getBounds(), juce::Rectangle<int> (16 + 80 + 8 + 80 + 8 + 30 + 4, 16, 30, 36));
    EXPECT_EQ (page->fileNameLabel.getX(), page->nextButton.getRight() + 8);
    EXPECT_EQ (page->fileNameLabel.getRight(), 584);
    EXPECT_EQ (page->waveform.getY(), 16 + 36 + 10);
    EXPECT_LE (page->waveform.getBottom(), page->refusalLabel.getY());
    EXPECT_EQ (page->refusalLabel.getBottom(), 284);

    page->setSize (20, 20); // smaller than the margins: nothing goes negative
    for (auto* child : page->getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
}

//==============================================================================
namespace
{
    constexpr int kWidth = 208, kHeight = 60; // a drawing area of 200 x 52

    // The 1.5-pixel line covers two pixels at least three quarters; the frame's white is far fainter.
    bool isPlayheadWhite (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; }

    // The columns (inside the frame) where the playhead's white shows, half way down.
    std::vector<int> whiteColumns (WaveformDisplayComponent& waveform)
    {
        const auto image = waveform.createComponentSnapshot (waveform.getLocalBounds(), false, 1.0f);
        std::vector<int> columns;
        for (int x = 2; x < kWidth - 2; ++x)
            if (isPlayheadWhite (image.getPixelAt (x, 10)))
                columns.push_back (x);
        return columns;
    }
}

TEST (WaveformDisplay, PlayheadIsDrawnOnlyForAPositionInsideTheSample)
{
    juce::AudioFormatManager formats;
    WaveformDisplayComponent waveform (formats);
    waveform.setSize (kWidth, kHeight);
    waveform.setPlaybackPosition (0.5);
    EXPECT_TRUE (whiteColumns (waveform).empty()) << "no playhead before a sample is given";

    waveform.setSource (signals::silence (2, 48000), 48000.0);
    struct Row { double position; int column; }; // -1: no line
    const Row rows[] { { 0.0, -1 }, { -0.25, -1 }, { 1.5, -1 }, { 0.5, 4 + 100 }, { 0.25, 4 + 50 }, { 1.0, 4 + 200 } };
    for (const auto& row : rows)
    {
        waveform.setPlaybackPosition (row.position);
        const auto columns = whiteColumns (waveform);
        if (row.column < 0)
        {
            EXPECT_TRUE (columns.empty()) << row.position;
            continue;
        }
        ASSERT_FALSE (columns.empty()) << row.position;
        EXPECT_LE (columns.front(), row.column) << row.position;
        EXPECT_GE (columns.back(), row.column - 1) << row.position;
        EXPECT_LE (columns.back() - columns.front(), 2) << row.position;
    }
}

// The editor moves the playhead 30 times a second: only the strips it leaves and enters are
// repainted, and nothing when it stands still.
TEST (WaveformDisplay, MovingPlayheadRepaintsOnlyItsStrips)
{
    juce::AudioFormatManager formats;
    WaveformDisplayComponent waveform (formats);
    waveform.setSize (kWidth, kHeight);
    waveform.setSource (signals::silence (1, 1000), 48000.0);
    waveform.setVisible (true);
    auto* recorder = new RepaintRecorder (waveform);
    waveform.setCachedComponentImage (recorder);
    recorder->areas.clear();

    waveform.setPlaybackPosition (0.25);
    waveform.setPlaybackPosition (0.25);
    waveform.setPlaybackPosition (0.5);
    waveform.setPlaybackPosition (0.0);
    int covered = 0;
    for (const auto& area : recorder->areas)
    {
        EXPECT_LE (area.getWidth(), 6) << area.toString();
        if (! area.isEmpty())
            ++covered;
    }
    EXPECT_EQ (covered, 4) << "enter 0.25, leave 0.25 and enter 0.5, leave 0.5";
    waveform.setCachedComponentImage (nullptr);
}
