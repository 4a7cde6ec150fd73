#include <gtest/gtest.h>

#include "RawNames.h"
#include "RepaintRecorder.h"
#include "SampleFolder.h"
#include "SignalTools.h"

#include "editor/AudioTabComponent.h"

using samplefolder::TemporaryFolder;
using Kind = StandalonePlayer::LoadOutcome::Kind;

namespace
{
    // A standalone page on a private samples folder whose owner records the files it is asked for
    // and answers at once, or, with `answerLater`, when the test says.
    struct SamplePage : ::testing::Test
    {
        TemporaryFolder temp;
        juce::AudioFormatManager formats;
        std::unique_ptr<AudioTabComponent> page;
        juce::StringArray requested;
        juce::StringArray refusals;
        juce::String ownerRefusal; // when set, the owner refuses every file with it
        bool answerLater = false;
        std::vector<std::function<void()>> unanswered;

        void SetUp() override
        {
            formats.registerBasicFormats();
            page = makePage (temp.folder);
        }

        std::unique_ptr<AudioTabComponent> makePage (const juce::File& folder)
        {
            auto p = std::make_unique<AudioTabComponent> (formats, folder);
            p->onLoadRequested = [this] (const juce::File& file, StandalonePlayer::LoadCallback done)
            {
                requested.add (file.getFileNameWithoutExtension());
                const auto outcome = ownerRefusal.isEmpty() ? loaded()
                                                            : StandalonePlayer::LoadOutcome { Kind::refused, ownerRefusal, {} };
                auto answer = [done, outcome] { done (outcome); };
                if (answerLater)
                    unanswered.push_back (answer);
                else
                    answer();
            };
            p->onLoadRefused = [this] (const juce::String& why) { refusals.add (why); };
            p->setStandaloneMode (true);
            p->setSize (600, 300);
            return p;
        }

        static StandalonePlayer::LoadOutcome loaded()
        {
            return { Kind::loaded, {}, std::make_shared<const SampleOverview> (SampleOverview::of (signals::constant (1, 100, 0.25f))) };
        }

