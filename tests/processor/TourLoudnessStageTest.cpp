/*
 * Drives the stage with blocks of a known level and checks its envelope, its gain and the output
 * peaks. The stage keeps its state from one process call to the next, so a test that calls run
 * twice on one stage continues where the first signal left off. Each test builds its own stage and
 * therefore starts from fresh state.
 */
#include <gtest/gtest.h>
#include "SignalTools.h"

#include "processor/TourLoudnessStage.h"

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480;

    // Runs a constant-amplitude signal (alternating sign) through the stage for some seconds;
    // returns the largest output magnitude of the last block and of the whole run.
    struct Run
    {
        float lastBlockPeak = 0.0f, overallPeak = 0.0f;
    };

    Run run (TourLoudnessStage& stage, float amplitude, double seconds, bool active = true)
    {
        Run result;
        // A second is 48000 / 480 = 100 blocks, so 0.5 s gives 50; a leftover part of a block is
        // dropped.
        for (int b = 0; b < (int) (seconds * kRate / kBlock); ++b)
        {
            auto block = signals::constant (2, kBlock, amplitude);
            for (int i = 1; i < kBlock; i += 2)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, -amplitude);
            stage.process (block, kRate, active);
            result.lastBlockPeak = block.getMagnitude (0, kBlock);
            result.overallPeak = std::max (result.overallPeak, result.lastBlockPeak);
        }
        return result;
    }
}

TEST (TourLoudnessStage, SteadySignalSettlesUnderTheCeiling)
{
    TourLoudnessStage stage;
    const auto settled = run (stage, 0.4f, 10.0);
    EXPECT_NEAR (stage.envelope(), 0.4f, 1.0e-3f);
    // The single-precision smoothing comes to rest a few thousandths short of its target.
    EXPECT_NEAR (stage.gain(), 2.0f, 1.0e-2f);
    EXPECT_NEAR (settled.lastBlockPeak, 0.891f, 1.0e-3f);
}

TEST (TourLoudnessStage, SilenceRaisesTheGainAndABurstIsHeldAtOnce)
{
    TourLoudnessStage stage;
    const auto quiet = run (stage, 0.0f, 5.0);
    EXPECT_EQ (quiet.overallPeak, 0.0f);
    EXPECT_GT (stage.gain(), 5.0f);
    EXPECT_LE (stage.gain(), 6.0f);

    // The same stage carries its raised gain of 5 to 6 into the burst. overallPeak is checked
    // rather than the last block, so an overshoot in the very first block fails too.
    const auto burst = run (stage, 1.0f, 0.5);
    EXPECT_LE (burst.overallPeak, 0.891f + 1.0e-5f);
    const auto louder = run (stage, 3.0f, 0.2);
    EXPECT_LE (louder.overallPeak, 1.0f);
}

TEST (TourLoudnessStage, EveryTourStartsFromUnityGain)
{
    TourLoudnessStage stage;
    run (stage, 0.05f, 3.0);
    ASSERT_GT (stage.gain(), 2.0f);

    auto untouched = signals::constant (2, kBlock, 0.3f);
    stage.process (untouched, kRate, false);
    EXPECT_EQ (untouched.getMagnitude (0, kBlock), 0.3f) << "an inactive stage leaves the block alone";

    // One sample leaves the gain no time to move, so a value near 1 shows that the inactive block
    // discarded the gain above 2.
    auto first = signals::constant (2, 1, 0.05f);
    stage.process (first, kRate, true);
    EXPECT_NEAR (stage.gain(), 1.0f, 1.0e-3f);
}
