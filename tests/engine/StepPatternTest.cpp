/*
 * Checks how a 16-step pattern is read at a given phase, where the whole pattern spans 0 to 1, for
 * three smoothing shapes. A table pins exact values, including wrapping, swing and non-finite
 * arguments. Two further tests look for overshoot between neighbouring steps and for jumps at the
 * step borders, using phaseIn to turn a step and a fraction into the phase to sample.
 */
#include <gtest/gtest.h>
#include "engine/StepPattern.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
    using Steps = std::array<float, 16>;

    Steps stepsWith (std::initializer_list<std::pair<int, float>> values)
    {
        // Steps not listed stay 0, and a later pair overwrites an earlier one for the same step.
        // Indices must lie in 0 to 15, as the array access does not check them.
        Steps s {};
        for (const auto& [index, value] : values)
            s[(size_t) index] = value;
        return s;
    }

    // Phase at a fraction of the way through step k (no swing).
    double phaseIn (int k, double fraction)
    {
        // Step 1 at 0.5 gives 1.5 / 16 = 0.09375.
        return (k + fraction) / 16.0;
    }

    struct RuleCase
    {
        const char* name;
        Steps steps;
        SmoothingShape shape;
        double phase;
        float smoothing;
        float swing;
        float expected;
    };
}

TEST (StepPattern, RuleTable)
{
    const auto ramp01 = stepsWith ({ { 0, 0.0f }, { 1, 1.0f } });
    const auto wrapMarks = stepsWith ({ { 0, 0.3f }, { 4, 0.7f }, { 12, -0.6f } });
    const auto intoStepZero = stepsWith ({ { 15, 0.0f }, { 0, 1.0f } });
    const auto straightLine = stepsWith ({ { 0, 0.0f }, { 1, 0.25f }, { 2, 0.5f }, { 3, 0.75f } });
    // Going from step 1 to 2 rises from 0 to 1 with level steps on both sides, and step 3 to 4 is
    // flat, so the curve's S and its plateau can both be tested.
    const auto plateauToOne = stepsWith ({ { 2, 1.0f }, { 3, 1.0f }, { 4, 1.0f } });
    const auto L = SmoothingShape::Linear, C = SmoothingShape::Curved, R = SmoothingShape::Rhythmic;

    // At half smoothing the rhythmic shape drifts half the way, so 0.45 into the step it reads
    // 0.225 and at 0.9 it reads 0.45; the last tenth covers the other 0.55, giving 0.45 + 0.275 =
    // 0.725 at 0.95. Full swing gives the first step three quarters of a pair, so the middle of
    // the pair lies 0.5 / 0.75 = 2/3 through it.
    const RuleCase cases[] = {
        { "linear full crosses half in the middle of the step", ramp01, L, phaseIn (0, 0.5), 1.0f, 0.0f, 0.5f },
        { "linear zero smoothing holds the step",               ramp01, L, phaseIn (0, 0.9), 0.0f, 0.0f, 0.0f },
        { "linear half smoothing stops short",                  ramp01, L, phaseIn (0, 0.5), 0.5f, 0.0f, 0.25f },
        { "phase 1.0 wraps to the first step",                  wrapMarks, L, 1.0, 1.0f, 0.0f, 0.3f },
        { "phase 2.25 wraps to step 4",                         wrapMarks, L, 2.25, 1.0f, 0.0f, 0.7f },
        { "phase -0.25 wraps to step 12",                       wrapMarks, L, -0.25, 1.0f, 0.0f, -0.6f },
        { "step 15 leads into step 0",                          intoStepZero, L, phaseIn (15, 0.5), 1.0f, 0.0f, 0.5f },
        { "rhythmic zero smoothing holds for 90 %",             ramp01, R, phaseIn (0, 0.85), 0.0f, 0.0f, 0.0f },
        { "rhythmic zero smoothing glides in the last 10 %",    ramp01, R, phaseIn (0, 0.95), 0.0f, 0.0f, 0.5f },
        { "rhythmic half smoothing drifts before the glide",    ramp01, R, phaseIn (0, 0.45), 0.5f, 0.0f, 0.225f },
        { "rhythmic half smoothing glides the rest",            ramp01, R, phaseIn (0, 0.95), 0.5f, 0.0f, 0.725f },
        { "rhythmic reaches the next step at its end",          ramp01, R, phaseIn (0, 0.99999), 0.3f, 0.0f, 1.0f },
        { "curved with flat neighbours is a smooth S",          plateauToOne, C, phaseIn (1, 0.5), 1.0f, 0.0f, 0.5f },
        { "curved half smoothing goes half the way",            plateauToOne, C, phaseIn (1, 0.5), 0.5f, 0.0f, 0.25f },
        { "curved follows a straight line exactly",             straightLine, C, phaseIn (1, 0.25), 1.0f, 0.0f, 0.3125f },
        { "curved stays level on a plateau",                          plateauToOne, C, phaseIn (3, 0.5), 1.0f, 0.0f, 1.0f },
        { "full swing lengthens the pair's first step",         ramp01, L, 0.5 / 8.0, 1.0f, 1.0f, 2.0f / 3.0f },
        { "non-finite phase reads step 0",                      wrapMarks, L, std::numeric_limits<double>::quiet_NaN(), 1.0f, 0.0f, 0.3f },
        { "non-finite smoothing holds",                         ramp01, L, phaseIn (0, 0.5), std::nanf (""), 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (sampleStepPattern (c.steps, c.phase, c.smoothing, c.swing, c.shape), c.expected, 1.0e-4f) << c.name;
}

TEST (StepPattern, ValuesStayBetweenTheStepsTheyJoin)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    for (int pattern = 0; pattern < 20; ++pattern)
    {
        Steps steps;
        for (auto& s : steps)
            s = value (rng);
        // A peak and a plateau, where an ordinary cubic would overshoot.
        steps[3] = 0.0f; steps[4] = 1.0f; steps[5] = 0.0f;
        // Steps 8 and 9 are equal, which leaves no room between the bounds: the curve must hold
        // 0.9 there although it drops to -0.9 right afterwards.
        steps[8] = 0.9f; steps[9] = 0.9f; steps[10] = -0.9f;

        for (const auto shape : { SmoothingShape::Linear, SmoothingShape::Curved, SmoothingShape::Rhythmic })
            for (const float smoothing : { 0.0f, 0.5f, 1.0f })
                for (int k = 0; k < 16; ++k)
                {
                    // Step 15 joins step 0, hence the modulo.
                    const float a = steps[(size_t) k], b = steps[(size_t) ((k + 1) % 16)];
                    for (int i = 0; i < 50; ++i)
                    {
                        const float v = sampleStepPattern (steps, phaseIn (k, i / 50.0), smoothing, 0.0f, shape);
                        ASSERT_GE (v, std::min (a, b) - 1.0e-6f) << "shape " << (int) shape << " step " << k;
                        ASSERT_LE (v, std::max (a, b) + 1.0e-6f) << "shape " << (int) shape << " step " << k;
                    }
                }
    }
}

TEST (StepPattern, FullSmoothingJoinsStepsWithoutJumps)
{
    const Steps steps { 0.2f, -0.7f, 0.9f, 0.9f, 0.0f, -1.0f, 1.0f, 0.4f, 0.1f, -0.3f, 0.6f, -0.6f, 0.0f, 0.8f, -0.2f, 0.5f };
    for (const auto shape : { SmoothingShape::Linear, SmoothingShape::Curved, SmoothingShape::Rhythmic })
        for (int k = 0; k < 16; ++k)
        {
            // Sampled just short of the border: on the linear shape the largest jump, 2 from step
            // 5 to 6, leaves 0.000002 to go, well inside the tolerance of 0.0001.
            const float before = sampleStepPattern (steps, phaseIn (k, 0.999999), 1.0f, 0.0f, shape);
            EXPECT_NEAR (before, steps[(size_t) ((k + 1) % 16)], 1.0e-4f) << "shape " << (int) shape << " step " << k;
        }
}
