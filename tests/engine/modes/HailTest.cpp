/*
 * Follows input through RelayFamily, which cuts the signal into chunks and plays each one live or
 * replays an earlier one. A ramp makes output samples name their source, and playedChunks turns a
 * render into a list of chunk numbers to compare with the pattern; constant input shows fades and
 * panning instead. Chunk position and history carry over between runs, so cases use a new family,
 * or markStale where the restart itself is tested.
 */
#include "ModeRender.h"

using namespace moderender;

namespace
{
    constexpr int kChunk = 48; // Time 1 ms at 48 kHz

    // Ramp input: every sample value is unique, so an output value names the input sample it came from.
    constexpr float kStep = 1.0f / 1048576.0f;

    juce::AudioBuffer<float> ramp (int channels, int samples)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, (float) (i + 1) * kStep);
        return b;
    }

    // The ramp starts at one step, not at 0, so silence comes back as -1 and cannot be mistaken
    // for input sample 0.
    int sourceIndex (float value)
    {
        return (int) std::lround (value / kStep) - 1;
    }

    RelayParams hardCuts (int pattern)
    {
        RelayParams p;
        p.pattern = pattern;
        // An index at or past the end of the pattern table stands for random mode, so callers pass
        // relayPatternCount() to get it.
        p.random = pattern >= relayPatternCount();
        p.relayTime = 1;
        // A fade would mix two source samples, and the sum would no longer name either of them.
        p.relayCrossfade = 0;
        return p;
    }

    BlockFn hailRun (RelayFamily& hail, const RelayParams& p, double rate = kRate)
    {
        // The family is held by reference and must outlive the returned function; parameters and
        // rate are copied.
        return [&hail, p, rate] (juce::AudioBuffer<float>& block, int n) { hail.run (block, block, block, n, rate, p); };
    }

    // The input chunk each output chunk plays, or -1 when the chunk is not one whole input chunk.
    std::vector<int> playedChunks (const juce::AudioBuffer<float>& out, int chunkLength)
    {
        std::vector<int> chunks;
        for (int start = 0; start + chunkLength <= out.getNumSamples(); start += chunkLength)
        {
            const int first = sourceIndex (out.getSample (0, start));
            // With 48-sample chunks, a first index of 96 gives chunk 2, while 50 gives -1 because
            // it starts inside a chunk. Silence has index -1, which leaves a remainder and gives
            // -1 too.
            int played = first % chunkLength == 0 ? first / chunkLength : -1;
            for (int i = 0; i < chunkLength; ++i)
                if (sourceIndex (out.getSample (0, start + i)) != first + i)
                    played = -1;
            chunks.push_back (played);
        }
        return chunks;
    }
}

TEST (Hail, ChunksRepeatAsThePatternSays)
{
    struct Case { int pattern; std::vector<int> played; };
    // 1 plays the current chunk and 2 repeats the one before. "11212" gives 0, 1, then 1 again,
    // then 3, not 2: input that arrives during a repeat is skipped. The pattern then starts over
    // at chunk 5.
    const Case cases[] = {
        { 0, { 0, 0, 2, 2, 4, 4, 6, 6, 8, 8 } },            // "12"
        { 5, { 0, 1, 1, 3, 3, 5, 6, 6, 8, 8 } },            // "11212"
        { 71, { 0, 0, 0, 0, 4, 4, 4, 4, 8, 8 } },           // "1222": a run of repeats replays one chunk
        { 48, { 0, 1, 2, 3, 4, 5, 6, 7, 7, 9 } },           // "111111112"
        { 59, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 } },           // "122222222"
    };
    for (const auto& c : cases)
    {
        RelayFamily hail;
        hail.prepare (2, kRate, kBlock);
        const auto out = renderInBlocks (ramp (2, kChunk * 10), hailRun (hail, hardCuts (c.pattern)));
        EXPECT_EQ (playedChunks (out, kChunk), c.played) << "pattern " << c.pattern;
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << "channels cut alike without Stereo";
    }
}

TEST (Hail, RandomModeRepeatsAboutHalfTheChunks)
{
    RelayFamily hail;
    hail.prepare (1, kRate, kBlock);
    const int chunks = 400;
    const auto played = playedChunks (renderInBlocks (ramp (1, kChunk * chunks), hailRun (hail, hardCuts (relayPatternCount()))), kChunk);
    int repeats = 0;
    for (int j = 0; j < chunks; ++j)
    {
        // Fails on -1 as well, so each random chunk must be one whole input chunk. The next check
        // rules out chunks that have not arrived yet.
        ASSERT_GE (played[(size_t) j], 0);
        ASSERT_LE (played[(size_t) j], j);
        repeats += played[(size_t) j] < j ? 1 : 0;
    }
    // 200 repeats are expected, give or take 50. Fair coin flips would stray by about 10, so the
    // limits leave ample room.
    EXPECT_NEAR (repeats, chunks / 2, chunks / 8);
}

TEST (Hail, CrossfadesAreEqualPowerOverHalfAChunk)
{
    // Constant input replayed against itself: an equal-power crossfade rises to sqrt 2 halfway.
    const float level = kMinus30Dbfs;
    const int chunk = 480; // Time 10 ms
    for (const float crossfade : { 0.0f, 100.0f })
    {
        RelayFamily hail;
        hail.prepare (1, kRate, kBlock);
        auto p = hardCuts (0);
        p.relayTime = 10;
        p.relayCrossfade = crossfade;
        const auto out = renderInBlocks (signals::constant (1, chunk * 8, level), hailRun (hail, p));

        int faded = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            faded += std::abs (out.getSample (0, i) - level) > 0.05f * level ? 1 : 0;
        if (crossfade > 0)
        {
            // Halfway, both gains are about 0.707, and since old and new chunk hold the same
            // constant they add up to 1.414 times the level.
            EXPECT_NEAR (signals::peak (out), std::sqrt (2.0f) * level, 0.01f * level);
            // A fade lasts at most 240 of the 480 samples in a chunk, so more than 960 faded
            // samples takes at least five fades.
            EXPECT_GT (faded, 2 * chunk) << "each change fades over most of half a chunk";
        }
        else
        {
            EXPECT_EQ (faded, 0) << "Crossfade 0 switches at once";
        }
    }
}