        juce::File addFile (const juce::String& name, const juce::File& folder = {}) const
        {
            const auto file = (folder == juce::File() ? temp.folder : folder).getChildFile (name);
            file.replaceWithText ("audio");
            return file;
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
    EXPECT_TRUE (requested.isEmpty());

    // An empty list is read again at the next use; a full one is kept.
    addFile ("b.wav");
    addFile ("A.wav");
    click (page->nextButton);
    EXPECT_EQ (label(), "A");
    addFile ("0 early.wav");
    click (page->nextButton);
    EXPECT_EQ (label(), "b") << "a file added later is not listed until the page is made again";
    EXPECT_FALSE (page->hasSample ("0 early"));
    EXPECT_EQ (requested, juce::StringArray ({ "A", "b" }));
}

// Each row starts from a fresh page on the folder { a, b, c }.
TEST_F (SamplePage, PreviousAndNextWrapAtBothEnds)
{
    addFile ("a.wav");
    addFile ("b.wav");
    addFile ("c.wav");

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

// The page steps onto a file whose name is not UTF-8 as onto any other, showing and asking for it
// under its readable name.
TEST_F (SamplePage, ANameThatIsNotUtf8IsSteppedToUnderItsReadableName)
{
    addFile ("a.wav");
    ASSERT_TRUE (rawnames::writeFile (temp.folder, rawnames::overlongZero + ".wav", "audio"));
    const auto listed = rawnames::utf8 (rawnames::replacement + rawnames::replacement + "ABCDEFGHI");

    click (page->nextButton);
    click (page->nextButton);
    EXPECT_EQ (label(), listed);
    EXPECT_EQ (requested, juce::StringArray ("a", listed));
    click (page->prevButton);
    EXPECT_EQ (label(), "a");
}

TEST_F (SamplePage, NamesAreLookedUpExactly)
{
    addFile ("Full_Drums_120.wav");
    addFile ("full_drums_120.wav");

    EXPECT_TRUE (page->hasSample ("Full_Drums_120"));
    EXPECT_FALSE (page->hasSample ("FULL_DRUMS_120"));
    EXPECT_FALSE (page->hasSample ("Full_Drums_120.wav"));

    EXPECT_FALSE (page->loadSampleByName ("FULL_DRUMS_120"));
    EXPECT_TRUE (requested.isEmpty());
    EXPECT_TRUE (page->loadSampleByName ("full_drums_120"));
    EXPECT_EQ (label(), "full_drums_120");
    EXPECT_TRUE (page->loadSampleByName ("Full_Drums_120"));
    EXPECT_EQ (label(), "Full_Drums_120");
    EXPECT_EQ (requested, juce::StringArray ({ "full_drums_120", "Full_Drums_120" }));
}

TEST_F (SamplePage, ChosenFilesJoinTheListOnlyWhenItHoldsThem)
{
    addFile ("a.wav");
    const auto listed = addFile ("b.wav");
    addFile ("c.wav");
    TemporaryFolder elsewhere;
    const auto outside = addFile ("Outside Loop.wav", elsewhere.folder);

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
    click (page->nextButton);
    EXPECT_EQ (label(), "a") << "from outside the list, > starts again at the first file";

    page->loadChosenFile (juce::File());
    EXPECT_EQ (label(), "a") << "no file chosen changes nothing";
}

// While the owner loads a file the page says so and keeps the sample it shows; only the answer to
// its latest request counts.
TEST_F (SamplePage, SaysLoadingUntilTheLatestRequestIsAnswered)
{
    page->loadChosenFile (addFile ("first.wav"));
    ASSERT_TRUE (page->waveform.isShowingSample());
    answerLater = true;

    page->loadChosenFile (addFile ("Second Loop.wav"));
    EXPECT_TRUE (page->isLoading());
    EXPECT_EQ (label(), "Loading \"Second Loop\"...");
    page->loadChosenFile (addFile ("third.wav"));
    EXPECT_EQ (label(), "Loading \"third\"...");
    ASSERT_EQ (unanswered.size(), 2u);

    unanswered[0]();
    EXPECT_TRUE (page->isLoading()) << "the answer to a request made before the latest is let go";
    EXPECT_EQ (label(), "Loading \"third\"...");
    unanswered[1]();
    EXPECT_FALSE (page->isLoading());
    EXPECT_EQ (label(), "third");

    // A page that is gone when its answer comes takes no harm.
    page->loadChosenFile (addFile ("fourth.wav"));
    page.reset();
    unanswered[2]();
}

// Whatever goes wrong, the sample already loaded stays, and the user is told why on the page and
// through the owner.
TEST_F (SamplePage, RefusedLoadsKeepTheOldSampleAndTellTheUser)
{
    page->loadChosenFile (addFile ("good.wav"));
    ASSERT_TRUE (page->waveform.isShowingSample());

    for (const auto& refusal : { juce::String ("\"text.wav\" is not an audio file the player can read and was not loaded."),
                                 juce::String ("The player is busy.") })
    {
        ownerRefusal = refusal;
        refusals.clear();
        page->loadChosenFile (addFile ("text.wav"));
        ASSERT_EQ (refusals, juce::StringArray (refusal));
        EXPECT_EQ (page->refusalLabel.getText(), refusal);
        EXPECT_EQ (label(), "good");
        EXPECT_TRUE (page->waveform.isShowingSample());
        EXPECT_FALSE (page->isLoading());
    }

    // From the list too: the name is found, the file is refused, the index stays.
    addFile ("Broken.wav");
    addFile ("fine.wav");
    ownerRefusal = "\"Broken.wav\" holds no audio and was not loaded.";
    EXPECT_TRUE (page->loadSampleByName ("Broken"));
    EXPECT_EQ (page->currentFileIndex(), -1);
    EXPECT_EQ (label(), "good");
    EXPECT_TRUE (page->refusalLabel.getText().contains ("Broken.wav"));

    ownerRefusal = {};
    EXPECT_TRUE (page->loadSampleByName ("fine"));
    EXPECT_EQ (label(), "fine");
    EXPECT_EQ (page->refusalLabel.getText(), "") << "a good load takes the refusal away";
}

// The button shows what the owner says the player does with the page's source; a click asks for
// the other, and Play needs a sample.
TEST_F (SamplePage, PlayShowsWhatThePlayerDoesAndAsksForTheOther)
{
    int plays = 0, stops = 0;
    page->onPlay = [&] { ++plays; };
    page->onStop = [&] { ++stops; };

    click (page->playButton);
    EXPECT_EQ (plays, 0) << "nothing to play yet";

    page->loadChosenFile (addFile ("a.wav"));
    click (page->playButton);
    EXPECT_EQ (plays, 1);
    EXPECT_EQ (page->playButton.getButtonText(), "Play") << "until the owner says the player plays it";
    page->showPlaying (true);
    EXPECT_EQ (page->playButton.getButtonText(), "Stop");
    page->loadChosenFile (addFile ("b.wav"));
    EXPECT_TRUE (page->isPlaying()) << "loading another sample changes nothing of it";
    click (page->playButton);
    EXPECT_EQ (stops, 1);
    page->showPlaying (false);
    EXPECT_EQ (page->playButton.getButtonText(), "Play");
    click (page->playButton);
    EXPECT_EQ (plays, 2);
    EXPECT_EQ (stops, 1);
}

TEST_F (SamplePage, TheChooserOpensInTheSamplesFolderThenWhereTheLastFileCameFrom)
{
    EXPECT_EQ (page->chooserFolder(), temp.folder);
    TemporaryFolder elsewhere;
    page->loadChosenFile (addFile ("Outside Loop.wav", elsewhere.folder));
    EXPECT_EQ (page->chooserFolder(), elsewhere.folder);

    addFile ("a.wav");
    ASSERT_TRUE (page->loadSampleByName ("a"));
    EXPECT_EQ (page->chooserFolder(), temp.folder);

    const auto gone = elsewhere.folder.getChildFile ("gone");
    gone.createDirectory();
    page->loadChosenFile (addFile ("b.wav", gone));
    gone.deleteRecursively();
    EXPECT_EQ (page->chooserFolder(), temp.folder) << "a folder that is gone gives way to the samples folder";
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
    WaveformDisplayComponent waveform;
    waveform.setSize (kWidth, kHeight);
    waveform.setPlaybackPosition (0.5);
    EXPECT_TRUE (whiteColumns (waveform).empty()) << "no playhead before a sample is given";

    waveform.setOverview (std::make_shared<const SampleOverview> (SampleOverview::of (signals::silence (2, 48000))));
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
    WaveformDisplayComponent waveform;
    waveform.setSize (kWidth, kHeight);
    waveform.setOverview (std::make_shared<const SampleOverview> (SampleOverview::of (signals::silence (1, 1000))));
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
