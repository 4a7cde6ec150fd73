#pragma once

#include "engine/BlendParams.h"
#include "engine/FftBank.h"
#include "engine/StaleFlag.h"
#include "engine/StftBank.h"

#include <limits>
#include <vector>

// The two vocoders the user picks as "Vocoder" (an FFT bank) and "Distorted Vocoder" (a band-pass
// bank), and the envelope settings they share.

// Envelope coefficients and HF emphasis a vocoder bank last computed. A re-preparation sets the
// markers so that everything is recomputed on the next update: -1 is no valid time, and NaN
// compares unequal to every emphasis (this relies on IEEE comparisons: never build with fast-math).
struct VocoderSettings
{
    float attackCoefficient = 1.0f, releaseCoefficient = 1.0f;

    void invalidate() noexcept;
    // updateRate: how often the envelopes advance per second (samples or frames).
    void updateTimes (const VocoderParams& params, double updateRate) noexcept;
    // True when the emphasis changed (or was invalidated) since the last call.
    bool takeHfEmphasis (float hfEmphasisDb) noexcept;

private:
    float lastAttack = -1.0f, lastRelease = -1.0f, lastHfEmphasis = std::numeric_limits<float>::quiet_NaN();
};

// The FFT vocoder ("Vocoder"): each bin keeps the carrier's (B's) phase and takes the smoothed
// magnitude of the modulator (A). Marked stale when its mode is left; output lags by 2^order samples
// (or the longer lag the call asks for).
class VocoderFFTBank
{
public:
    void reserve (int numChannels, double sampleRate);
    void reset();
    void markStale();
    bool isStale() const noexcept { return stale.isStale(); }
    // latency: the output lag asked for; one frame when shorter.
    void prepareIfNeeded (int order, int numChannels, double sampleRate, const VocoderParams& params, const FftBank& ffts,
                          int latency = 0);
    void run (int channel, const float* a, const float* b, float* out, int numSamples);
    int activeOrder() const noexcept { return stft.activeOrder(); }

private:
    void processFrame (StftBank::Channel& state, std::vector<float>& envelope, bool sameInput) noexcept;
    void remapEnvelopes (int oldHalf) noexcept;

    // The input ring holds A (modulator), the key ring B (carrier).
    StftBank stft;
    std::vector<std::vector<float>> bandEnvelopes;
    VocoderSettings settings;
    float hfGain = 1.0f;
    StaleFlag stale;
};

// The band-pass bank of the "Distorted Vocoder": 2^resolution bands (resolution 0..10) tiling 20 Hz
// to Nyquist, each band of B weighted by the smoothed level of the same band of A, summed and driven
// into a saturator. Band state is held across bands in SIMD lanes so one pass updates several bands.
class DistortedVocoderBank
{
public:
    static constexpr int kMaxResolution = 10;
    static constexpr int kMaxBands = 1 << kMaxResolution;

    // One band-pass filter, coefficients normalised by a0 (b1 is always 0 and b2 = -b0).
    struct Band
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, invQ = 1, centreHz = 0;
    };

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    bool isStale() const noexcept { return stale.isStale(); }
    void prepareIfNeeded (int resolution, int numChannels, double sampleRate, const VocoderParams& params);
    void run (int channel, const float* a, const float* b, float* out, int numSamples, const VocoderParams& params);
    int activeResolution() const noexcept { return resolution; }

private:
    using Vec = juce::dsp::SIMDRegister<float>;

    struct ChannelState
    {
        std::vector<Vec> carrierY1, carrierY2, modulatorY1, modulatorY2, envelope;
        float carrierX1 = 0, carrierX2 = 0, modulatorX1 = 0, modulatorX2 = 0;
    };

    // The table holds every resolution: resolution r (2^r bands) starts at entry 2^r - 1.
    void buildVocoderBandTable (double sampleRate);
    const Band* bandsOf (int count) const noexcept { return bands.data() + count - 1; }
    int laneBlocks() const noexcept;
    void loadActiveBands() noexcept;
    void updateTilt (float hfEmphasisDb) noexcept;
    void clearFilters (ChannelState& state) noexcept;
    void clearChannel (ChannelState& state) noexcept;
    void remapEnvelopes (ChannelState& state, int oldCount) noexcept;
    template <bool sameInput>
    bool process (ChannelState& state, const float* a, const float* b, float* out, int numSamples, float gain) noexcept;

    std::vector<Band> bands;
    double tableRate = 0.0;
    // Coefficients of the active bands, laid out in lanes; lanes past the band count stay silent (all 0).
    std::vector<Vec> laneB0, laneA1, laneA2, laneTilt;
    std::vector<ChannelState> channels;
    int resolution = -1, bandCount = 0, channelCount = 0;
    double sampleRate = 0.0;
    float normaliser = 1.0f;
    VocoderSettings settings;
    StaleFlag stale;
};
