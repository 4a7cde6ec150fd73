/*
 * Drives the standalone processor's player block by block and checks position, clock, mode, meters
 * and output after each step. Tests load sources and set modes through the processor's setters,
 * then call playBlock, which stands in for the audio callback. Two counters matter: playPosition
 * follows the source and wraps with it, while playedSamples is the clock that modulators follow
 * and counts in blended mode only. A rewind asked for by a setter shows at once in
 * playerPosition() and playerClock(), but reaches the raw counters only when the next block runs.
 */
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "SignalTools.h"
#include "StandaloneProcessor.h"

#include "processor/ClipAudioCapture.h"

#include <cmath>
#include <vector>

using Mode = KorvaneAudioProcessor::PlayMode;
using standalone::kBlock;
using standalone::kRate;

// Holds the player's source lock, as the message thread does while it swaps a file in.
struct SourceLockHolder
{
    // The lock is taken here and given back when the holder is destroyed, so the holder's scope
    // decides how long the player is kept from its sources.
    explicit SourceLockHolder (KorvaneAudioProcessor& p) : lock (p.sourceLock) {}
    const juce::SpinLock::ScopedLockType lock;
};

namespace
{
    struct ExpectedBlock
    {
        // Not used when played is 0, since expectedSample then returns silence for the whole
        // block.
        int firstIndex;    // source index of the block's first sample
        int played;        // samples taken from the source; the rest is silence
        // Already wrapped when looping: two blocks of 512 over 1000 samples leave 1024 - 1000 =
        // 24.
        int positionAfter;
        // Grows by whole blocks in blended mode, even when the source gives fewer samples: the
        // 488-sample last block still takes it from 512 to 1024. The dry modes leave it at 0.
        juce::int64 clockAfter;
        Mode modeAfter;
    };

    // Blended and dry playback end differently. A blended source that runs out keeps its mode for
    // that block, with the position at 1000, and the next block stops and rewinds. A dry source
    // stops and rewinds in the very block where it runs out.
    struct PlayerCase
    {
        const char* name;
        Mode mode;
        bool loop;
        int sourceLength;
        std::vector<ExpectedBlock> blocks;
    };

    // Player sources of 1000 (700 for source 2) samples played in 512-sample blocks.
    const std::vector<PlayerCase> playerCases {
        { "blended, looped", Mode::Blended, true, 1000,
          { { 0, 512, 512, 512, Mode::Blended }, { 512, 512, 24, 1024, Mode::Blended }, { 24, 512, 536, 1536, Mode::Blended } } },
        { "blended, once", Mode::Blended, false, 1000,
          { { 0, 512, 512, 512, Mode::Blended }, { 512, 488, 1000, 1024, Mode::Blended }, { 0, 0, 0, 0, Mode::Stopped } } },
        { "source 1 dry, looped", Mode::Audio1, true, 1000,
          { { 0, 512, 512, 0, Mode::Audio1 }, { 512, 512, 24, 0, Mode::Audio1 }, { 24, 512, 536, 0, Mode::Audio1 } } },
        { "source 1 dry, once", Mode::Audio1, false, 1000,
          { { 0, 512, 512, 0, Mode::Audio1 }, { 512, 488, 0, 0, Mode::Stopped }, { 0, 0, 0, 0, Mode::Stopped } } },
        { "source 2 dry, looped", Mode::Audio2, true, 700,
          { { 0, 512, 512, 0, Mode::Audio2 }, { 512, 512, 324, 0, Mode::Audio2 } } },
        { "source 2 dry, once", Mode::Audio2, false, 700,
          { { 0, 512, 512, 0, Mode::Audio2 }, { 512, 188, 0, 0, Mode::Stopped } } },
        { "stopped", Mode::Stopped, true, 1000, { { 0, 0, 0, 0, Mode::Stopped } } },
    };

    // Sample j of a block that played `played` samples from `firstIndex` of a source of `length`.
    float expectedSample (int channel, int j, const ExpectedBlock& block, int length)
    {
        // The modulo follows a loop wrap inside a block: with firstIndex 512 and length 1000, j =
        // 488 reads index 0 again. Without looping, played ends the block before the wrap, so the
        // modulo changes nothing.
        return j < block.played ? standalone::sourceValue (channel, (block.firstIndex + j) % length) : 0.0f;
    }

