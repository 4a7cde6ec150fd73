#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "LoadingThreads.h"
#include "SampleFolder.h"
#include "ScriptedAudioFormat.h"
#include "SignalTools.h"
#include "StandaloneProcessor.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// The player's loading thread, through the processor: files are read and converted away from the
// message and audio threads, the source before them plays until they are in, and nothing a file
// does gets past a refusal.

using Mode = KorvaneAudioProcessor::PlayMode;
using Kind = StandalonePlayer::LoadOutcome::Kind;
using standalone::kBlock;
using standalone::kRate;

namespace
{
    struct SourceLoading : standalone::Player
    {
        samplefolder::TemporaryFolder temp;
        std::shared_ptr<scriptedaudio::Gate> gate = std::make_shared<scriptedaudio::Gate>();

        void SetUp() override
        {
            standalone::Player::SetUp();
            processor->formatManager->registerFormat (new scriptedaudio::Format (gate), false);
        }

        // A new processor in place of the test's, reading the scripted format at the test's rate.
        void freshProcessor()
        {
            processor = standalone::makeProcessor();
            processor->formatManager->registerFormat (new scriptedaudio::Format (gate), false);
            processor->prepareToPlay (kRate, kBlock);
        }

        juce::File scripted (const juce::String& name, const juce::String& contents) const
        {
            const auto file = temp.folder.getChildFile (name);
            file.replaceWithText (contents);
            return file;
        }

        // Loads a file as source 1 or 2 and waits for the answer on the message thread.
        StandalonePlayer::LoadOutcome load (int source, const juce::File& file)
        {
            std::optional<StandalonePlayer::LoadOutcome> outcome;
            processor->loadSourceFile (source, file, [&outcome] (const StandalonePlayer::LoadOutcome& o) { outcome = o; });
            while (! outcome.has_value())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            return *outcome;
        }
    };
}

TEST_F (SourceLoading, FilesAreConvertedToTheDeviceRateAndDecodeAtMostTwoChannels)
{
    struct Row { const char* name; int channels; int frames; double rate; int length; int drawnChannels; };
    for (const auto& row : { Row { "mono.wav", 1, 4410, 44100.0, 4800, 1 }, Row { "stereo.wav", 2, 4800, 48000.0, 4800, 2 },
                             Row { "surround.wav", 6, 9600, 96000.0, 4800, 2 } })
    {
        const auto file = samplefolder::writeWav (temp.folder.getChildFile (row.name), signals::noise (row.channels, row.frames, 0.5f), row.rate);
        const auto outcome = load (1, file);
        ASSERT_EQ (outcome.kind, Kind::loaded) << row.name << outcome.why;
        EXPECT_EQ (processor->getBlendedLength(), row.length) << row.name;
        EXPECT_EQ (processor->getSourceFileSampleRate (1), row.rate) << row.name;
        ASSERT_NE (outcome.overview, nullptr);
        EXPECT_EQ (outcome.overview->channels, row.drawnChannels) << row.name;
    }
}

