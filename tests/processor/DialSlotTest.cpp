/*
 * Checks dialSlotInfoForMode, which answers a mode, a math operation and a slot number with a
 * parameter id and a label, against tables written out by hand. Modes in the menu are found by
 * name through the registry, which supplies their mode and operation; modes without a menu entry
 * are given directly by enum value. Both kinds go through one comparison helper, where a null id
 * stands for an empty slot. The remaining tests cover the number of filled slots per menu row,
 * queries that must come back empty, the operation's lack of effect on Delay, and the rule that
 * filled slots precede empty ones.
 */
#include <gtest/gtest.h>
#include "processor/DialSlots.h"

#include <string>

namespace
{
    // What one slot should hold. An entry written as {} leaves both pointers null, and that is how
    // the tables mark a slot without a dial.
    struct Slot
    {
        const char* id;
        // Compared separately from the id, because the two need not resemble each other:
        // sgDistortion is labelled "Drive".
        const char* label;
    };

    struct ModeDials
    {
        // Key for registryIndexForName, so it has to match the registry's name for the entry; a
        // name that isn't found ends the test.
        const char* menuName;
        // A row with more entries than kNumDialSlots does not compile, but one with fewer does:
        // the slots left over become null and are expected to be empty.
        Slot slots[kNumDialSlots];
    };