    // Reads channel 0 alone, and gives 0 for a block that played nothing, which is what the meters
    // must show once the player has stopped.
    float expectedPeak (const ExpectedBlock& block, int length)
    {
        float peak = 0.0f;
        for (int j = 0; j < block.played; ++j)
            peak = std::max (peak, std::abs (expectedSample (0, j, block, length)));
        return peak;
    }

    using StandalonePlay = standalone::Player;
}

TEST_F (StandalonePlay, PlaysLoopsAndStopsAsTheTableSays)
{
    for (const auto& c : playerCases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own processor, so no position, clock or source carries over.
        // GoogleTest calls SetUp once per test, not per loop pass, so it is called by hand after
        // the swap.
        processor = standalone::makeProcessor();
        SetUp();
        const auto source = standalone::indexedSource (2, c.sourceLength);
        // Only the source that the mode plays is loaded. It comes at the device rate, so it is not
        // resampled and the table's indices match its samples one to one.
        ASSERT_TRUE ((c.mode == Mode::Audio2 ? processor->setAudio2Buffer (source, kRate)
                                              : processor->setAudio1Buffer (source, kRate)).wasOk());
        processor->loopEnabled = c.loop;
        processor->setPlayMode (c.mode);

        for (size_t b = 0; b < c.blocks.size(); ++b)
        {
            SCOPED_TRACE ("block " + std::to_string (b));
            const auto& expected = c.blocks[b];
            const auto out = playBlock();
            EXPECT_EQ (processor->playPosition.load(), expected.positionAfter);
            EXPECT_EQ (processor->playedSamples.load(), expected.clockAfter);
            EXPECT_EQ (processor->playMode.load(), expected.modeAfter);
            // What the engine was fed shows in the input meter; the dry modes play the source as it is.
            const float peak = expectedPeak (expected, c.sourceLength);
            // The two meters exclude each other: source 2 played dry shows only in audio2Level,
            // and in the other modes only inputLevel moves.
            EXPECT_FLOAT_EQ (processor->inputLevel.load(), c.mode == Mode::Audio2 ? 0.0f : peak);
            EXPECT_FLOAT_EQ (processor->audio2Level.load(), c.mode == Mode::Audio2 ? peak : 0.0f);
            // Blended output has been through the engine and cannot be compared with the source
            // sample by sample. The stopped case is not skipped, so its block is checked for exact
            // silence.
            if (c.mode == Mode::Blended)
                continue;
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < kBlock; ++j)
                    ASSERT_EQ (out.getSample (ch, j), expectedSample (ch, j, expected, c.sourceLength)) << "sample " << j;
        }
    }
}

TEST_F (StandalonePlay, MonoSourcePlaysOnBothChannels)
{
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (1, 1000), kRate).wasOk());
    processor->setPlayMode (Mode::Audio1);
    const auto out = playBlock();
    for (int j = 0; j < kBlock; ++j)
    {
        ASSERT_EQ (out.getSample (0, j), standalone::sourceValue (0, j));
        ASSERT_EQ (out.getSample (1, j), standalone::sourceValue (0, j));
    }
    // The last sample of the block is expected to be its peak, as the test source's values rise
    // with the index.
    EXPECT_FLOAT_EQ (processor->inputLevel.load(), standalone::sourceValue (0, kBlock - 1));
}

// Having no source is not the same as reaching the end of one: the mode stays blended, yet the
// clock does not count the block and remains at 0 instead of 512.
TEST_F (StandalonePlay, EmptySourceIsSilentButKeepsItsMode)
{
    processor->setPlayMode (Mode::Blended);
    const auto out = playBlock();
    EXPECT_EQ (out.getMagnitude (0, kBlock), 0.0f);
    EXPECT_EQ (processor->playMode.load(), Mode::Blended);
    EXPECT_EQ (processor->playedSamples.load(), 0);
}

