/*
 * Pins the contents of the mode tables: names and indices, menu order, output trims, relay
 * patterns and default parameters. The tests call the lookup functions directly and need no
 * engine. Trims are gains, so the dB cases convert them with 20 log10 before comparing.
 */
#include <gtest/gtest.h>
#include "engine/BlendParams.h"

#include <cmath>

TEST (Registry, ModeValuesClampToTheTable)
{
    EXPECT_STREQ (registryEntryForModeValue (0.0f).name, "Soft");
    EXPECT_STREQ (registryEntryForModeValue (27.9f).name, "Cloud");
    EXPECT_STREQ (registryEntryForModeValue (63.0f).name, "Cloud");
    EXPECT_STREQ (registryEntryForModeValue (-3.0f).name, "Soft");
    EXPECT_STREQ (registryEntryForModeValue (std::nanf ("")).name, "Soft");
    EXPECT_EQ (registryIndexForName ("Phase Swap"), 17);
    EXPECT_EQ (registryIndexForName ("phase swap"), -1);
}

TEST (Registry, CategoriesAreContiguousInMenuOrder)
{
    const char* order[] = { "Drive", "Time", "Spectral", "Math", "Granular" };
    int category = 0;
    for (const auto& row : kBlendModeRegistry)
    {
        // The index only moves forward, so a row that returns to an earlier category runs it up to
        // 5. The assertion then leaves the test before order[5] is read.
        while (std::string (row.category) != order[category])
            ASSERT_LT (++category, 5) << row.name;
    }
}

TEST (Registry, TrimsFollowModeAndSetting)
{
    BlendParams p;
    p.math.op = MathOp::Multiply;
    EXPECT_FLOAT_EQ (outputTrimFor (BlendMode::Math, p), 1.99f);
    p.math.op = MathOp::SignMultiply;
    EXPECT_FLOAT_EQ (outputTrimFor (BlendMode::Math, p), 2.04f);
    p.math.op = MathOp::Divide;
    EXPECT_FLOAT_EQ (outputTrimFor (BlendMode::Math, p), 0.51f);

    struct Case { float distortion; float db; };
    // The 12.5 case guards a bend in the curve: a straight line from 0 to 50 would give 0.49 -
    // 11.2275 / 4 = -2.32 dB there, not -2.67.
    for (const Case c : { Case { 0, 0.49f }, Case { 50, -10.7375f }, Case { 100, -14.7575f }, Case { 12.5f, -2.67f } })
    {
        p.spectralGate.sgDistortion = c.distortion;
        EXPECT_NEAR (20.0f * std::log10 (outputTrimFor (BlendMode::SpectralGate, p)), c.db, 0.01f) << c.distortion;
    }

    p.drive.drvAmount = 100;
    EXPECT_NEAR (20.0f * std::log10 (outputTrimFor (BlendMode::DriveFuzz, p)), -9.22f, 0.001f);
    EXPECT_FLOAT_EQ (outputTrimFor (BlendMode::Loophole, p), 1.0f);
    EXPECT_FLOAT_EQ (outputTrimFor (static_cast<BlendMode> (40), p), 1.0f);
}

TEST (Registry, RelayPatternsAreTheOrderedTable)
{
    // A wrong count ends the test here, because index 115 below needs 116 entries to exist.
    ASSERT_EQ (relayPatternCount(), 116);
    EXPECT_EQ (relayPatterns()[0].steps, "12");
    EXPECT_EQ (relayPatterns()[5].display, "1 1 2 1 2");
    EXPECT_EQ (relayPatterns()[115].steps, "12122");
    for (const auto& p : relayPatterns())
    {
        EXPECT_EQ (p.steps[0], '1');
        EXPECT_GE (p.steps.size(), 2u);
        EXPECT_LE (p.steps.size(), 9u);
        EXPECT_EQ (p.steps.find_first_not_of ("12"), std::string::npos);
    }
}

TEST (Registry, DefaultParamsHaveMixModulatorOffAndResolutionSeven)
{
    const BlendParams p;
    EXPECT_FALSE (p.mixModulator.enabled);
    EXPECT_FLOAT_EQ (p.mixModulator.depth, 1.0f);
    EXPECT_EQ (p.vocoder.resolution, 7);
    EXPECT_EQ (p.spectralGate.resolution, 7);
    EXPECT_EQ (p.phaseSwap.resolution, 7);
    EXPECT_EQ (p.binInterleave.resolution, 7);
}