// Whatever makes a file unusable, the player keeps the sample it had, and the answer names the
// file and the reason.
TEST_F (SourceLoading, RefusedFilesLeaveTheOldSamplePlaying)
{
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (2, 1000), kRate).wasOk());
    const auto pipe = temp.folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto loop = temp.folder.getChildFile ("loop.wav");
    ASSERT_EQ (symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    constexpr const char* notOrdinary = "is not an ordinary file (it may be a pipe or a device)";
    struct Refusal { juce::File file; const char* says; };
    const Refusal refusals[] {
        { scripted ("notes.txt", "hello"), "is not an audio file the player can read" },
        { scripted ("garbage.wav", "RIFF....WAVEjunk"), "is not an audio file the player can read" },
        { scripted ("broken.scripted", "44100 1000 fail"), "could not be read to the end" },
        { scripted ("greedy.scripted", "44100 1000 throw"), "needs more memory than is free" },
        { scripted ("long.scripted", "44100 26500000"), "is longer than 10 minutes" },
        { scripted ("rate.scripted", "2147483647 2"), "has a sample rate the player cannot take" },
        { scripted ("empty.scripted", "44100 0"), "holds no audio" },
        { scripted ("claims.scripted", "44100 200000"), "claims more audio than the file holds" },
        { scripted ("wide.scripted", "44100 1000 65"), "has 65 channels, more than the player takes (it takes up to 64 and plays the first two)" },
        // Neither waits for bytes that may never come, nor reads for ever.
        { pipe, notOrdinary },
        { juce::File ("/dev/zero"), notOrdinary },
        { loop, "could not be opened (Too many levels of symbolic links)" },
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE (r.file.getFileName());
        const auto outcome = load (1, r.file);
        ASSERT_EQ (outcome.kind, Kind::refused);
        EXPECT_TRUE (outcome.why.startsWith ("\"" + r.file.getFileName() + "\" " + r.says)) << outcome.why;
        EXPECT_TRUE (outcome.why.endsWith (" and was not loaded.")) << outcome.why;
        EXPECT_EQ (processor->getBlendedLength(), 1000);
        EXPECT_EQ (processor->getSourceFileSampleRate (1), kRate);
    }
    const auto missing = load (1, temp.folder.getChildFile ("missing.wav"));
    EXPECT_EQ (missing.why, "\"missing.wav\" could not be found and was not loaded.");
    // Frames wider than the framework's readers once took kept a load going for ever.
    const auto hostileSamples = juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files");
    for (const auto& wide : hostileSamples.findChildFiles (juce::File::findFiles, false, "*_1441_channels_*"))
        EXPECT_TRUE (load (1, wide).why.startsWith ("\"" + wide.getFileName() + "\" has 1441 channels")) << wide.getFileName();

    processor->setPlayMode (Mode::Audio1);
    const auto out = playBlock();
    EXPECT_EQ (out.getSample (1, 10), standalone::sourceValue (1, 10));
}

