/*
 * Finds the parameter id and caption of a dial by chained lookups in constant tables. A mode
 * number selects a row of dials directly, except for the math mode, where the operation selects
 * it; the slot then picks the entry within the row. The tables are tied together by position
 * alone, so the order of the rows and the row numbers stored in the two index tables have to
 * change together. There is no mutable state, and out-of-range modes and slots are answered with
 * an empty entry.
 */
#include "processor/DialSlots.h"

namespace
{
    using Table = DialSlotInfo[kNumDialSlots];

    // Both pointers are null. It pads rows with fewer than five dials and stands only at their
    // end, so the used slots of a row run on from 0 without gaps.
    constexpr DialSlotInfo kEmpty {};

    // The index tables below refer to these rows by number, and the compiler does not check the
    // numbers in the comments. A row inserted in the middle shifts all later ones; one added at
    // the end leaves the existing numbers valid. An id may occur in several rows and at different
    // slots: hfEmphasis is in slot 3 of row 0 but slot 4 of row 1, so a slot number alone does not
    // identify a parameter.
    constexpr Table kDialSlotTables[] = {
        /*  0 Vocoder */           { { "resolution", "Resolution" }, { "vocAttack", "Attack" }, { "vocRelease", "Release" }, { "hfEmphasis", "HF Emphasis" }, kEmpty },
        /*  1 Distorted Vocoder */ { { "resolution", "Resolution" }, { "vocAttack", "Attack" }, { "vocRelease", "Release" }, { "vocDrive", "Drive" }, { "hfEmphasis", "HF Emphasis" } },
        /*  2 Squared */           { { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathBody", "Body" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } },
        /*  3 Subtract, Min, Max */{ { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } },
        /*  4 Divide, XOR */       { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathTame", "Tame" } },
        /*  5 Abs Difference */    { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathDelay", "Delay" }, kEmpty },
        /*  6 Sign Multiply */     { { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathTame", "Tame" }, kEmpty, kEmpty },
        /*  7 Sidechain */         { { "scAttack", "Attack" }, { "scRelease", "Release" }, { "scThreshold", "Threshold" }, { "scDepth", "Depth" }, kEmpty },
        /*  8 Freq Splice */       { { "fsCrossover", "Crossover" }, { "fsWidth", "Width" }, { "fsTilt", "Tilt" }, { "fsLFORate", "LFO Rate" }, kEmpty },
        /*  9 AM */                { { "amLFORate", "Carrier" }, { "amDepth", "Depth" }, { "amDCOffset", "Bleed" }, { "amTrack", "Track" }, { "amStereo", "Stereo" } },
        /* 10 FM */                { { "fmDepth", "Depth" }, { "fmFeedback", "Feedback" }, { "wsWindow", "Window" }, { "wsDrive", "Drive" }, { "wsSmoothing", "Smoothing" } },
        /* 11 Spectral Gate */     { { "resolution", "Resolution" }, { "sgThreshold", "Threshold" }, { "sgTilt", "Tilt" }, { "sgDistortion", "Drive" }, kEmpty },
        /* 12 Phase Swap */        { { "resolution", "Resolution" }, { "psAmount", "Amount" }, { "psTilt", "Tilt" }, { "psDelay", "Delay" }, kEmpty },
        /* 13 Bin Interleave */    { { "resolution", "Resolution" }, { "biChunk", "Chunk" }, { "biTilt", "Tilt" }, { "biDelay", "Delay" }, kEmpty },
        /* 14 Probabilistic */     { { "probBias", "Bias" }, { "probHold", "Hold" }, { "probCrossfade", "Crossfade" }, { "probStereo", "Stereo" }, kEmpty },
        /* 15 Scrub */             { { "scrubScale", "Scale" }, { "scrubBias", "Bias" }, { "scrubSmoothing", "Smoothing" }, kEmpty, kEmpty },
        /* 16 Hail */              { { "relayPulse", "Pulse" }, { "relayTime", "Time" }, { "relayCrossfade", "Crossfade" }, { "relayFreeze", "Freeze" }, { "relayStereo", "Stereo" } },
        /* 17 Rain */              { { "starsRate", "Rate" }, { "starsDecay", "Decay" }, { "starsBias", "Bias" }, { "starsSpread", "Spread" }, { "starsFilter", "Filter" } },
        /* 18 Cloud */             { { "granSize", "Size" }, { "granDensity", "Density" }, { "granBias", "Bias" }, { "granPitch", "Pitch" }, { "granSpread", "Spread" } },
        /* 19 Soft */              { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBias", "Bias" }, kEmpty },
        /* 20 Hard */              { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, kEmpty, kEmpty },
        /* 21 Fold */              { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvSymmetry", "Symmetry" }, kEmpty },
        /* 22 Fuzz */              { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, kEmpty, kEmpty },
        /* 23 Roar */              { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBuzz", "Buzz" }, kEmpty },
        /* 24 Growl */             { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBite", "Bite" }, kEmpty },
        /* 25 Lead */              { { "leadDrive", "Drive" }, { "leadTone", "Tone" }, { "leadComp", "Comp" }, { "leadVib", "Vib" }, { "leadSpace", "Space" } },
        /* 26 Delay */             { { "dlyTime", "Time" }, { "dlyFeedback", "Feedback" }, { "dlyDrive", "Drive" }, { "dlyTone", "Tone" }, { "dlySpace", "Space" } },
        /* 27 Resonator */         { { "rsnPitch", "Pitch" }, { "rsnDecay", "Decay" }, { "rsnDrive", "Drive" }, { "rsnDamp", "Damp" }, { "rsnSpread", "Spread" } },
        /* 28 Helix */             { { "hlxTime", "Time" }, { "hlxFeedback", "Feedback" }, { "hlxPitch", "Pitch" }, { "hlxDrive", "Drive" }, { "hlxSpace", "Space" } },
        /* 29 Lowpass */           { { "acdCutoff", "Cutoff" }, { "acdReso", "Reso" }, { "acdDrive", "Drive" }, { "acdTrack", "Track" }, { "acdDecay", "Decay" } },
        /* 30 Vowel */             { { "vowAEIOU", "AEIOU" }, { "vowThroat", "Throat" }, { "vowDrive", "Drive" }, { "vowPeak", "Peak" }, { "vowAir", "Air" } },
        /* 31 Crush */             { { "crsRate", "Rate" }, { "crsBits", "Bits" }, { "crsDrive", "Drive" }, { "crsTone", "Tone" }, { "crsJitter", "Jitter" } },
        /* 32 Bandpass */          { { "bpfRate1", "Rate 1" }, { "bpfRate2", "Rate 2" }, { "bpfRate3", "Rate 3" }, { "bpfDrive", "Drive" }, { "bpfStereo", "Stereo" } },
        /* 33 Loophole */          { { "lphLow", "Low" }, { "lphHigh", "High" }, { "lphReso", "Reso" }, { "lphDrive", "Drive" }, kEmpty },
    };

    // Sets both the size of kTableForMode and the upper limit of the range check, so it must name
    // the last mode. If it grows without a new entry in that table, the missing entry silently
    // becomes 0 and the mode shows the dials of row 0.
    constexpr int kMaxMode = (int) BlendMode::Loophole;
    // Negative, so it can never be mistaken for a row number; it marks the mode whose row depends
    // on the operation.
    constexpr int kMathTable = -1;

    // Table of each engine mode 1..32; the retired classic vocoder shows the vocoder's dials.
    constexpr int kTableForMode[kMaxMode] = {
        0, 1, 0, kMathTable, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
        19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33
    };

    // Table of each math operation 1..8; the retired Min shares the Subtract and Max dials, and an
    // unknown operation shows the Absolute Difference dials.
    constexpr int kNumMathOps = (int) MathOp::SignMultiply;
    // Indexed by operation minus 1: operations 2, 4 and 5 share row 3, operations 3 and 6 share
    // row 4, and 1, 7 and 8 have rows 2, 5 and 6 to themselves.
    constexpr int kTableForMathOp[kNumMathOps] = { 2, 3, 4, 3, 3, 4, 5, 6 };
    constexpr int kAbsDifferenceTable = 5;

    // Returns a row of kDialSlotTables. The mode must already lie in 1..kMaxMode, since it is used
    // as an index unchecked; the operation may hold any value. Mode 10, for example, reads entry 9
    // and gets row 11.
    int tableFor (BlendMode mode, MathOp op) noexcept
    {
        const int table = kTableForMode[(int) mode - 1];
        if (table != kMathTable)
            return table;

        const int opIndex = (int) op;
        return opIndex >= 1 && opIndex <= kNumMathOps ? kTableForMathOp[opIndex - 1] : kAbsDifferenceTable;
    }
}

DialSlotInfo dialSlotInfoForMode (BlendMode mode, MathOp op, int slot) noexcept
{
    // This has to come before tableFor, which relies on a valid mode. The result equals that of an
    // unused slot, so a caller needs just one null test for both cases.
    if (slot < 0 || slot >= kNumDialSlots || (int) mode < 1 || (int) mode > kMaxMode)
        return {};

    // For the math mode with operation 3 and slot 4, tableFor gives row 4, whose last entry is
    // mathTame.
    return kDialSlotTables[tableFor (mode, op)][slot];
}
