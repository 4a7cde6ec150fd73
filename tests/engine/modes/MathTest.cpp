/*
 * Checks the arithmetic blend operations against outputs worked out by hand: closed forms at low
 * level, a delayed impulse, output ceilings, and inputs or settings that are not finite. The
 * checks mainly go through renderMath, which builds a fresh processor per call and passes the same
 * memory as both inputs and the output, so nothing rendered earlier affects a result. One test
 * runs the whole engine to include its output trim, and the sample-rate test keeps one processor
 * across two runs because it is about the state left behind.
 */
#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_Math.h"
#include "EngineRig.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 64;
    // Output ceiling at the default Tame: 1 - 0.425 = 0.575. At Tame 100 the same formula gives
    // the 0.15 that the shaping test allows.
    constexpr float kTameAtDefault = 1.0f - 0.85f * 0.5f;

    MathParams withOp (MathOp op)
    {
        MathParams p;
        p.op = op;
        return p;
    }

    // Runs the family over one channel in place, in blocks, as the engine calls it.
    std::vector<float> renderMath (const std::vector<float>& input, const MathParams& params, int blockSize = kBlock)
    {
        MathFamily math;
        math.prepare (1, kRate, blockSize);
        auto signal = input;
        for (int start = 0; start < (int) signal.size(); start += blockSize)
        {
            float* x = signal.data() + start;
            // The last block may be short: 500 samples in blocks of 64 end with one of 52.
            math.run (0, x, x, x, std::min (blockSize, (int) signal.size() - start), kRate, params);
        }
        return signal;
    }

    std::vector<float> sineSamples (int n, double hz, float amplitude)
    {
        const auto b = signals::sine (1, n, hz, kRate, amplitude);
        return { b.getReadPointer (0), b.getReadPointer (0) + n };
    }

    // NaN samples do not count: std::max keeps m when the comparison with NaN is false, so a
    // signal made of NaN reports 0.
    float largestMagnitude (const std::vector<float>& x)
    {
        float m = 0.0f;
        for (float v : x)
            m = std::max (m, std::abs (v));
        return m;
    }
}

TEST (MathClosedForms, LowLevelOutputFollowsTheOperation)
{
    // At low level the clipped copy almost equals its input: 0.05 becomes about 0.04963, which
    // leaves Subtract with 3.27 * 0.00037, about 0.0012.
    const auto softClipped = [] (float x) { return std::tanh (3.0f * x) / 3.0f; };
    struct Case { MathOp op; const char* name; std::function<float (float)> form; };
    const Case cases[] = {
        { MathOp::Multiply, "Squared", [] (float x) { return x * x; } },
        { MathOp::Subtract, "Subtract", [=] (float x) { return 3.27f * (x - softClipped (x)); } },
        { MathOp::Max, "Max", [] (float x) { return x; } },
        { MathOp::AbsDifference, "Absolute Difference", [=] (float x) { return 3.27f * std::abs (x - softClipped (x)); } },
        { MathOp::SignMultiply, "Sign Multiply", [] (float x) { return std::abs (x); } },
    };

    const auto input = sineSamples (4800, 440.0, 0.05f);
    for (const auto& c : cases)
    {
        const auto output = renderMath (input, withOp (c.op));
        std::vector<float> expected (input.size());
        std::transform (input.begin(), input.end(), expected.begin(), c.form);
        // The tolerance follows the size of the result, because the peaks differ widely: 0.0025
        // for Squared against 0.05 for Max.
        const float tolerance = 0.01f * largestMagnitude (expected);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], tolerance) << c.name << " sample " << i;
    }
}

TEST (MathClosedForms, NeighbourOpsOfAConstantInput)
{
    // Divide and XOR meet the previous sample: equal neighbours give a ratio of 1 and an XOR of 0.
    struct Case { MathOp op; const char* name; float expected; };
    // The ratio of 1 still meets the ceiling: 0.575 * tanh (1 / 0.575) is about 0.541.
    for (const Case c : { Case { MathOp::Divide, "Divide", kTameAtDefault * std::tanh (1.0f / kTameAtDefault) },
                          Case { MathOp::Xor, "XOR", 0.0f } })
    {
        const auto output = renderMath (std::vector<float> (500, 0.3f), withOp (c.op));
        // Sample 0 is skipped because it has no equal neighbour before it.
        for (size_t i = 1; i < output.size(); ++i)
            ASSERT_NEAR (output[i], c.expected, 1.0e-6f) << c.name << " sample " << i;
    }
}

TEST (MathClosedForms, EngineLevelsAfterTheTrim)
{
    // Through the neutral output chain the trim restores low-level loudness: Max near unity,
    // Squared a second harmonic of A^2 / 2, Sign Multiply that of a full-wave rectifier, 4A / 3 pi.
    constexpr float amplitude = 0.1f;
    constexpr double hz = 1000.0;
    struct Case { MathOp op; const char* name; double measuredHz; float expected; };
    // For Squared, sin^2 = (1 - cos 2x) / 2, so 0.1 gives 0.005 at 2 kHz, or 0.00995 with the
    // factor 1.99.
    const Case cases[] = {
        { MathOp::Max, "Max", hz, 1.04f * amplitude },
        { MathOp::Multiply, "Squared", 2.0 * hz, 1.99f * amplitude * amplitude / 2.0f },
        { MathOp::SignMultiply, "Sign Multiply", 2.0 * hz, 2.04f * 4.0f * amplitude / (3.0f * juce::MathConstants<float>::pi) },
    };

    for (const auto& c : cases)
    {
        BlendParams params;
        rig::neutralChain (params);
        params.math.op = c.op;
        BlendProcessor engine;
        engine.prepare (2, 256, kRate, params);
        auto signal = signals::sine (2, 24000, hz, kRate, amplitude);
        rig::renderInPlace (engine, BlendMode::Math, signal, params, kRate, 256);

        // Leaves out the first 0.1 s as settling time; the remaining 19200 samples hold 400 whole
        // periods of 1 kHz.
        const float measured = signals::amplitudeAt (signal.getReadPointer (1) + 4800, 19200, c.measuredHz, kRate);
        EXPECT_NEAR (measured / c.expected, 1.0f, 0.05f) << c.name;
    }
}

