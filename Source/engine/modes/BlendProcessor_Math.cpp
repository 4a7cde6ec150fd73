/*
 * Turns two input signals into one with a selectable arithmetic operation, sample by sample,
 * keeping separate history for each channel. A call first condenses the dials into CallSettings;
 * each sample then goes through the delay ring, the choice of B copy, opposite tilts, weights,
 * optional drive, combine and a final soft limit. prepare must size the channels and rings before
 * run can write any output. run handles one channel per call, while reset clears the history of
 * all channels together.
 */
#include "engine/modes/BlendProcessor_Math.h"
#include "engine/DspGuards.h"

#include <juce_core/juce_core.h>
#include "engine/FastTanh.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kMaxDelaySeconds = 0.05;
    constexpr float kTiltCornerHz = 700.0f;
    constexpr float kDifferenceGain = 3.27f;
    constexpr float kSmallestDivisor = 0.001f;
    constexpr float kXorScale = 32767.0f;

    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }
    using guard::finiteOrZero;

    // A rate that is not finite or below 1 Hz would make the low-pass pole or the ring size meaningless.
    double usableRate (double sampleRate) noexcept { return std::isfinite (sampleRate) ? std::max (sampleRate, 1.0) : 1.0; }

    bool usesDelayedB (MathOp op) noexcept
    {
        return op == MathOp::Multiply || op == MathOp::Subtract || op == MathOp::Max || op == MathOp::AbsDifference;
    }

    // For these operations the previous sample of A replaces the B copy entirely, so input B does
    // not reach the result.
    bool usesPreviousA (MathOp op) noexcept { return op == MathOp::Divide || op == MathOp::Xor; }
    bool softClipsB (MathOp op) noexcept { return op == MathOp::Subtract || op == MathOp::AbsDifference; }
    bool isTamed (MathOp op) noexcept { return op == MathOp::Divide || op == MathOp::Xor || op == MathOp::SignMultiply; }
    bool hasFixedBalance (MathOp op) noexcept { return op == MathOp::Multiply || op == MathOp::SignMultiply; }
}

// Everything a call derives from its settings, formed once per call.
struct MathFamily::CallSettings
{
    CallSettings (const MathParams& p, double rate, int ringLength)
    {
        const double sampleRate = usableRate (rate);
        const float balance = hasFixedBalance (p.op) ? 0.5f : clamp01 (p.mathBalance / 100.0f);
        weightA = 2.0f * (1.0f - balance);
        weightB = 2.0f * balance;
        // Tame 0 gives 1 and Tame 100 gives 0.15. A finite dial never brings it to zero, which
        // matters because run divides by it.
        tame = isTamed (p.op) ? 1.0f - 0.85f * clamp01 (p.mathTame / 100.0f) : 1.0f;

        const float drive = clamp01 (p.mathDrive / 100.0f);
        driven = p.mathDrive > 0.0f;
        preGain = std::pow (10.0f, 30.0f * drive / 20.0f);
        // At full drive the pre-gain is 30 dB, about 31.6, and this gain pulls back to about 0.32,
        // or 0.1 for Multiply.
        postGain = std::pow (10.0f, (p.op == MathOp::Multiply ? -20.0f : -10.0f) * drive / 20.0f);

        body = clamp01 (p.mathBody / 100.0f);
        tilt = juce::jlimit (-1.0f, 1.0f, p.mathTilt / 100.0f);
        tilted = std::abs (p.mathTilt / 100.0f) > 0.0001f;
        pole = std::exp (-juce::MathConstants<float>::twoPi * kTiltCornerHz / (float) sampleRate);
        rectify = p.mathRectify / 100.0f;

        const double delaySamples = usesDelayedB (p.op) ? (double) p.mathDelay * 0.001 * sampleRate : 0.0;
        // The limit is one less than the ring because a delay of a whole ring would wrap onto the
        // sample just written. At 48 kHz the ring has 2401 slots, so 50 ms becomes 2400.
        delay = std::isfinite (delaySamples) ? (int) std::lround (juce::jlimit (0.0, (double) (ringLength - 1), delaySamples)) : 0;
    }

    float weightA, weightB, tame, preGain, postGain, body, tilt, pole, rectify;
    bool driven, tilted;
    int delay;
};

void MathFamily::prepare (int numChannels, double sampleRate, int)
{
    const auto ringLength = (size_t) std::ceil (kMaxDelaySeconds * usableRate (sampleRate)) + 1;
    channels.assign ((size_t) std::max (numChannels, 1), ChannelState {});
    for (auto& state : channels)
        state.delayLine.assign (ringLength, 0.0f);
    stale.setStale();
}

void MathFamily::reset()
{
    for (auto& state : channels)
    {
        std::fill (state.delayLine.begin(), state.delayLine.end(), 0.0f);
        state.lowA = state.lowB = state.prevA = 0.0f;
        state.delayWrite = 0;
    }
}

void MathFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void MathFamily::run (int channel, const float* a, const float* b, float* out, int numSamples,
                      double sampleRate, const MathParams& params)
{
    stale.runStarting ([this] { reset(); });
    // This also catches a call made before prepare, when there are no channels, so ringLength is
    // at least 1 wherever it serves as a divisor.
    if (channel < 0 || channel >= (int) channels.size() || numSamples < 1)
        return;

    auto& state = channels[(size_t) channel];
    auto& ring = state.delayLine;
    const int ringLength = (int) ring.size();
    const CallSettings s (params, sampleRate, ringLength);
    const MathOp op = params.op;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before out[i] is written: out may share memory with either.
        const float xa = finiteOrZero (a[i]);
        const float xb = finiteOrZero (b[i]);

        // Writing before reading lets a delay of 0 return the current sample.
        ring[(size_t) state.delayWrite] = xb;
        const float delayedB = ring[(size_t) ((state.delayWrite + ringLength - s.delay) % ringLength)];
        state.delayWrite = state.delayWrite + 1 == ringLength ? 0 : state.delayWrite + 1;

        float copyB = delayedB;
        if (softClipsB (op))
            copyB = fastTanh (3.0f * delayedB) / 3.0f;
        else if (usesPreviousA (op))
            copyB = state.prevA;
        // Stored only after copyB has taken the older value; any earlier, Divide and Xor would
        // join A with itself.
        state.prevA = xa;

        // Both low-passes run even while Tilt is 0, so their state already follows the signal when
        // the dial moves.
        state.lowA = (1.0f - s.pole) * xa + s.pole * state.lowA;
        state.lowB = (1.0f - s.pole) * copyB + s.pole * state.lowB;

        // Opposite tilts: positive Tilt brightens A and darkens B.
        float tiltedA = xa, tiltedB = copyB;
        if (s.tilted)
        {
            // Taking the low-pass away twice gives lows a gain near 1 - tilt and highs near 1 +
            // tilt: 0.5 and 1.5 for a tilt of 0.5.
            tiltedA = xa + s.tilt * (xa - 2.0f * state.lowA);
            tiltedB = copyB - s.tilt * (copyB - 2.0f * state.lowB);
        }

        // The weights add up to 2, so an even balance leaves both copies at unity. Coming before
        // the drive, they also decide how hard each copy is clipped.
        float wa = s.weightA * tiltedA;
        float wb = s.weightB * tiltedB;
        if (s.driven)
        {
            wa = fastTanh (s.preGain * wa);
            wb = fastTanh (s.preGain * wb);
        }

        // Dividing inside and multiplying outside by tame lowers the ceiling to about tame while
        // quiet samples keep their level.
        float y = s.tame * fastTanh (s.postGain * combine (op, wa, wb, s.body) / s.tame);
        // Only negative samples change: with rectify at 0.5, -0.5 becomes -0.25.
        if (s.rectify > 0.0f)
            y = s.rectify * std::max (y, 0.0f) + (1.0f - s.rectify) * y;
        out[i] = finiteOrZero (y);
    }
}

float MathFamily::combine (MathOp op, float a, float bb, float body) noexcept
{
    switch (op)
    {
        case MathOp::Multiply:      return (a + body) * bb;
        case MathOp::Subtract:      return kDifferenceGain * (a - bb);
        case MathOp::Divide:
        {
            // Keeps the sign of a tiny divisor: 0.5 / -0.0002 is computed with -0.001, giving
            // -500, which the limit turns into -1. A zero counts as positive.
            const float divisor = std::abs (bb) < kSmallestDivisor ? (bb < 0.0f ? -kSmallestDivisor : kSmallestDivisor) : bb;
            return juce::jlimit (-1.0f, 1.0f, a / divisor);
        }
        case MathOp::Min:           return std::min (a, bb);
        case MathOp::Max:           return std::max (a, bb);
        case MathOp::Xor:
        {
            // The limit passes NaN (a dial a host set to NaN makes the copies NaN), and casting NaN to
            // int is undefined: only a finite value is cast.
            const auto toInt = [] (float x)
            {
                const float limited = juce::jlimit (-32768.0f, 32767.0f, x * kXorScale);
                return std::isfinite (limited) ? (int) limited : 0;
            };
            // For 0.5 and 0.25 the integers are 16383 and 8191; their XOR is 8192, so the result
            // is about 0.25. Equal inputs give 0.
            return (float) (toInt (bb) ^ toInt (a)) / kXorScale;
        }
        case MathOp::AbsDifference: return kDifferenceGain * std::abs (a - bb);
        case MathOp::SignMultiply:  return bb >= 0.0f ? a : -a;
    }
    return a;
}