// The audio thread plays the sample it has while the next one is read, and the new one from its
// start as soon as it is in, neither allocating nor taking a lock on the way.
TEST_F (SourceLoading, TheOldSamplePlaysUntilTheNewOneIsInAndTheAudioThreadNeverWaits)
{
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (2, 5000), kRate).wasOk());
    processor->setPlayMode (Mode::Audio1);
    playBlock();
    processor->loadSourceFile (1, scripted ("next.scripted", "48000 3000 2 gate"), {});
    gate->waitForArrival();
    EXPECT_TRUE (processor->isLoadingSources());

    juce::AudioBuffer<float> block (2, kBlock);
    std::array<float, 4> firstSamples {};
    long allocations = 0;
    {
        allocations::ScopedCounter counter;
        blockingcalls::arm();
        for (size_t b = 0; b < firstSamples.size(); ++b)
        {
            block.clear();
            processor->processBlock (block, midi);
            firstSamples[b] = block.getSample (0, 0);
        }
        blockingcalls::disarm();
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (blockingcalls::mutexLocks(), 0);
    EXPECT_EQ (blockingcalls::writes(), 0);
    for (size_t b = 0; b < firstSamples.size(); ++b)
        EXPECT_EQ (firstSamples[b], standalone::sourceValue (0, (int) (b + 1) * kBlock)) << "block " << b;

    gate->open();
    {
        allocations::ScopedCounter counter;
        blockingcalls::arm();
        // Until the loader is idle, not until the new length shows: the length is stored while
        // the swap still holds the source, and a block that comes then is silent by design.
        while (processor->isLoadingSources())
        {
            block.clear();
            processor->processBlock (block, midi);
        }
        block.clear();
        processor->processBlock (block, midi);
        blockingcalls::disarm();
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (blockingcalls::mutexLocks(), 0);
    EXPECT_EQ (blockingcalls::writes(), 0);
    EXPECT_EQ (processor->getBlendedLength(), 3000);
    EXPECT_EQ (block.getSample (0, 0), scriptedaudio::kSampleValue) << "the new sample plays once it is in";
}

// A newer request for a source abandons the one in hand, even while a reader waits for its bytes;
// the older is answered as replaced, and only the newest takes the source's place.
TEST_F (SourceLoading, ANewerLoadReplacesOneInProgress)
{
    std::optional<StandalonePlayer::LoadOutcome> first;
    processor->loadSourceFile (1, scripted ("slow.scripted", "48000 3000 gate"), [&first] (const auto& o) { first = o; });
    gate->waitForArrival();
    const auto second = load (1, scripted ("quick.scripted", "48000 2000"));
    while (! first.has_value())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (first->kind, Kind::replaced);
    EXPECT_EQ (second.kind, Kind::loaded);
    standalone::waitForSources (*processor);
    EXPECT_EQ (processor->getBlendedLength(), 2000);
}

// The processor can go while its loading thread waits inside a reader: the thread stops, and the
// answer never comes.
TEST_F (SourceLoading, DestroyingTheProcessorMidLoadStopsItsThread)
{
    bool answered = false;
    processor->loadSourceFile (1, scripted ("slow.scripted", "48000 3000 gate"), [&answered] (const auto&) { answered = true; });
    gate->waitForArrival();
    processor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (answered);
    EXPECT_EQ (gate->arrivalCount(), 1);
}

// A reader that never returns by itself does not hold up the processor's end (quitting the
// standalone): the thread is let go inside it, keeping the formats it reads with, and frees them
// when the reader returns at last, never answering.
TEST (SourceLoader, AProcessorEndsWhileItsReaderNeverReturnsAndLetsItsThreadGo)
{
    ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0)) << "a loading thread of an earlier test still runs";
    loadingthreads::LoadInAReader load ("stuck");
    const std::weak_ptr<juce::AudioFormatManager> formats = load.processor->formatManager;
    EXPECT_EQ (SourceLoader::runningThreads(), 1);

    EXPECT_TRUE (load.endProcessor()) << "the processor's end waited for a reader that never returns";
    EXPECT_EQ (SourceLoader::runningThreads(), 1) << "the thread was let go inside its reader";
    EXPECT_FALSE (formats.expired()) << "it keeps the formats it reads with";

    load.gate->open();
    EXPECT_TRUE (loadingthreads::runningThreadsComeTo (0));
    EXPECT_TRUE (formats.expired()) << "it frees them when it ends";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (load.answered);
}

// The loader alone: its end returns while its thread sits in a reader that never returns, and the
// thread it lets go keeps nothing through which it could reach the loader's owner: no handover,
// complaint or answer, neither of the request in hand nor of one waiting behind it.
TEST (SourceLoader, AThreadLetGoKeepsNoCallbackOfTheLoadersOwner)
{
    ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0)) << "a loading thread of an earlier test still runs";
    auto gate = std::make_shared<scriptedaudio::Gate>();
    auto formats = std::make_shared<juce::AudioFormatManager>();
    formats->registerFormat (new scriptedaudio::Format (gate), false);
    // What every callback reaches, as the processor is for the player's.
    const auto owner = std::make_shared<std::atomic<int>> (0);
    const auto answer = [owner] (const StandalonePlayer::LoadOutcome&) { ++*owner; };
    auto loader = std::make_unique<SourceLoader> (
        formats, kRate, [owner] (int, StandalonePlayer::Playback&, bool) { ++*owner; }, [owner] (const juce::String&) { ++*owner; });
    samplefolder::TemporaryFolder temp;
    const auto stuck = temp.folder.getChildFile ("stuck.scripted");
    stuck.replaceWithText ("48000 3000 stuck");
    const auto next = temp.folder.getChildFile ("next.scripted");
    next.replaceWithText ("48000 3000");
    loader->request (0, { stuck, nullptr, 0.0 }, answer);
    gate->waitForArrival();
    loader->request (1, { next, nullptr, 0.0 }, answer);
    formats.reset();
    EXPECT_EQ (owner.use_count(), 6) << "the handover, the complaint and two answers hold it, besides the test and its answer";

    EXPECT_TRUE (loadingthreads::returnsWithinCap ([&loader] { loader.reset(); }, [&gate] { gate->open(); }));
    EXPECT_EQ (SourceLoader::runningThreads(), 1) << "the thread was let go inside its reader";
    EXPECT_EQ (owner.use_count(), 2) << "the thread let go keeps no callback";

    gate->open();
    EXPECT_TRUE (loadingthreads::runningThreadsComeTo (0));
    EXPECT_EQ (owner->load(), 0) << "no callback was called";
}

