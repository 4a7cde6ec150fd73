#pragma once

#include <array>
#include <string>
#include <vector>

// The blend engine's vocabulary: engine mode numbers, the math operations, the registry of the
// 28 selectable modes, the relay pattern table and the one record of engine settings.

enum class BlendMode : int
{
    None = 0,
    VocoderFFT = 1,
    VocoderDistorted = 2,
    VocoderClassic = 3,
    Math = 4,
    Sidechain = 5,
    AmplitudeFollow = 6,
    FreqSplice = 7,
    AM = 8,
    FM = 9,
    SpectralGate = 10,
    PhaseSwap = 11,
    BinInterleave = 12,
    Probabilistic = 13,
    Scrub = 14,
    Relay = 15,
    FallingStars = 16,
    Granular = 17,
    DriveSoft = 18,
    DriveHard = 19,
    DriveFold = 20,
    DriveFuzz = 21,
    DriveOctave = 22,
    DriveGrowl = 23,
    Lead = 24,
    Delay = 25,
    Resonator = 26,
    Helix = 27,
    Acid = 28,
    Vowel = 29,
    Crush = 30,
    Bandpass = 31,
    Loophole = 32
};

enum class MathOp : int
{
    Multiply = 1,
    Subtract = 2,
    Divide = 3,
    Min = 4,
    Max = 5,
    Xor = 6,
    AbsDifference = 7,
    SignMultiply = 8
};

struct BlendModeEntry
{
    int id;
    const char* name;
    BlendMode mode;
    MathOp mathOp;
    const char* category;
};

constexpr int kNumBlendModes = 28;
extern const std::array<BlendModeEntry, kNumBlendModes> kBlendModeRegistry;

// Index of the registry row a stored "mode" value selects: truncated, clamped to 0..27.
int registryIndexForModeValue (float modeValue) noexcept;
const BlendModeEntry& registryEntryForModeValue (float modeValue) noexcept;
// Row index of a display name, or -1.
int registryIndexForName (const std::string& name) noexcept;

enum class SmoothingShape : int
{
    Linear = 0,
    Curved = 1,
    Rhythmic = 2
};

struct RealtimeStepData
{
    bool enabled = false;
    std::array<float, 16> steps {};
    float smoothing = 0.0f;
    float swing = 0.0f;
    SmoothingShape shape = SmoothingShape::Linear;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    float depth = 1.0f;
};