// A file at another rate plays at its own pitch and tempo on the device's rate, and again after
// the device's rate changes; the file's own rate stays known for display.
TEST_F (StandalonePlay, FilesAreConvertedToTheDeviceRate)
{
    // Bars index 0 and divider index 0 give modulator 0 the cycle whose length is checked further
    // down, after the device rate has changed.
    set (ParamIDs::seqBarsFor[0], 0);
    set (ParamIDs::seqDivFor[0], 0);
    const auto oneKilohertz = [] (double rate) { return signals::sine (1, (int) rate, 1000.0, rate, 0.5f); };
    ASSERT_TRUE (processor->setAudio1Buffer (oneKilohertz (44100.0), 44100.0).wasOk());
    // One second of audio stays one second: 44100 samples at 44.1 kHz become 48000 at the device
    // rate.
    EXPECT_EQ (processor->getBlendedLength(), 48000);
    EXPECT_EQ (processor->getSourceFileSampleRate (1), 44100.0);

    const auto measuredHz = [this] (double deviceRate)
    {
        // Setting the mode that is already set rewinds nothing, so passing through Stopped makes
        // every measurement start at the beginning of the source.
        processor->setPlayMode (Mode::Stopped);
        playBlock();
        processor->setPlayMode (Mode::Audio1);
        std::vector<float> played;
        for (int b = 0; b < 8; ++b)
        {
            const auto out = playBlock();
            played.insert (played.end(), out.getReadPointer (0), out.getReadPointer (0) + kBlock);
        }
        // Rising zero crossings, interpolated, over the whole stretch.
        double first = -1.0, last = -1.0;
        // Measures over whole periods: n crossings enclose n - 1 of them. The eight blocks hold
        // 4096 samples, about 85 periods of 48 samples at 48 kHz, or about 42 periods of 96 at 96
        // kHz. At least two crossings are needed for the division.
        int crossings = 0;
        for (size_t i = 1; i < played.size(); ++i)
        {
            if (played[i - 1] < 0.0f && played[i] >= 0.0f)
            {
                // Places the crossing on the straight line between the two samples. With -0.02
                // before and 0.06 after, the fraction is -0.02 / -0.08 = 0.25 of a sample past i -
                // 1. Whole-sample positions would make the result too coarse for the 0.5 Hz
                // tolerance.
                const double at = (double) (i - 1) + played[i - 1] / (played[i - 1] - played[i]);
                first = first < 0.0 ? at : first;
                last = at;
                ++crossings;
            }
        }
        return (crossings - 1) * deviceRate / (last - first);
    };
    EXPECT_NEAR (measuredHz (kRate), 1000.0, 0.5);
    const auto out = playBlock();
    EXPECT_NEAR (out.getMagnitude (0, kBlock), 0.5f, 0.01f);

    processor->prepareToPlay (96000.0, kBlock);
    // The sources are converted anew for the new rate, and the lengths below hold only once that
    // has finished, hence the wait.
    standalone::waitForSources (*processor);
    EXPECT_EQ (processor->getBlendedLength(), 96000);
    EXPECT_NEAR (measuredHz (96000.0), 1000.0, 0.5);
    EXPECT_EQ (processor->getSourceFileSampleRate (1), 44100.0);

    // Source 2 at yet another rate changes nothing of source 1 or the clock's rate.
    ASSERT_TRUE (processor->setAudio2Buffer (oneKilohertz (22050.0), 22050.0).wasOk());
    EXPECT_EQ (processor->getBlendedLength(), 96000);
    // The cycle lasts two seconds, 192000 samples at 96 kHz. Loading a 22050 Hz file must not
    // bring that rate into the clock.
    EXPECT_EQ (processor->getStandaloneCycleLengthSamples (0), 192000);
    EXPECT_EQ (processor->getSourceLength (2), 96000);
    EXPECT_EQ (processor->getSourceFileSampleRate (2), 22050.0);
}