// A path swapped between a sample file and a pipe while it is loaded again and again: every load
// is answered, loaded or refused, and none waits for the pipe's writer. (When the file was checked
// by its path and then opened again, a pipe put there in between kept the open waiting for ever.)
TEST (SourceLoader, APathSwappedWithAPipeWhileItLoadsIsAnsweredEveryTime)
{
    samplefolder::TemporaryFolder temp;
    const auto path = temp.folder.getChildFile ("swapped.wav");
    const auto sample = samplefolder::writeWav (temp.folder.getChildFile ("sample.wav"), signals::noise (2, 480, 0.5f), kRate);
    const auto pipe = temp.folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // The path is the sample and the pipe in turn, each put in place whole by a rename of a new link to it.
    ASSERT_EQ (::link (sample.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
    std::atomic<bool> swapping { true };
    std::thread swapper ([&]
    {
        const auto link = temp.folder.getChildFile ("link.wav");
        for (bool toPipe = true; swapping.load(); toPipe = ! toPipe)
        {
            ::link ((toPipe ? pipe : sample).getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8());
            ::rename (link.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8());
        }
    });

    const auto formats = std::make_shared<juce::AudioFormatManager>();
    formats->registerBasicFormats();
    SourceLoader loader (formats, kRate, [] (int, StandalonePlayer::Playback&, bool) {}, [] (const juce::String&) {});
    // A few hundred loads, and on until both ends of the swap have been met often: a busy machine
    // may hold the swapping thread back for a while.
    int loaded = 0, refused = 0;
    for (int i = 0; i < 300 || std::min (loaded, refused) < 50; ++i)
    {
        if (i == 100000)
        {
            ADD_FAILURE() << "the swap was met " << loaded << " times as the sample and " << refused << " as the pipe";
            break;
        }
        std::promise<StandalonePlayer::LoadOutcome> answered;
        auto outcome = answered.get_future();
        loader.request (0, { path, nullptr, 0.0 }, [&answered] (const StandalonePlayer::LoadOutcome& o) { answered.set_value (o); });
        if (outcome.wait_for (loadingthreads::kCap) != std::future_status::ready)
        {
            ADD_FAILURE() << "load " << i << " was not answered";
            // A reader waiting in the pipe's open is let out by a writer.
            swapping = false;
            ::close (::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
            break;
        }
        const auto o = outcome.get();
        if (o.kind == Kind::loaded)
            ++loaded;
        else if (o.kind == Kind::refused && o.why == "\"swapped.wav\" is not an ordinary file (it may be a pipe or a device) and was not loaded.")
            ++refused;
        else
        {
            ADD_FAILURE() << "load " << i << ": " << o.why;
            break;
        }
    }
    swapping = false;
    swapper.join();
}

// A load in progress gives way, whether its reader waits inside a read for bytes that stop coming
// or takes its time over every chunk: to a newer load of the same page, which is answered before
// the old reader could have read on to its end, and to the end of the processor (quitting the
// standalone), which then waits for its thread instead of letting it go after a second. Counted in
// reads and threads, not timed, so that a busy machine passes it too.
TEST_F (SourceLoading, ALoadInProgressGivesWayToANewerLoadAndToTheEnd)
{
    // Two minutes at the device's rate: about ninety reads of a tenth of a second for the slow reader.
    const juce::File slowReaders[] { scripted ("gated.scripted", "48000 3000 gate"),
                                     scripted ("slow.scripted", juce::String ("48000 5760000 slow").paddedRight (' ', 1000)) };
    constexpr int halfTheSlowReads = 45;
    for (const auto& file : slowReaders)
    {
        SCOPED_TRACE (file.getFileName());
        gate->close();
        processor->loadSourceFile (1, file, {});
        gate->waitForArrival();
        const auto outcome = std::make_shared<std::optional<StandalonePlayer::LoadOutcome>>();
        processor->loadSourceFile (1, scripted ("quick.scripted", "48000 2000"), [outcome] (const auto& o) { *outcome = o; });
        const auto cap = std::chrono::steady_clock::now() + loadingthreads::kCap;
        while (! outcome->has_value() && std::chrono::steady_clock::now() < cap)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        gate->open();
        ASSERT_TRUE (outcome->has_value()) << "a newer load of the same page waits for the old reader";
        EXPECT_EQ ((*outcome)->kind, Kind::loaded);
        EXPECT_LT (gate->arrivalCount(), halfTheSlowReads) << "a newer load of the same page";
    }
    for (const auto& file : slowReaders)
    {
        SCOPED_TRACE (file.getFileName());
        gate->close();
        freshProcessor();
        const auto threadsBefore = SourceLoader::runningThreads();
        processor->loadSourceFile (1, file, {});
        gate->waitForArrival();
        processor.reset();
        EXPECT_EQ (SourceLoader::runningThreads(), threadsBefore) << "the end of the processor let its loading thread go";
        gate->open();
        ASSERT_TRUE (loadingthreads::runningThreadsComeTo (threadsBefore));
    }
}

// A new device rate converts the sources again from their files; until then they are silent and
// hold their place, which follows the new rate.
TEST_F (SourceLoading, ANewDeviceRateConvertsAgainWhileTheSourcesWait)
{
    gate->open();
    ASSERT_EQ (load (1, scripted ("loop.scripted", "48000 5000 gate")).kind, Kind::loaded);
    processor->setPlayMode (Mode::Audio1);
    playBlock();
    gate->close();

    processor->prepareToPlay (2.0 * kRate, kBlock);
    gate->waitForArrival();
    EXPECT_EQ (processor->playerPosition(), 2 * kBlock);
    const auto silent = playBlock();
    EXPECT_EQ (silent.getMagnitude (0, kBlock), 0.0f);
    EXPECT_EQ (processor->playPosition.load(), 2 * kBlock) << "held while the source waits";
    EXPECT_EQ (processor->playMode.load(), Mode::Audio1);

    gate->open();
    standalone::waitForSources (*processor);
    EXPECT_EQ (processor->getBlendedLength(), 10000);
    EXPECT_EQ (processor->getSourceFileSampleRate (1), kRate);
    const auto out = playBlock();
    EXPECT_NEAR (out.getSample (0, 0), scriptedaudio::kSampleValue, 1.0e-5f);
    EXPECT_EQ (processor->playPosition.load(), 3 * kBlock);
}

// A source that cannot follow a new rate stays silent, keeps its place in the player, and the user
// reads why.
TEST_F (SourceLoading, ASourceThatCannotFollowANewRateIsSilentAndSaysWhy)
{
    juce::StringArray told;
    processor->onStatusMessage = [&told] (const juce::String& message) { told.add (message); };
    const auto file = scripted ("greedy.scripted", "48000 5000");
    ASSERT_EQ (load (1, file).kind, Kind::loaded);
    processor->setPlayMode (Mode::Audio1);
    file.replaceWithText ("48000 5000 throw");

    processor->prepareToPlay (2.0 * kRate, kBlock);
    standalone::waitForSources (*processor);
    while (told.isEmpty())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (told, juce::StringArray ("\"greedy.scripted\" could not follow the device's new sample rate (it needs more memory than "
                                        "is free) and stays silent until it is loaded again."));
    EXPECT_EQ (processor->getBlendedLength(), 5000);
    EXPECT_EQ (playBlock().getMagnitude (0, kBlock), 0.0f);
    EXPECT_FALSE (processor->isLoadingSources()) << "a rate that failed is not tried again";

    processor->prepareToPlay (kRate, kBlock);
    EXPECT_FALSE (processor->isLoadingSources()) << "its copy is at this rate already";
    EXPECT_EQ (playBlock().getSample (0, 0), scriptedaudio::kSampleValue);
}

// A reader may report success on a damaged file without writing every sample it was asked for:
// what it left unwritten plays as silence, never as what the memory held before.
TEST_F (SourceLoading, WhatAReaderLeavesUnwrittenPlaysAsSilence)
{
    // At another rate the file is read in chunks through one buffer, so the second chunk's
    // unwritten part would replay the first chunk's samples.
    ASSERT_EQ (load (1, scripted ("half.scripted", "44100 130000 half")).kind, Kind::loaded);
    processor->setPlayMode (Mode::Audio1);
    playBlock();
    processor->playPosition.store (30000);
    EXPECT_NEAR (playBlock().getSample (0, kBlock / 2), scriptedaudio::kSampleValue, 1.0e-3f) << "the first half was written";
    processor->playPosition.store (120000);
    EXPECT_EQ (playBlock().getMagnitude (0, kBlock), 0.0f) << "the second half was not";
}

// Samples that are not numbers in a file of float samples never reach the output.
TEST_F (SourceLoading, SamplesThatAreNotNumbersBecomeSilence)
{
    auto garbage = signals::constant (2, 4800, 0.5f);
    for (int i = 0; i < 4800; i += 7)
        garbage.setSample (i % 2, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());
    juce::WavAudioFormat wav;
    const auto file = temp.folder.getChildFile ("garbage.wav");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (garbage, 0, garbage.getNumSamples());
    }
    ASSERT_EQ (load (1, file).kind, Kind::loaded);
    for (const auto mode : { Mode::Audio1, Mode::Blended })
    {
        processor->setPlayMode (mode);
        for (int b = 0; b < 12; ++b)
        {
            const auto out = playBlock();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << (int) mode << " block " << b;
        }
    }
}

// A request for which no thread can start is refused, naming its file, and leaves the loader as it
// was: a new device rate never needs a thread to start, and the next request starts one.
TEST (SourceLoader, ARequestNoThreadCanStartForIsRefusedNamingItsFile)
{
    const auto formats = std::make_shared<juce::AudioFormatManager>();
    formats->registerBasicFormats();
    int starts = 0;
    const auto failingFirstStart = [&starts] (std::function<void()> work)
    {
        if (++starts == 1)
            throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
        return std::thread (std::move (work));
    };
    std::atomic<int> handovers { 0 };
    SourceLoader loader (formats, kRate, [&handovers] (int, StandalonePlayer::Playback&, bool) { ++handovers; },
                         [] (const juce::String&) {}, failingFirstStart);
    samplefolder::TemporaryFolder temp;
    const auto file = samplefolder::writeWav (temp.folder.getChildFile ("first.wav"), signals::noise (2, 4800, 0.5f), kRate);
    const auto requestAndWait = [&loader, &file]
    {
        std::promise<StandalonePlayer::LoadOutcome> answered;
        auto outcome = answered.get_future();
        loader.request (0, { file, nullptr, 0.0 }, [&answered] (const StandalonePlayer::LoadOutcome& o) { answered.set_value (o); });
        return outcome.get();
    };

    const auto refused = requestAndWait();
    EXPECT_EQ (refused.kind, Kind::refused);
    EXPECT_EQ (refused.why, "\"first.wav\" could not be read: no thread could be started for it and was not loaded.");
    EXPECT_FALSE (loader.busy());
    EXPECT_NO_THROW (loader.setRate (2.0 * kRate));
    EXPECT_FALSE (loader.busy());

    EXPECT_EQ (requestAndWait().kind, Kind::loaded);
    EXPECT_EQ (handovers.load(), 1);
    EXPECT_EQ (starts, 2);
}
