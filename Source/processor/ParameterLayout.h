/*
 * Gives one spelling for each parameter id and one numbering for the modulator targets. A target
 * number 0 to 11 picks that target's id out of each per-modulator table and its preset key out of
 * kModTargetNames; displayOrder holds the same numbers in listing order. makeLayout registers
 * parameters under these strings and ParameterText keys its formats on them, so a changed constant
 * reaches both, while values already stored under the old string no longer match.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host-facing parameter vocabulary: every parameter id, the per-modulator id tables and the
// one function that builds the 208 parameters in the order the host lists them.

namespace ParamIDs
{
    // Main parameters.
    inline constexpr const char* morph = "morph";
    // The value is an index into 64 choices, the first 28 of them real modes, so a reader must
    // expect indexes up to 63.
    inline constexpr const char* mode = "mode";
    inline constexpr const char* direction = "direction";
    inline constexpr const char* fxLowCut = "fxLowCut";
    inline constexpr const char* heat = "heat";
    inline constexpr const char* fxHiCut = "fxHiCut";
    // Signed, -100 to 100; a value that cuts to zero is written as Off.
    inline constexpr const char* dynamics = "dynamics";
    inline constexpr const char* dynRelease = "dynRelease";
    inline constexpr const char* outputVolDb = "outputVolDb";
    // Runs from -12 to 0 and is written in dBFS, unlike outputVolDb, which goes up to 6 and is
    // written in dB.
    inline constexpr const char* clipCeilingDb = "clipCeilingDb";
    inline constexpr const char* modsEnabled = "modsEnabled";
    inline constexpr const char* smoothShape = "smoothShape";

    // Drive shapes.
    inline constexpr const char* drvAmount = "drvAmount";
    inline constexpr const char* drvCrush = "drvCrush";
    inline constexpr const char* drvTone = "drvTone";
    inline constexpr const char* drvBias = "drvBias";
    inline constexpr const char* drvBite = "drvBite";
    inline constexpr const char* drvSymmetry = "drvSymmetry";
    inline constexpr const char* drvBuzz = "drvBuzz";

    // Lead, Crush, Delay, Helix, Resonator, Scrub.
    inline constexpr const char* leadDrive = "leadDrive";
    inline constexpr const char* leadTone = "leadTone";
    inline constexpr const char* leadComp = "leadComp";
    inline constexpr const char* leadVib = "leadVib";
    inline constexpr const char* leadSpace = "leadSpace";
    inline constexpr const char* crsRate = "crsRate";
    inline constexpr const char* crsBits = "crsBits";
    inline constexpr const char* crsDrive = "crsDrive";
    inline constexpr const char* crsTone = "crsTone";
    inline constexpr const char* crsJitter = "crsJitter";
    inline constexpr const char* dlyTime = "dlyTime";
    inline constexpr const char* dlyFeedback = "dlyFeedback";
    inline constexpr const char* dlyDrive = "dlyDrive";
    inline constexpr const char* dlyTone = "dlyTone";
    inline constexpr const char* dlySpace = "dlySpace";
    inline constexpr const char* hlxTime = "hlxTime";
    inline constexpr const char* hlxFeedback = "hlxFeedback";
    inline constexpr const char* hlxPitch = "hlxPitch";
    inline constexpr const char* hlxDrive = "hlxDrive";
    inline constexpr const char* hlxSpace = "hlxSpace";
    inline constexpr const char* rsnPitch = "rsnPitch";
    inline constexpr const char* rsnDecay = "rsnDecay";
    inline constexpr const char* rsnDrive = "rsnDrive";
    inline constexpr const char* rsnDamp = "rsnDamp";
    inline constexpr const char* rsnSpread = "rsnSpread";
    inline constexpr const char* scrubScale = "scrubScale";
    inline constexpr const char* scrubBias = "scrubBias";
    inline constexpr const char* scrubSmoothing = "scrubSmoothing";

    // Filter modes.
    inline constexpr const char* acdCutoff = "acdCutoff";
    // The acd ids are the dials the host lists under Lowpass.
    inline constexpr const char* acdReso = "acdReso";
    inline constexpr const char* acdDrive = "acdDrive";
    inline constexpr const char* acdTrack = "acdTrack";
    inline constexpr const char* acdDecay = "acdDecay";
    // The three bpf rates may be 0, which is written as "parked" and not as 0.00 Hz.
    inline constexpr const char* bpfRate1 = "bpfRate1";
    inline constexpr const char* bpfRate2 = "bpfRate2";
    inline constexpr const char* bpfRate3 = "bpfRate3";
    inline constexpr const char* bpfDrive = "bpfDrive";
    inline constexpr const char* bpfStereo = "bpfStereo";
    inline constexpr const char* vowAEIOU = "vowAEIOU";
    inline constexpr const char* vowThroat = "vowThroat";
    inline constexpr const char* vowDrive = "vowDrive";
    inline constexpr const char* vowPeak = "vowPeak";
    inline constexpr const char* vowAir = "vowAir";

    // Spectral modes and the retired Bin Interleave, Loophole, FM and AM dials.
    inline constexpr const char* resolution = "resolution";
    // Listed under Spectral, as are vocRelease, hfEmphasis and resolution, while vocDrive is
    // listed under Distorted Vocoder although it shares the prefix.
    inline constexpr const char* vocAttack = "vocAttack";
    inline constexpr const char* vocRelease = "vocRelease";
    inline constexpr const char* hfEmphasis = "hfEmphasis";
    inline constexpr const char* vocDrive = "vocDrive";
    inline constexpr const char* sgThreshold = "sgThreshold";
    inline constexpr const char* sgTilt = "sgTilt";
    inline constexpr const char* sgDistortion = "sgDistortion";
    inline constexpr const char* psAmount = "psAmount";
    inline constexpr const char* psTilt = "psTilt";
    inline constexpr const char* psDelay = "psDelay";
    // Holds an exponent: 0 to 3 is written as 1, 2, 4 or 8 bins. resolution is stored the same
    // way, 0 to 12 for 1 to 4096.
    inline constexpr const char* biChunk = "biChunk";
    inline constexpr const char* biTilt = "biTilt";
    inline constexpr const char* biDelay = "biDelay";
    inline constexpr const char* lphLow = "lphLow";
    inline constexpr const char* lphHigh = "lphHigh";
    inline constexpr const char* lphReso = "lphReso";
    inline constexpr const char* lphDrive = "lphDrive";
    inline constexpr const char* fmDepth = "fmDepth";
    inline constexpr const char* fmFeedback = "fmFeedback";
    // The ws ids are listed under FM together with the fm ids, despite the different prefix.
    inline constexpr const char* wsWindow = "wsWindow";
    inline constexpr const char* wsDrive = "wsDrive";
    inline constexpr const char* wsSmoothing = "wsSmoothing";
    inline constexpr const char* amLFORate = "amLFORate";
    inline constexpr const char* amDepth = "amDepth";
    inline constexpr const char* amDCOffset = "amDCOffset";
    inline constexpr const char* amTrack = "amTrack";
    inline constexpr const char* amStereo = "amStereo";

    // Math modes.
    inline constexpr const char* mathBalance = "mathBalance";
    inline constexpr const char* mathTilt = "mathTilt";
    inline constexpr const char* mathDrive = "mathDrive";
    inline constexpr const char* mathRectify = "mathRectify";
    inline constexpr const char* mathDelay = "mathDelay";
    inline constexpr const char* mathTame = "mathTame";
    inline constexpr const char* mathBody = "mathBody";

    // Rain, Hail, Cloud and the retired Sidechain, Frequency Splice and Probabilistic dials.
    inline constexpr const char* starsRate = "starsRate";
    // The stars ids are listed as Rain, the relay ids as Hail and the gran ids as Cloud.
    inline constexpr const char* starsDecay = "starsDecay";
    inline constexpr const char* starsBias = "starsBias";
    inline constexpr const char* starsSpread = "starsSpread";
    inline constexpr const char* starsFilter = "starsFilter";
    // An index into the relay patterns whose top value, the number of patterns, stands for the
    // random one.
    inline constexpr const char* relayPulse = "relayPulse";
    inline constexpr const char* relayTime = "relayTime";
    inline constexpr const char* relayCrossfade = "relayCrossfade";
    inline constexpr const char* relayFreeze = "relayFreeze";
    inline constexpr const char* relayStereo = "relayStereo";
    inline constexpr const char* granSize = "granSize";
    inline constexpr const char* granDensity = "granDensity";
    inline constexpr const char* granBias = "granBias";
    inline constexpr const char* granPitch = "granPitch";
    inline constexpr const char* granSpread = "granSpread";
    inline constexpr const char* scAttack = "scAttack";
    inline constexpr const char* scRelease = "scRelease";
    inline constexpr const char* scThreshold = "scThreshold";
    inline constexpr const char* scDepth = "scDepth";
    inline constexpr const char* fsCrossover = "fsCrossover";
    inline constexpr const char* fsWidth = "fsWidth";
    inline constexpr const char* fsTilt = "fsTilt";
    inline constexpr const char* fsLFORate = "fsLFORate";
    inline constexpr const char* probBias = "probBias";
    inline constexpr const char* probHold = "probHold";
    inline constexpr const char* probCrossfade = "probCrossfade";
    inline constexpr const char* probStereo = "probStereo";

    // Sizes the id tables, the preset keys, displayOrder and the host prefixes in the layout. The
    // id macro writes exactly twelve strings, so a larger number would leave null pointers at the
    // end of each table and a smaller one would not compile. displayOrder must hold each target
    // once: a target left out would get no parameters, and one named twice would register its ids
    // twice.
    constexpr int kNumModulators = 12;
    using ModulatorIds = const char* const[kNumModulators];

    // Target 0 (Mix) has the bare stem; target t carries the number t + 1, never "1".
   #define BRIMVALE_MODULATOR_IDS(stem) { stem, stem "2", stem "3", stem "4", stem "5", stem "6", \
                                          stem "7", stem "8", stem "9", stem "10", stem "11", stem "12" }
    // The compiler joins adjacent literals, so seqEnabledFor[0] is "seqEnabled" and
    // seqEnabledFor[3] is "seqEnabled4".
    inline constexpr ModulatorIds seqEnabledFor = BRIMVALE_MODULATOR_IDS ("seqEnabled");
    inline constexpr ModulatorIds modSyncFor = BRIMVALE_MODULATOR_IDS ("modSync");
    inline constexpr ModulatorIds modRateFor = BRIMVALE_MODULATOR_IDS ("modRate");
    // The value is an index into barsTable and not a number of bars: 7 means 12 bars.
    inline constexpr ModulatorIds seqBarsFor = BRIMVALE_MODULATOR_IDS ("seqBars");
    // Also an index: 0 is the entry "1" and 7 the entry "8".
    inline constexpr ModulatorIds seqDivFor = BRIMVALE_MODULATOR_IDS ("seqDiv");
    inline constexpr ModulatorIds smoothingFor = BRIMVALE_MODULATOR_IDS ("smoothing");
    // Registered in a second pass after the other six parameter tables, so the depths form a block
    // of twelve in the host's list.
    inline constexpr ModulatorIds modDepthFor = BRIMVALE_MODULATOR_IDS ("modDepth");
    // Names no parameter: only preset state uses these keys.
    inline constexpr ModulatorIds modSwingFor = BRIMVALE_MODULATOR_IDS ("swing");
   #undef BRIMVALE_MODULATOR_IDS
}

// Preset keys of the twelve modulator targets, indexed by target.
inline constexpr const char* const kModTargetNames[ParamIDs::kNumModulators] = {
    "Mix", "Tube", "Dynamics", "Dial 1", "Dial 2", "Dial 3", "Dial 4", "Dial 5", "Release", "LowCut", "HiCut", "Volume"
};

namespace ModTargets
{
    // The order in which the host and the blend view list the modulator targets.
    inline constexpr int displayOrder[ParamIDs::kNumModulators] = { 3, 4, 5, 6, 7, 9, 1, 10, 2, 8, 0, 11 };
}

// Bars per cycle of each entry of a modulator's Bars choice.
inline constexpr double barsTable[9] = { 1, 2, 3, 4, 5, 6, 8, 12, 16 };

// Groups of dials in preset state.
inline constexpr const char* const kDialGroups[4] = { "modeDials", "tone", "mix", "levels" };

// The returned layout owns the new parameters and can be moved but not copied; the constructor of
// AudioProcessorValueTreeState takes it over. Each float and switch looks up its text format while
// it is built, so the call also fills ParameterText's id map if nothing has done so yet.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout();