// A new device rate keeps the player where it was in the music, position and clock alike.
TEST_F (StandalonePlay, DeviceRateChangeKeepsThePlace)
{
    ASSERT_TRUE (processor->setAudio1Buffer (signals::noise (2, 10000, 0.5f), kRate).wasOk());
    processor->setPlayMode (Mode::Blended);
    for (int b = 0; b < 3; ++b)
        playBlock();
    processor->prepareToPlay (2.0 * kRate, kBlock);
    // Three blocks at the old rate are 1536 samples, the same moment as 3072 samples at twice the
    // rate. This is read before the wait, so the place must be right even if the conversion is
    // still going on.
    EXPECT_EQ (processor->playerPosition(), 6 * kBlock);
    EXPECT_EQ (processor->playerClock(), 6 * kBlock);
    standalone::waitForSources (*processor);
    playBlock();
    // One more block moves on from the scaled place. The source is now about 20000 samples long,
    // so 3584 is reached without a wrap.
    EXPECT_EQ (processor->playPosition.load(), 7 * kBlock);
    EXPECT_EQ (processor->playedSamples.load(), 7 * kBlock);
}

TEST_F (StandalonePlay, RefusedSourcesLeaveTheOldOnePlaying)
{
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (2, 1000), kRate).wasOk());
    struct Refused { const char* name; int length; double rate; const char* says; };
    // NaN has its own row because every ordered comparison with it is false, so a plain
    // below-or-above range test would let it through. The last row is one sample over 600 seconds
    // at 8000 Hz, and its length message shows that 8000 Hz itself is an accepted rate.
    for (const auto& r : { Refused { "no rate", 100, 0.0, "sample rate" }, Refused { "NaN rate", 100, std::nan (""), "sample rate" },
                           Refused { "below 8 kHz", 100, 7999.0, "sample rate" }, Refused { "above 768 kHz", 100, 768001.0, "sample rate" },
                           Refused { "over ten minutes", 600 * 8000 + 1, 8000.0, "longer than 10 minutes" } })
    {
        SCOPED_TRACE (r.name);
        const auto result = processor->setAudio1Buffer (signals::constant (1, r.length, 0.5f), r.rate);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("The sample ")) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (r.says)) << result.getErrorMessage();
        // A refusal must leave both the old samples and the old file rate in place, not just
        // return an error.
        EXPECT_EQ (processor->getBlendedLength(), 1000);
        EXPECT_EQ (processor->getSourceFileSampleRate (1), kRate);
    }
}

// The rewind of a new play mode is carried out by the audio thread; until then the player clock
// reads as rewound.
TEST_F (StandalonePlay, RewindsAreServedByTheAudioThread)
{
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (2, 5000), kRate).wasOk());
    processor->setPlayMode (Mode::Blended);
    for (int b = 0; b < 3; ++b)
        playBlock();
    EXPECT_EQ (processor->playerClock(), 3 * kBlock);

    processor->setPlayMode (Mode::Blended);
    EXPECT_EQ (processor->playerClock(), 3 * kBlock) << "the same mode rewinds nothing";

    processor->setPlayMode (Mode::Audio1);
    EXPECT_EQ (processor->playerClock(), 0);
    EXPECT_EQ (processor->playerPosition(), 0);
    // The raw counters still hold 1536 while the two getters already read 0, so code that shows
    // the player's place should use the getters.
    EXPECT_EQ (processor->playedSamples.load(), 3 * kBlock) << "left to the audio thread";
    EXPECT_EQ (processor->playPosition.load(), 3 * kBlock);
    const auto out = playBlock();
    EXPECT_EQ (out.getSample (0, 0), standalone::sourceValue (0, 0));
    EXPECT_EQ (processor->playPosition.load(), kBlock);
    // Stays at 0 after a full block because dry playback does not run the clock, although the
    // position has moved to 512.
    EXPECT_EQ (processor->playedSamples.load(), 0);

    // Loading source 2 restarts the position only; loading source 1 restarts the clock too.
    processor->setPlayMode (Mode::Blended);
    playBlock();
    playBlock();
    ASSERT_TRUE (processor->setAudio2Buffer (standalone::indexedSource (2, 700), kRate).wasOk());
    EXPECT_EQ (processor->playerPosition(), 0);
    // The clock keeps its 1024 samples, so synced modulators go on without a jump, and the next
    // block takes it to 1536.
    EXPECT_EQ (processor->playerClock(), 2 * kBlock);
    playBlock();
    EXPECT_EQ (processor->playPosition.load(), kBlock);
    EXPECT_EQ (processor->playedSamples.load(), 3 * kBlock);
    ASSERT_TRUE (processor->setAudio1Buffer (standalone::indexedSource (2, 5000), kRate).wasOk());
    EXPECT_EQ (processor->playerClock(), 0);
    playBlock();
    EXPECT_EQ (processor->playPosition.load(), kBlock);
    EXPECT_EQ (processor->playedSamples.load(), kBlock);
}

