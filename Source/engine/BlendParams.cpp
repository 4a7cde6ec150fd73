/*
 * Maps stored mode values and display names to rows of the mode table, and works out the linear
 * gain for a mode's output. A row supplies the engine mode and the math operation. From these and
 * the current settings, outputTrimFor picks a per-operation gain for math, an interpolated dB
 * curve for the spectral gate and the drives, or a constant for the rest. The functions share
 * constant tables and keep no state between calls.
 */
#include "engine/BlendParams.h"

#include <algorithm>
#include <cmath>

// A stored mode value selects a row by position, not by id, so moving or inserting a row changes
// what existing values mean: 0 is Soft and 7 is Delay. The Math rows share one engine mode and
// differ by mathOp alone. Names need not resemble the engine mode: "Rain" runs FallingStars.
const std::array<BlendModeEntry, kNumBlendModes> kBlendModeRegistry { {
    { 26, "Soft",                BlendMode::DriveSoft,        MathOp::Multiply,      "Drive" },
    { 31, "Growl",               BlendMode::DriveGrowl,       MathOp::Multiply,      "Drive" },
    { 28, "Fold",                BlendMode::DriveFold,        MathOp::Multiply,      "Drive" },
    { 29, "Fuzz",                BlendMode::DriveFuzz,        MathOp::Multiply,      "Drive" },
    { 30, "Roar",                BlendMode::DriveOctave,      MathOp::Multiply,      "Drive" },
    { 32, "Lead",                BlendMode::Lead,             MathOp::Multiply,      "Drive" },
    { 38, "Crush",               BlendMode::Crush,            MathOp::Multiply,      "Drive" },
    { 33, "Delay",               BlendMode::Delay,            MathOp::Multiply,      "Time" },
    { 35, "Helix",               BlendMode::Helix,            MathOp::Multiply,      "Time" },
    { 34, "Resonator",           BlendMode::Resonator,        MathOp::Multiply,      "Time" },
    { 23, "Scrub",               BlendMode::Scrub,            MathOp::Multiply,      "Time" },
    { 36, "Lowpass",             BlendMode::Acid,             MathOp::Multiply,      "Spectral" },
    { 39, "Bandpass",            BlendMode::Bandpass,         MathOp::Multiply,      "Spectral" },
    { 37, "Vowel",               BlendMode::Vowel,            MathOp::Multiply,      "Spectral" },
    {  2, "Vocoder",             BlendMode::VocoderFFT,       MathOp::Multiply,      "Spectral" },
    {  3, "Distorted Vocoder",   BlendMode::VocoderDistorted, MathOp::Multiply,      "Spectral" },
    {  5, "Spectral Gate",       BlendMode::SpectralGate,     MathOp::Multiply,      "Spectral" },
    {  6, "Phase Swap",          BlendMode::PhaseSwap,        MathOp::Multiply,      "Spectral" },
    { 18, "Max",                 BlendMode::Math,             MathOp::Max,           "Math" },
    { 15, "Subtract",            BlendMode::Math,             MathOp::Subtract,      "Math" },
    { 19, "Absolute Difference", BlendMode::Math,             MathOp::AbsDifference, "Math" },
    { 16, "Divide",              BlendMode::Math,             MathOp::Divide,        "Math" },
    {  8, "Squared",             BlendMode::Math,             MathOp::Multiply,      "Math" },
    { 20, "Sign Multiply",       BlendMode::Math,             MathOp::SignMultiply,  "Math" },
    { 21, "XOR",                 BlendMode::Math,             MathOp::Xor,           "Math" },
    { 10, "Rain",                BlendMode::FallingStars,     MathOp::Multiply,      "Granular" },
    { 11, "Hail",                BlendMode::Relay,            MathOp::Multiply,      "Granular" },
    { 25, "Cloud",               BlendMode::Granular,         MathOp::Multiply,      "Granular" },
} };

int registryIndexForModeValue (float modeValue) noexcept
{
    // NaN, both infinities and negative values select the first row; positive infinity does not
    // reach the upper clamp below.
    if (! std::isfinite (modeValue) || modeValue < 0.0f)
        return 0;
    // The limit is tested as a float before the cast, because converting a float too large for int
    // is undefined. 26.9 truncates to 26, and 27 or more gives 27.
    if (modeValue >= (float) (kNumBlendModes - 1))
        return kNumBlendModes - 1;
    return (int) modeValue;
}

const BlendModeEntry& registryEntryForModeValue (float modeValue) noexcept
{
    return kBlendModeRegistry[(size_t) registryIndexForModeValue (modeValue)];
}

// Compares the exact text, case included, and returns the row position rather than the id:
// "Subtract" gives 19 although its id is 15.
int registryIndexForName (const std::string& name) noexcept
{
    for (size_t i = 0; i < kBlendModeRegistry.size(); ++i)
        if (name == kBlendModeRegistry[i].name)
            return (int) i;
    return -1;
}