    // Written out per menu entry; the ids agree with the slot column of the parameter list.
    const ModeDials kSelectableModes[] = {
        { "Soft",      { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBias", "Bias" }, {} } },
        { "Growl",     { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBite", "Bite" }, {} } },
        { "Fold",      { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvSymmetry", "Symmetry" }, {} } },
        { "Fuzz",      { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, {}, {} } },
        { "Roar",      { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, { "drvBuzz", "Buzz" }, {} } },
        { "Lead",      { { "leadDrive", "Drive" }, { "leadTone", "Tone" }, { "leadComp", "Comp" }, { "leadVib", "Vib" }, { "leadSpace", "Space" } } },
        { "Crush",     { { "crsRate", "Rate" }, { "crsBits", "Bits" }, { "crsDrive", "Drive" }, { "crsTone", "Tone" }, { "crsJitter", "Jitter" } } },
        { "Delay",     { { "dlyTime", "Time" }, { "dlyFeedback", "Feedback" }, { "dlyDrive", "Drive" }, { "dlyTone", "Tone" }, { "dlySpace", "Space" } } },
        { "Helix",     { { "hlxTime", "Time" }, { "hlxFeedback", "Feedback" }, { "hlxPitch", "Pitch" }, { "hlxDrive", "Drive" }, { "hlxSpace", "Space" } } },
        { "Resonator", { { "rsnPitch", "Pitch" }, { "rsnDecay", "Decay" }, { "rsnDrive", "Drive" }, { "rsnDamp", "Damp" }, { "rsnSpread", "Spread" } } },
        { "Scrub",     { { "scrubScale", "Scale" }, { "scrubBias", "Bias" }, { "scrubSmoothing", "Smoothing" }, {}, {} } },
        { "Lowpass",   { { "acdCutoff", "Cutoff" }, { "acdReso", "Reso" }, { "acdDrive", "Drive" }, { "acdTrack", "Track" }, { "acdDecay", "Decay" } } },
        { "Bandpass",  { { "bpfRate1", "Rate 1" }, { "bpfRate2", "Rate 2" }, { "bpfRate3", "Rate 3" }, { "bpfDrive", "Drive" }, { "bpfStereo", "Stereo" } } },
        { "Vowel",     { { "vowAEIOU", "AEIOU" }, { "vowThroat", "Throat" }, { "vowDrive", "Drive" }, { "vowPeak", "Peak" }, { "vowAir", "Air" } } },
        { "Vocoder",   { { "resolution", "Resolution" }, { "vocAttack", "Attack" }, { "vocRelease", "Release" }, { "hfEmphasis", "HF Emphasis" }, {} } },
        { "Distorted Vocoder", { { "resolution", "Resolution" }, { "vocAttack", "Attack" }, { "vocRelease", "Release" }, { "vocDrive", "Drive" }, { "hfEmphasis", "HF Emphasis" } } },
        { "Spectral Gate", { { "resolution", "Resolution" }, { "sgThreshold", "Threshold" }, { "sgTilt", "Tilt" }, { "sgDistortion", "Drive" }, {} } },
        { "Phase Swap",    { { "resolution", "Resolution" }, { "psAmount", "Amount" }, { "psTilt", "Tilt" }, { "psDelay", "Delay" }, {} } },
        { "Max",       { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } } },
        { "Subtract",  { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } } },
        { "Absolute Difference", { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathDelay", "Delay" }, {} } },
        { "Divide",    { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathTame", "Tame" } } },
        { "Squared",   { { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathBody", "Body" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } } },
        { "Sign Multiply", { { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathTame", "Tame" }, {}, {} } },
        { "XOR",       { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathTame", "Tame" } } },
        { "Rain",      { { "starsRate", "Rate" }, { "starsDecay", "Decay" }, { "starsBias", "Bias" }, { "starsSpread", "Spread" }, { "starsFilter", "Filter" } } },
        { "Hail",      { { "relayPulse", "Pulse" }, { "relayTime", "Time" }, { "relayCrossfade", "Crossfade" }, { "relayFreeze", "Freeze" }, { "relayStereo", "Stereo" } } },
        { "Cloud",     { { "granSize", "Size" }, { "granDensity", "Density" }, { "granBias", "Bias" }, { "granPitch", "Pitch" }, { "granSpread", "Spread" } } },
    };

    // Keyed by mode and operation instead of by name, as these have no registry row to look them
    // up in.
    struct RetiredDials
    {
        BlendMode mode;
        MathOp op;
        Slot slots[kNumDialSlots];
    };

    // The operation tells rows apart only for Math: Min has five dials including Rectify, while
    // operations 0 and 9 have four without it. The other modes all pass Multiply.
    const RetiredDials kModesWithoutMenuEntry[] = {
        { BlendMode::VocoderClassic, MathOp::Multiply, { { "resolution", "Resolution" }, { "vocAttack", "Attack" }, { "vocRelease", "Release" }, { "hfEmphasis", "HF Emphasis" }, {} } },
        { BlendMode::Sidechain, MathOp::Multiply,      { { "scAttack", "Attack" }, { "scRelease", "Release" }, { "scThreshold", "Threshold" }, { "scDepth", "Depth" }, {} } },
        { BlendMode::AmplitudeFollow, MathOp::Multiply, { { "scAttack", "Attack" }, { "scRelease", "Release" }, { "scThreshold", "Threshold" }, { "scDepth", "Depth" }, {} } },
        { BlendMode::FreqSplice, MathOp::Multiply,     { { "fsCrossover", "Crossover" }, { "fsWidth", "Width" }, { "fsTilt", "Tilt" }, { "fsLFORate", "LFO Rate" }, {} } },
        { BlendMode::AM, MathOp::Multiply,             { { "amLFORate", "Carrier" }, { "amDepth", "Depth" }, { "amDCOffset", "Bleed" }, { "amTrack", "Track" }, { "amStereo", "Stereo" } } },
        { BlendMode::FM, MathOp::Multiply,             { { "fmDepth", "Depth" }, { "fmFeedback", "Feedback" }, { "wsWindow", "Window" }, { "wsDrive", "Drive" }, { "wsSmoothing", "Smoothing" } } },
        { BlendMode::BinInterleave, MathOp::Multiply,  { { "resolution", "Resolution" }, { "biChunk", "Chunk" }, { "biTilt", "Tilt" }, { "biDelay", "Delay" }, {} } },
        { BlendMode::Probabilistic, MathOp::Multiply,  { { "probBias", "Bias" }, { "probHold", "Hold" }, { "probCrossfade", "Crossfade" }, { "probStereo", "Stereo" }, {} } },
        { BlendMode::DriveHard, MathOp::Multiply,      { { "drvAmount", "Amount" }, { "drvCrush", "Crush" }, { "drvTone", "Tone" }, {}, {} } },
        { BlendMode::Loophole, MathOp::Multiply,       { { "lphLow", "Low" }, { "lphHigh", "High" }, { "lphReso", "Reso" }, { "lphDrive", "Drive" }, {} } },
        { BlendMode::Math, MathOp::Min,                { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathRectify", "Rectify" }, { "mathDelay", "Delay" } } },
        { BlendMode::Math, static_cast<MathOp> (0),    { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathDelay", "Delay" }, {} } },
        { BlendMode::Math, static_cast<MathOp> (9),    { { "mathBalance", "Balance" }, { "mathTilt", "Tilt" }, { "mathDrive", "Drive" }, { "mathDelay", "Delay" }, {} } },
    };

    // Takes the table by reference to an array of exactly kNumDialSlots, so its length is checked
    // at compile time. A failed ASSERT leaves only this helper: the mode's later slots go
    // unchecked, but the caller's loop carries on with the next mode.
    void expectSlots (BlendMode mode, MathOp op, const Slot (&expected)[kNumDialSlots], const std::string& name)
    {
        for (int slot = 0; slot < kNumDialSlots; ++slot)
        {
            const auto info = dialSlotInfoForMode (mode, op, slot);
            const auto& want = expected[slot];
            // An empty slot must have neither id nor label. The loop then goes on, so for "Fuzz"
            // slots 3 and 4 are both checked.
            if (want.id == nullptr)
            {
                EXPECT_EQ (info.paramId, nullptr) << name << " slot " << slot;
                EXPECT_EQ (info.label, nullptr) << name << " slot " << slot;
                continue;
            }
            ASSERT_NE (info.paramId, nullptr) << name << " slot " << slot;
            ASSERT_NE (info.label, nullptr) << name << " slot " << slot;
            EXPECT_STREQ (info.paramId, want.id) << name << " slot " << slot;
            EXPECT_STREQ (info.label, want.label) << name << " slot " << slot;
        }
    }

    // Length of the run of filled slots from slot 0, not a count of all filled ones: id, id, null,
    // id would give 2. It equals the full count only while filled slots come first, which the last
    // test checks.
    int filledSlots (BlendMode mode, MathOp op)
    {
        int filled = 0;
        // The bound is tested first, so a mode with every slot filled stops at kNumDialSlots
        // without asking for a slot beyond it.
        while (filled < kNumDialSlots && dialSlotInfoForMode (mode, op, filled).paramId != nullptr)
            ++filled;
        return filled;
    }
}

TEST (DialSlot, EveryMenuEntryShowsItsDials)
{
    // The loop walks the expected table, not the registry, so a menu entry added without a row
    // here would go unnoticed but for this size check.
    ASSERT_EQ (std::size (kSelectableModes), kBlendModeRegistry.size());
    for (const auto& expected : kSelectableModes)
    {
        // Looking up by name leaves this table free to stand in a different order from the
        // registry.
        const int row = registryIndexForName (expected.menuName);
        ASSERT_GE (row, 0) << expected.menuName;
        // Mode and operation both come from the registry row, since for Math the mode alone does
        // not settle the dials.
        const auto& entry = kBlendModeRegistry[(size_t) row];
        expectSlots (entry.mode, entry.mathOp, expected.slots, expected.menuName);
    }
}

TEST (DialSlot, ModesWithoutMenuEntryKeepTheirTables)
{
    for (const auto& expected : kModesWithoutMenuEntry)
        expectSlots (expected.mode, expected.op, expected.slots,
                     "mode " + std::to_string ((int) expected.mode) + " op " + std::to_string ((int) expected.op));
}

TEST (DialSlot, FilledCountsInMenuOrder)
{
    // Indexed by registry row, so a menu entry that is added, moved or removed needs the same
    // change here. The fourth number, 3, belongs to row 3, where slots 0 to 2 are filled and slot
    // 3 is the first empty one. Swapping two rows with equal counts does not show up.
    const int counts[] = { 4, 4, 4, 3, 4, 5, 5, 5, 5, 5, 3, 5, 5, 5, 4, 5, 4, 4, 5, 5, 4, 5, 5, 3, 5, 5, 5, 5 };
    for (size_t row = 0; row < kBlendModeRegistry.size(); ++row)
        EXPECT_EQ (filledSlots (kBlendModeRegistry[row].mode, kBlendModeRegistry[row].mathOp), counts[row])
            << kBlendModeRegistry[row].name;
}

TEST (DialSlot, OutsideTheTablesIsEmpty)
{
    // Plain ints, so that modes and slots outside the valid range can be written down and cast at
    // the call.
    struct Query { int mode; int op; int slot; };
    // Delay fills slots 0 to 4, so 5 and -1 lie just past either end; the DriveFuzz query asks for
    // an empty slot within the range. The others use mode numbers that have no dials, with 0 and
    // 33 tried under two operations each.
    const Query empty[] = {
        { (int) BlendMode::Delay, 1, 5 }, { (int) BlendMode::Delay, 1, -1 }, { (int) BlendMode::DriveFuzz, 1, 4 },
        { 0, 1, 0 }, { 0, 4, 2 }, { 33, 1, 0 }, { 33, 7, 4 }, { -1, 1, 0 }, { 1000, 1, 1 },
    };
    for (const auto& q : empty)
    {
        const auto info = dialSlotInfoForMode (static_cast<BlendMode> (q.mode), static_cast<MathOp> (q.op), q.slot);
        EXPECT_EQ (info.paramId, nullptr) << q.mode << "/" << q.op << "/" << q.slot;
        EXPECT_EQ (info.label, nullptr) << q.mode << "/" << q.op << "/" << q.slot;
    }
}

TEST (DialSlot, OperationMattersOnlyForMath)
{
    // Runs one step beyond each end of the 0 to 9 that the last test walks, so operation values
    // outside that range must leave Delay's first dial alone too.
    for (int op = -1; op <= 10; ++op)
    {
        EXPECT_STREQ (dialSlotInfoForMode (BlendMode::Delay, static_cast<MathOp> (op), 0).paramId, "dlyTime") << op;
        EXPECT_STREQ (dialSlotInfoForMode (BlendMode::Delay, static_cast<MathOp> (op), 0).label, "Time") << op;
    }
}

TEST (DialSlot, FilledSlotsComeFirstInEveryTable)
{
    // Starts at 1 because mode 0 has no dials, as the queries above expect. Loophole is the upper
    // bound, so a mode with a higher value is covered only once this bound is moved.
    for (int mode = 1; mode <= (int) BlendMode::Loophole; ++mode)
        for (int op = 0; op <= 9; ++op)
        {
            // Starts afresh for each pair of mode and operation. Three filled slots then two empty
            // ones pass; filled, empty, filled fails at slot 2. A table with no dials at all
            // passes as well.
            bool seenEmpty = false;
            for (int slot = 0; slot < kNumDialSlots; ++slot)
            {
                const auto info = dialSlotInfoForMode (static_cast<BlendMode> (mode), static_cast<MathOp> (op), slot);
                // Id and label must be both set or both null, which lets the check below and
                // filledSlots go by the id alone.
                EXPECT_EQ (info.paramId == nullptr, info.label == nullptr) << mode << "/" << op << "/" << slot;
                EXPECT_FALSE (seenEmpty && info.paramId != nullptr) << mode << "/" << op << "/" << slot;
                seenEmpty = seenEmpty || info.paramId == nullptr;
            }
        }
}