// While a file is being swapped in the block is silent, but the player clock keeps real time.
TEST_F (StandalonePlay, BusySourceLockGivesSilenceWhileTheClockRuns)
{
    ASSERT_TRUE (processor->setAudio1Buffer (signals::constant (2, 5000, 0.5f), kRate).wasOk());
    processor->setPlayMode (Mode::Blended);
    playBlock();
    const float levelBefore = processor->inputLevel.load();
    {
        const SourceLockHolder busy (*processor);
        // juce::SpinLock is not re-entrant and this same thread holds it, so a player that waited
        // for the lock would never return from here. It has to try the lock and give up.
        const auto out = playBlock();
        EXPECT_EQ (out.getMagnitude (0, kBlock), 0.0f);
        EXPECT_EQ (out.getMagnitude (1, kBlock), 0.0f);
    }
    // The clock counts the silent block and reaches 1024, while the position stays at 512, so
    // playback resumes without skipping any source samples. The input meter keeps its last reading
    // instead of dropping to zero.
    EXPECT_EQ (processor->playedSamples.load(), 2 * kBlock);
    EXPECT_EQ (processor->playPosition.load(), kBlock);
    EXPECT_EQ (processor->inputLevel.load(), levelBefore);
    EXPECT_EQ (processor->playMode.load(), Mode::Blended);
}

TEST_F (StandalonePlay, CycleLengthsFollowTheStandaloneTempo)
{
    struct Cycle { int barsIndex, dividerIndex; double bpm; int samples; };
    // At 120 bpm the first row is two seconds, or 96000 samples at 48 kHz. Divider index 3
    // quarters that and bars index 1 doubles it. The 1000 bpm row expects 38400, the length that
    // 300 bpm gives, so faster tempos are held at that limit.
    for (const auto& c : { Cycle { 0, 0, 120.0, 96000 }, Cycle { 0, 3, 120.0, 24000 }, Cycle { 1, 0, 120.0, 192000 },
                           Cycle { 0, 0, 60.0, 192000 }, Cycle { 0, 0, 1000.0, 38400 } })
    {
        set (ParamIDs::seqBarsFor[2], (float) c.barsIndex);
        set (ParamIDs::seqDivFor[2], (float) c.dividerIndex);
        processor->standaloneBpm = c.bpm;
        EXPECT_EQ (processor->getStandaloneCycleLengthSamples (2), c.samples) << c.bpm;
    }
}

// The modulators follow the player clock: a synced one sits at clock / cycle, across loop wraps.
TEST_F (StandalonePlay, SyncedModulatorsRunOnThePlayerClock)
{
    constexpr int volume = 11;
    set (ParamIDs::modsEnabled, 1);
    set (ParamIDs::seqEnabledFor[volume], 1);
    set (ParamIDs::modSyncFor[volume], 1);
    set (ParamIDs::seqBarsFor[volume], 0);
    set (ParamIDs::seqDivFor[volume], 3);
    ASSERT_TRUE (processor->setAudio1Buffer (signals::constant (2, 1000, 0.25f), kRate).wasOk());
    processor->setPlayMode (Mode::Blended);

    // Sixty blocks are 30720 samples, enough to pass the end of the 24000-sample cycle once and
    // the 1000-sample source many times.
    for (int b = 0; b < 60; ++b)
    {
        playBlock();
        // The phase published by a block belongs to its first sample, so the clock is taken before
        // the block is counted. Block 47 starts at 24064, which wraps to 64.
        const double clockAtStart = (double) (b * kBlock % 24000);
        ASSERT_NEAR (processor->modPhase[volume].load(), clockAtStart / 24000.0, 1.0e-12) << b;
    }
    EXPECT_TRUE (processor->liveModActive[volume].load());
}