TEST (MathDivide, ZerosAndTinyValuesStayFinite)
{
    const auto zeros = renderMath (std::vector<float> (256, 0.0f), withOp (MathOp::Divide));
    for (float y : zeros)
        ASSERT_EQ (y, 0.0f);

    std::vector<float> tiny (256);
    // Puts zeros beside tiny values and 1e-30 right after -1e-38, where a plain ratio would be
    // infinite or about -1e8.
    for (size_t i = 0; i < tiny.size(); ++i)
        tiny[i] = i % 3 == 0 ? 0.0f : (i % 2 == 0 ? 1.0e-30f : -1.0e-38f);
    for (float y : renderMath (tiny, withOp (MathOp::Divide)))
    {
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LE (std::abs (y), kTameAtDefault);
    }
}

TEST (MathDelay, SquaredMeetsTheCopyFiftyMillisecondsLater)
{
    // With Body 100 an impulse multiplies the body by its own delayed copy only once the delay has passed.
    for (const float delayMs : { 50.0f, 80.0f })
    {
        // Both delays expect the product at sample 2400, which is 0.05 s * 48000, so 80 ms has to
        // act like 50 ms. At sample 0 the delayed copy is still empty and the product is 0.
        auto p = withOp (MathOp::Multiply);
        p.mathBody = 100.0f;
        p.mathDelay = delayMs;
        std::vector<float> impulse (4000, 0.0f);
        impulse[0] = 1.0f;
        const auto output = renderMath (impulse, p);

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (output[i], i == 2400 ? std::tanh (1.0f) : 0.0f, 1.0e-6f) << "delay " << delayMs << " sample " << i;
    }
}

TEST (MathShaping, TameAndRectifyShapeTheOutput)
{
    const auto noisy = signals::noise (1, 4800, 1.0f);
    const std::vector<float> input (noisy.getReadPointer (0), noisy.getReadPointer (0) + 4800);

    for (const auto op : { MathOp::Divide, MathOp::Xor, MathOp::SignMultiply })
    {
        auto p = withOp (op);
        p.mathTame = 100.0f;
        EXPECT_LE (largestMagnitude (renderMath (input, p)), 0.15f + 1.0e-6f) << "op " << (int) op;
    }

    auto plain = withOp (MathOp::Max);
    auto halfRectified = plain;
    halfRectified.mathRectify = 50.0f;
    const auto reference = renderMath (input, plain);
    const auto shaped = renderMath (input, halfRectified);
    // Rectify 50 halves the negative samples, -0.4 becoming -0.2, and leaves the positive ones as
    // they are.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (shaped[i], reference[i] >= 0.0f ? reference[i] : 0.5f * reference[i], 1.0e-6f) << "sample " << i;
}

TEST (MathInput, NonFiniteInputGivesFiniteOutput)
{
    // 3.0e38 is finite but overflows once squared. The ordinary samples that follow show whether a
    // bad value stayed behind in the filters.
    std::vector<float> input (512, 0.2f);
    input[10] = std::numeric_limits<float>::quiet_NaN();
    input[11] = std::numeric_limits<float>::infinity();
    input[12] = -std::numeric_limits<float>::infinity();
    input[13] = 3.0e38f;
    for (const auto op : { MathOp::Multiply, MathOp::Subtract, MathOp::Divide, MathOp::Max,
                           MathOp::Xor, MathOp::AbsDifference, MathOp::SignMultiply })
    {
        auto p = withOp (op);
        p.mathTilt = 60.0f;
        p.mathDrive = 40.0f;
        for (float y : renderMath (input, p))
            ASSERT_TRUE (std::isfinite (y)) << "op " << (int) op;
    }
}

// A NaN dial makes the copies NaN before they meet: XOR must not cast NaN to an integer, which is
// undefined (the address sanitizer build stops on it), and its output stays finite.
TEST (MathSettings, XorWithANaNDialStaysFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = sineSamples (512, 440.0, 0.5f);
    // Pointers to members let one loop spoil a single dial at a time while the others keep their
    // defaults.
    for (float MathParams::*dial : { &MathParams::mathBalance, &MathParams::mathTilt, &MathParams::mathDrive,
                                     &MathParams::mathRectify, &MathParams::mathTame })
    {
        auto p = withOp (MathOp::Xor);
        p.*dial = nan;
        for (float y : renderMath (input, p))
            ASSERT_TRUE (std::isfinite (y));
    }
}

TEST (MathInput, UnusableSampleRateKeepsTheStateFinite)
{
    auto p = withOp (MathOp::Max);
    p.mathTilt = 60.0f;
    MathFamily math;
    math.prepare (1, kRate, 256);
    auto signal = sineSamples (256, 440.0, 0.5f);
    math.run (0, signal.data(), signal.data(), signal.data(), 256, std::nan (""), p);

    // Back at a proper rate, the tilt's low-passes must still be usable.
    signal = sineSamples (256, 440.0, 0.5f);
    math.run (0, signal.data(), signal.data(), signal.data(), 256, kRate, p);
    // If the NaN rate had stuck in the filter state, this output would be NaN, which
    // largestMagnitude reads as 0, and the check would fail.
    EXPECT_GT (largestMagnitude (signal), 0.1f);
}