struct VocoderParams      { int resolution = 7; float vocAttack = 5, vocRelease = 50, hfEmphasis = 0, vocDrive = 0.5f; };
struct FMParams           { float fmDepth = 50, fmFeedback = 0; };
struct MathParams         { MathOp op = MathOp::Multiply; float mathBalance = 50, mathRectify = 0, mathTame = 50, mathDrive = 0, mathBody = 0, mathTilt = 0, mathDelay = 0; };
struct SidechainParams    { float scAttack = 0.5f, scRelease = 5, scThreshold = 0, scDepth = 100; };
struct FreqSpliceParams   { float fsCrossover = 1000, fsWidth = 0, fsTilt = 0, fsLFORate = 0; };
struct AMParams           { float amDepth = 100, amDCOffset = 50, amLFORate = 220, amTrack = 0, amStereo = 0; };
struct SpectralGateParams { float sgThreshold = 25, sgTilt = 0, sgDistortion = 0; int resolution = 7; };
struct PhaseSwapParams    { float psAmount = 100, psTilt = 0, psDelay = 80; int resolution = 7; };
struct BinInterleaveParams{ int binsPerGroup = 1; float biTilt = 0, biDelay = 80; int resolution = 7; };
struct ProbabilisticParams{ float probBias = 0, probHold = 5, probStereo = 100, probCrossfade = 0; };
struct WaveshapeParams    { float wsWindow = 10, wsDrive = 100, wsSmoothing = 0; };
struct ScrubParams        { float scrubScale = 50, scrubBias = 0, scrubSmoothing = 0; };
struct RelayParams        { int pattern = 5; bool random = false; float relayTime = 30, relayCrossfade = 100, relayFreeze = 0, relayStereo = 0; };
struct FallingStarsParams { float starsDecay = 200, starsBias = 0, starsRate = 50, starsSpread = 0, starsFilter = 0; };
struct GranularParams     { float granSize = 100, granDensity = 50, granBias = 0, granPitch = 0, granSpread = 20; };
struct DriveParams        { int shape = 0; float drvAmount = 50, drvCrush = 0, drvTone = 100, drvBias = 0, drvSymmetry = 0, drvBuzz = 100, drvBite = 50; };
struct LeadParams         { float leadDrive = 50, leadTone = 0, leadComp = 40, leadVib = 38, leadSpace = 40; double tempo = 120.0; };
struct DelayParams        { float dlyTime = 375, dlyFeedback = 40, dlyDrive = 35, dlyTone = -25, dlySpace = 20; };
struct ResonatorParams    { float rsnPitch = 45, rsnDecay = 55, rsnDrive = 25, rsnDamp = 45, rsnSpread = 30; };
struct HelixParams        { float hlxTime = 300, hlxFeedback = 55, hlxPitch = 12, hlxDrive = 30, hlxSpace = 35; };
struct AcidParams         { float acdCutoff = 400, acdReso = 70, acdDrive = 40, acdTrack = 55, acdDecay = 220; };
struct VowelParams        { float vowAEIOU = 25, vowThroat = 0, vowDrive = 45, vowPeak = 45, vowAir = 25; };
struct CrushParams        { float crsRate = 6000, crsBits = 8, crsDrive = 30, crsTone = 0, crsJitter = 0; };
struct BandpassParams     { float bpfRate1 = 0.15f, bpfRate2 = 0.4f, bpfRate3 = 0.07f, bpfDrive = 45, bpfStereo = 50; };
struct LoopholeParams     { float lphLow = 16000, lphHigh = 30, lphReso = 0, lphDrive = 0; };
struct OutputMixParams    { float morph = 100, fxLowCut = 20, heat = 0, fxHiCut = 8000, dynamics = 0, dynRelease = 80, clipCeilingDb = -0.3f, outputVolDb = 0; };

// Every engine setting for one block or chunk, in the parameters' own units.
struct BlendParams
{
    VocoderParams vocoder;
    FMParams fm;
    MathParams math;
    SidechainParams sidechain;
    FreqSpliceParams freqSplice;
    AMParams am;
    SpectralGateParams spectralGate;
    PhaseSwapParams phaseSwap;
    BinInterleaveParams binInterleave;
    ProbabilisticParams probabilistic;
    WaveshapeParams waveshape;
    ScrubParams scrub;
    RelayParams relay;
    FallingStarsParams fallingStars;
    GranularParams granular;
    DriveParams drive;
    LeadParams lead;
    DelayParams delay;
    ResonatorParams resonator;
    HelixParams helix;
    AcidParams acid;
    VowelParams vowel;
    CrushParams crush;
    BandpassParams bandpass;
    LoopholeParams loophole;
    OutputMixParams output;
    RealtimeStepData mixModulator;
    // The latency the host was told, in samples. A spectral bank running a shorter frame holds its
    // output back to it, so the order can move (a Dial modulator on the resolution) while the
    // latency stays true; 0 leaves every mode at its own latency.
    int reportedLatency = 0;
};

// The linear gain a mode's output gets before the shared output chain.
float outputTrimFor (BlendMode mode, const BlendParams& params) noexcept;

// Interpolates a five-point dB table over u in 0..4 (u = percent x 0.04).
float interpolateTrimDb (const float (&tableDb)[5], float u) noexcept;

// Rhythm patterns of the Hail mode: "1" plays a chunk live, "2" repeats it.
struct RelayPattern
{
    std::string display;
    std::string steps;
};

const std::vector<RelayPattern>& relayPatterns();
int relayPatternCount();
// The pattern a Pulse value plays: the nearest whole number, halves to even; a non-finite value plays
// the first pattern. An index at or above relayPatternCount() plays a random pattern. The engine's
// reader and the Pulse texts both follow this one rule.
int relayPatternIndexFor (float pulse) noexcept;