TEST_F (StandalonePlay, DeviceOpenFollowsPrepareAndRelease)
{
    // A new processor is used so that the state before the first prepareToPlay can be checked too.
    auto fresh = standalone::makeProcessor();
    EXPECT_FALSE (fresh->isAudioDeviceOpen());
    fresh->prepareToPlay (kRate, kBlock);
    EXPECT_TRUE (fresh->isAudioDeviceOpen());
    fresh->releaseResources();
    EXPECT_FALSE (fresh->isAudioDeviceOpen());
}

TEST_F (StandalonePlay, BlockLargerThanPreparedIsSilentAndAllocatesNothing)
{
    ASSERT_TRUE (processor->setAudio1Buffer (signals::constant (2, 5000, 0.5f), kRate).wasOk());
    processor->setPlayMode (Mode::Blended);
    // Twice the prepared size. The buffer is built before counting starts, as its own allocation
    // must not be included.
    juce::AudioBuffer<float> block (2, 2 * kBlock);
    block.clear();
    long allocations = 0;
    {
        // The local variable does not hide the namespace of the same name, because a name before
        // :: is looked up among namespaces and types only. The count is copied out so that the
        // test macros run outside the counted scope.
        allocations::ScopedCounter counter;
        processor->processBlock (block, midi);
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (block.getMagnitude (0, 2 * kBlock), 0.0f);
}

// Every mode, with modulators moving, the tour stage on and a clip recording: no allocation.
TEST_F (StandalonePlay, AudioThreadAllocatesNothing)
{
    set (ParamIDs::modsEnabled, 1);
    for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
    {
        set (ParamIDs::seqEnabledFor[m], 1);
        // Odd modulators are synced to the clock and even ones run free, so both paths are
        // exercised. The alternating step values keep the modulation moving.
        set (ParamIDs::modSyncFor[m], m % 2);
        for (int s = 0; s < 16; ++s)
            processor->setStepValue (m, s, s % 2 == 0 ? 0.5f : -0.5f);
    }
    // At 44.1 kHz this source needs conversion and becomes about 3265 samples long; source 2 is
    // mono and already at the device rate.
    ASSERT_TRUE (processor->setAudio1Buffer (signals::noise (2, 3000, 0.5f), 44100.0).wasOk());
    ASSERT_TRUE (processor->setAudio2Buffer (signals::noise (1, 2000, 0.5f), kRate).wasOk());
    processor->tourMasterActive = true;
    KorvaneAudioProcessor::ClipAudioCapture capture;
    // Room for four blocks, fewer than the six played in each mode. The processor is given only
    // the address, so the capture has to stay alive until it is withdrawn below.
    capture.buffer.setSize (2, 4 * kBlock);
    capture.buffer.clear();
    processor->publishClipCapture (&capture);
    processor->setPlayMode (Mode::Blended);
    playBlock(); // the engine's first block in a mode may size nothing, but warm it anyway

    for (const auto mode : { Mode::Blended, Mode::Audio1, Mode::Audio2, Mode::Stopped })
    {
        // For the first mode this changes nothing, so playback goes on from the warm-up block:
        // seven blocks, 3584 samples, run past the end of source 1. In the source 2 pass, 3072
        // samples run past its 2000. Reaching the end is therefore counted as well.
        processor->setPlayMode (mode);
        juce::AudioBuffer<float> block (2, kBlock);
        long allocations = 0;
        {
            allocations::ScopedCounter counter;
            for (int b = 0; b < 6; ++b)
                processor->processBlock (block, midi);
            allocations = counter.allocations();
        }
        EXPECT_EQ (allocations, 0) << (int) mode;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < kBlock; ++j)
                ASSERT_TRUE (std::isfinite (block.getSample (c, j)));
    }
    // Withdrawing hands back the published pointer, and written is read only after that, when the
    // processor no longer holds the capture.
    EXPECT_EQ (processor->withdrawClipCapture(), &capture);
    EXPECT_GT (capture.written, 0);
}