namespace
{
    // Indexed by MathOp minus 1, so the order must follow that enum: Divide is 3 and reads 0.51.
    constexpr float kMathTrim[8] = { 1.99f, 1.23f, 0.51f, 1.04f, 1.04f, 1.68f, 1.32f, 2.04f };
    // The five points stand at 0, 25, 50, 75 and 100 percent distortion.
    constexpr float kSgTrimDb[5] = { 0.0f, -8.42f, -14.97f, -18.14f, -20.33f };

    // Rows by drive shape (BlendMode - 18); row 1 belongs to the retired hard clipper.
    constexpr float kDriveTrimDb[6][5] = {
        { 0.0f, -2.44f, -6.38f, -9.25f, -11.19f },
        { 0.0f, -3.37f, -9.08f, -12.86f, -14.92f },
        { 0.0f, -3.37f, -8.84f, -11.74f, -12.77f },
        { 0.0f, -0.92f, -4.15f, -6.29f, -9.22f },
        { 0.0f, 2.7f, -2.23f, -7.23f, -8.39f },
        { 0.0f, -1.83f, -5.54f, -8.43f, -10.44f },
    };

    float gainFromDb (float db) noexcept
    {
        // At -100 dB and below the gain is exactly zero. A NaN fails the comparison and gives zero
        // too.
        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    // Gains that don't depend on any setting. Math, the spectral gate and the drives are dealt
    // with in outputTrimFor before it gets here.
    float constantTrim (BlendMode mode) noexcept
    {
        switch (mode)
        {
            case BlendMode::VocoderFFT:       return 0.77f;
            case BlendMode::VocoderDistorted: return 0.090156116f;
            case BlendMode::VocoderClassic:   return 0.34f;
            case BlendMode::Sidechain:        return 1.18f;
            case BlendMode::AmplitudeFollow:  return 3.06f;
            case BlendMode::FreqSplice:       return 1.01f;
            case BlendMode::AM:               return 1.37f;
            case BlendMode::FM:               return 1.03f;
            case BlendMode::PhaseSwap:        return 1.15f;
            case BlendMode::BinInterleave:    return 1.04f;
            case BlendMode::Probabilistic:    return 0.69f;
            case BlendMode::Scrub:            return 1.03f;
            case BlendMode::Relay:            return 1.01f;
            case BlendMode::FallingStars:     return 1.83f;
            case BlendMode::Granular:         return 0.86f;
            case BlendMode::Lead:             return 0.57f;
            case BlendMode::Delay:            return 0.67f;
            case BlendMode::Resonator:        return 0.68f;
            case BlendMode::Helix:            return 0.64f;
            case BlendMode::Acid:             return 0.42f;
            case BlendMode::Vowel:            return 2.26f;
            case BlendMode::Crush:            return 0.69f;
            case BlendMode::Bandpass:         return 1.02f;
            default:                          return 1.0f;
        }
    }
}

float interpolateTrimDb (const float (&tableDb)[5], float u) noexcept
{
    u = std::isfinite (u) ? std::clamp (u, 0.0f, 4.0f) : 0.0f;
    // Capped at 3 so that u = 4 uses the last segment with fraction 1 instead of reading past the
    // table.
    const int i = std::min (3, (int) u);
    // For u = 1.5 in the spectral gate's table, the result lies halfway between -8.42 and -14.97,
    // at -11.695 dB.
    return tableDb[i] + (tableDb[i + 1] - tableDb[i]) * (u - (float) i);
}

float outputTrimFor (BlendMode mode, const BlendParams& params) noexcept
{
    const int m = (int) mode;

    if (mode == BlendMode::Math)
    {
        // An operation number outside 1 to 8 leaves the level unchanged instead of indexing
        // outside the table.
        const int k = (int) params.math.op - 1;
        return (k >= 0 && k < 8) ? kMathTrim[k] : 1.0f;
    }

    // The curve is scaled and shifted while still in dB. Distortion 50 gives u = 2 and -14.97 dB,
    // which becomes -10.74 dB, a gain of about 0.29.
    if (mode == BlendMode::SpectralGate)
        return gainFromDb (interpolateTrimDb (kSgTrimDb, params.spectralGate.sgDistortion * 0.04f) * 0.75f + 0.49f);

    // The range check keeps the row index within 0 to 5 and relies on the drive modes being
    // numbered without gaps. Growl at amount 50 reads row 5 at u = 2: -5.54 dB, a gain of about
    // 0.53.
    if (m >= (int) BlendMode::DriveSoft && m <= (int) BlendMode::DriveGrowl)
        return gainFromDb (interpolateTrimDb (kDriveTrimDb[m - (int) BlendMode::DriveSoft], params.drive.drvAmount * 0.04f));

    return constantTrim (mode);
}
