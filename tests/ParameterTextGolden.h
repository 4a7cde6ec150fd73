/*
 * Pairs parameter ids and values with the exact text expected for each, and tells whether a real
 * parameter can hold a given value. The table also has values a parameter may never take, such as
 * NaN, so parameterHolds() separates the rows that can be checked through a parameter from those
 * that only suit the text conversion itself.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

// Every way a parameter value is written, with the edges that decide between ways: the texts a host
// shows and the dials show alike.
namespace ParameterTextGolden
{
    inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // The value is in the parameter's own units, not the host's 0 to 1; for a choice it is the
    // index, as in "mode" 17 for "Phase Swap".
    struct Written { const char* id; double value; const char* text; };

    // Whole-number texts drop the fraction (699.9 gives "699 Hz") unless the value lies a hair
    // below the next number (79.99999 gives "80 ms"). Texts with decimals round instead: -3.46
    // gives "-3.5 dB", and -0.04 gives "0.0 dB" without a minus sign. Neighbouring rows pin the
    // switches: "modRate" has three decimals below 0.2 and two from there, and "amLFORate" loses
    // its decimal at 100. "resolution" holds a power of two, so 7 reads "128".
    inline const Written kWritten[] = {
        { "heat", 37, "37%" }, { "heat", 37.6, "37%" }, { "morph", 100, "100%" }, { "leadTone", -50, "-50%" },
        { "leadTone", 50, "50%" }, { "dlyFeedback", 110, "110%" }, { "modDepth4", 0, "0%" }, { "smoothing", 100, "100%" },
        { "heat", nan, "0%" },
        { "relayCrossfade", 100, "100 %" },
        { "dynamics", 0, "Off" }, { "dynamics", 0.9, "Off" }, { "dynamics", -0.9, "Off" }, { "dynamics", 35, "+35%" },
        { "dynamics", -12, "-12%" },
        { "crsBits", 8, "8" }, { "scrubScale", 50, "50" },
        { "dlyTime", 375, "375 ms" }, { "dynRelease", 80, "80 ms" }, { "psDelay", 79.99999, "80 ms" }, { "granSize", 500, "500 ms" },
        { "fxHiCut", 8000, "8000 Hz" }, { "fxHiCut", 7999.9995, "8000 Hz" }, { "fxHiCut", 7999.3, "7999 Hz" },
        { "fxLowCut", 20, "20 Hz" }, { "lphLow", 699.9, "699 Hz" }, { "crsRate", 6000, "6000 Hz" },
        { "vocAttack", 5, "5.0 ms" }, { "probHold", 5, "5.0 ms" },
        { "hfEmphasis", -3.5, "-3.5 dB" }, { "hfEmphasis", -12, "-12.0 dB" }, { "outputVolDb", -3.46, "-3.5 dB" },
        { "outputVolDb", 6, "6.0 dB" }, { "outputVolDb", -0.04, "0.0 dB" },
        { "clipCeilingDb", -0.3, "-0.3 dBFS" },
        { "fsLFORate", 2.5, "2.5 Hz" }, { "granPitch", 7, "7.0 st" },
        { "bpfRate1", 0, "parked" }, { "bpfRate2", 0.15, "0.15 Hz" },
        { "modRate", 0.125, "0.125 Hz" }, { "modRate", 0.199, "0.199 Hz" }, { "modRate", 0.2, "0.20 Hz" },
        { "modRate4", 0.5, "0.50 Hz" }, { "modRate12", 20, "20.00 Hz" },
        { "mathDelay", 0, "Off" }, { "mathDelay", 0.004, "0.00 ms" }, { "mathDelay", 12.5, "12.50 ms" },
        { "amLFORate", 0.1, "0.1 Hz" }, { "amLFORate", 99.96, "100.0 Hz" }, { "amLFORate", 100, "100 Hz" },
        { "amLFORate", 250.7, "250 Hz" },
        { "resolution", 0, "1" }, { "resolution", 7, "128" }, { "resolution", 12, "4096" },
        { "biChunk", 0, "1 bins" }, { "biChunk", 3, "8 bins" },
        { "rsnPitch", 24, "C1" }, { "rsnPitch", 45, "A2" }, { "rsnPitch", 60, "C4" }, { "rsnPitch", 70, "A#4" },
        { "rsnPitch", 96, "C7" },
        { "hlxPitch", 12, "+12 st per repeat" }, { "hlxPitch", 0, "0 st per repeat" }, { "hlxPitch", -7, "-7 st per repeat" },
        { "relayPulse", 0, "1 2" }, { "relayPulse", 5, "1 1 2 1 2" }, { "relayPulse", 114.5, "1 2 2" },
        { "relayPulse", 115.4, "1 2 1 2 2" }, { "relayPulse", 115.5, "Random" }, { "relayPulse", 115.6, "Random" },
        { "relayPulse", 116, "Random" },
        { "mode", 0, "Soft" }, { "mode", 17, "Phase Swap" }, { "mode", 27, "Cloud" }, { "mode", 40, "Cloud" },
        { "modsEnabled", 1, "On" }, { "seqEnabled4", 0, "Off" }, { "modSync", 1, "Sync" }, { "modSync12", 0, "Free" },
    };

    // Whether the parameter holds the value as it is, without snapping it to its step: only such
    // values reach a host's display or a dial.
    inline bool parameterHolds (const juce::RangedAudioParameter& p, double value)
    {
        const auto range = p.getNormalisableRange();
        // NaN needs the explicit test, because both range comparisons are false for it and would
        // let it through.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return false;
        // Converting to 0 to 1 and back snaps to the step: with a step of 1, 37.6 would return as
        // 38 and be refused.
        const double held = p.convertFrom0to1 (p.convertTo0to1 ((float) value));
        // The slack absorbs float rounding and grows with the value: 0.0001 up to a magnitude of
        // 1, 0.01 at 100.
        return std::abs (held - value) <= 1.0e-4 * std::max (1.0, std::abs (value));
    }
}