TEST (Hail, Stereo100SilencesOneSidePerChunk)
{
    RelayFamily hail;
    hail.prepare (2, kRate, kBlock);
    auto p = hardCuts (5);
    p.relayStereo = 100;
    const int chunks = 40;
    const auto out = renderInBlocks (signals::constant (2, kChunk * chunks, kMinus30Dbfs), hailRun (hail, p));

    int leftSilent = 0, rightSilent = 0;
    for (int j = 0; j < chunks; ++j)
    {
        const float left = out.getMagnitude (0, j * kChunk, kChunk), right = out.getMagnitude (1, j * kChunk, kChunk);
        EXPECT_EQ (std::min (left, right), 0.0f) << "chunk " << j;
        // The side that stays open keeps its plain level, so panning must not boost it to make up
        // for the silent one.
        EXPECT_FLOAT_EQ (std::max (left, right), kMinus30Dbfs) << "chunk " << j;
        leftSilent += left == 0.0f ? 1 : 0;
        rightSilent += right == 0.0f ? 1 : 0;
    }
    // Each side must fall silent in more than 8 of the 40 chunks, so panning that always favours
    // one side fails.
    EXPECT_GT (leftSilent, chunks / 5);
    EXPECT_GT (rightSilent, chunks / 5);

    RelayFamily mono;
    mono.prepare (1, kRate, kBlock);
    const auto single = renderInBlocks (signals::constant (1, kChunk * chunks, kMinus30Dbfs), hailRun (mono, p));
    EXPECT_FLOAT_EQ (single.getMagnitude (0, 0, single.getNumSamples()), kMinus30Dbfs);
    EXPECT_FLOAT_EQ (std::abs (single.getSample (0, 0)), kMinus30Dbfs) << "one channel is never panned";
}

TEST (Hail, RepeatsAndFreezesReadOnlyRecentHistory)
{
    // Freeze 100 reaches up to 50 chunks back from the very first chunks; the read positions must
    // wrap inside the history, also when run at a higher rate than prepared.
    struct Case { double preparedRate, runRate; };
    for (const Case c : { Case { kRate, kRate }, Case { 44100.0, 96000.0 } })
    {
        RelayFamily hail;
        hail.prepare (1, c.preparedRate, kBlock);
        RelayParams p;
        p.relayTime = 100;
        p.relayFreeze = 100;
        p.relayCrossfade = 0;
        // Six seconds outlast the history at both rates, so the ring wraps: 288000 samples against
        // 240000, and 576000 against 220500.
        const int samples = (int) (6 * c.runRate);
        const auto out = renderInBlocks (ramp (1, samples), hailRun (hail, p, c.runRate));
        // The history is sized by the prepared rate: 50 x 4410 = 220500 samples in the second
        // case. Fifty chunks at 96 kHz would need 480000, so the reach back has to be limited.
        const int history = 50 * (int) std::ceil (0.1 * c.preparedRate);
        for (int i = 0; i < samples; ++i)
        {
            const int from = sourceIndex (out.getSample (0, i));
            ASSERT_LE (from, i) << "sample " << i;
            // Silence reads as -1, which passes only while i is still smaller than the history.
            ASSERT_GE (from, i - history) << "sample " << i;
        }
    }
}

TEST (Hail, StaleModeRestartsFromSilence)
{
    RelayFamily hail;
    hail.prepare (2, kRate, kBlock);
    RelayParams p;
    // Pattern 0 is "12", so its second chunk is a replay and would bring back old history if any
    // were left.
    p.pattern = 0;
    expectStaleRestartsFromSilence (hailRun (hail, p), [&] { hail.markStale(); });
}

TEST (Hail, ReselectedHailStartsWithALiveChunk)
{
    RelayFamily hail;
    hail.prepare (1, kRate, kBlock);
    const auto run = hailRun (hail, hardCuts (0));
    renderInBlocks (signals::noise (1, kChunk * 10 + kChunk / 2, 0.5f), run); // stops inside a repeat
    hail.markStale();
    // The first run ends 24 samples into a chunk. If that position survived, the cuts would miss
    // the 48-sample grid and -1 would appear in the list.
    const std::vector<int> expected { 0, 0, 2, 2, 4, 4 };
    EXPECT_EQ (playedChunks (renderInBlocks (ramp (1, kChunk * 6), run), kChunk), expected);
}

TEST (Hail, RenderRepeatsAfterNewPrepare)
{
    BlendParams p;
    p.relay.pattern = relayPatternCount();
    // Random choices repeat only if prepare also restarts the random sequence.
    p.relay.random = true;
    p.relay.relayFreeze = 50;
    p.relay.relayStereo = 100;
    p.relay.relayTime = 5;
    expectRepeatsAfterPrepare (BlendMode::Relay, p);
}

TEST (Hail, NonFiniteInputCountsAsSilence)
{
    RelayFamily hail;
    hail.prepare (2, kRate, kBlock);
    RelayParams p;
    // Full Freeze replays older chunks, so a NaN kept in the history could come out long after the
    // input was normal again.
    p.relayFreeze = 100;
    expectFiniteWithNonFiniteInput (hailRun (hail, p));
}
