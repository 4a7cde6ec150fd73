#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include "engine/BlendParams.h"
#include "engine/FftBank.h"
#include "engine/modes/BlendProcessor_Acid.h"
#include "engine/modes/BlendProcessor_Bandpass.h"
#include "engine/modes/BlendProcessor_Crush.h"
#include "engine/modes/BlendProcessor_Delay.h"
#include "engine/modes/BlendProcessor_Drive.h"
#include "engine/modes/BlendProcessor_FallingStars.h"
#include "engine/modes/BlendProcessor_Granular.h"
#include "engine/modes/BlendProcessor_Helix.h"
#include "engine/modes/BlendProcessor_Lead.h"
#include "engine/modes/BlendProcessor_Math.h"
#include "engine/modes/BlendProcessor_Relay.h"
#include "engine/modes/BlendProcessor_Resonator.h"
#include "engine/modes/BlendProcessor_Scrub.h"
#include "engine/modes/BlendProcessor_Spectral.h"
#include "engine/modes/BlendProcessor_Vocoder.h"
#include "engine/modes/BlendProcessor_Vowel.h"

// The blend engine: runs the selected mode on a block or chunk, then the shared output chain
// (trim, DC blocker, low cut, tube heat, high cut, dynamics, mix, soft clip, volume).
// Every buffer is sized in prepare; processRealtime allocates nothing.
class BlendProcessor
{
public:
    struct RtMixState
    {
        float start = -1.0f;
        float target = 0.0f;
        int remaining = 0;
    };

    BlendProcessor() = default;

    void prepare (int numChannels, int maxBlockSize, double sampleRate, const BlendParams& params);
    void processRealtime (BlendMode mode, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                          const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& out,
                          double sampleRate, const BlendParams& params);
    int getRealtimeLatencySamples (BlendMode mode, int resolution) const noexcept;
    void markAllModesStale();

    juce::dsp::FFT* fftForOrder (int order) const noexcept { return ffts.forOrder (order); }
    int resolveResolutionOrder (int requested, int active, int minOrder, int maxOrder, int numSamples) noexcept;

    // Read by the processor between calls to decide how to cut a block into chunks.
    int resolutionFadeState = 0;
    int vcActiveResolution() const noexcept { return distortedVocoder.activeResolution(); }
    int vfActiveOrder() const noexcept { return fftVocoder.activeOrder(); }
    int sgActiveOrder() const noexcept { return spectralGate.activeOrder(); }
    int psActiveOrder() const noexcept { return phaseSwap.activeOrder(); }

private:
    struct ChainCoefficients;

    void reserveSTFTStorage (int numChannels, double sampleRate);
    void prepareSpectralBankForCall (BlendMode mode, int numChannels, int numSamples, double sampleRate, const BlendParams& params);
    void runWholeBlockMode (BlendMode mode, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                            juce::AudioBuffer<float>& out, int numSamples, double sampleRate, const BlendParams& params);
    void runPerChannelMode (BlendMode mode, int channel, const float* a, const float* b, float* out, int numSamples,
                            double sampleRate, const BlendParams& params);
    void resetFamilyOf (BlendMode mode);
    void markStaleExcept (BlendMode runningMode);
    const juce::AudioBuffer<float>& finiteInput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& scratch,
                                                 juce::AudioBuffer<float>& view, int numSamples);
    int copyDry (const juce::AudioBuffer<float>& dry, int numSamples);
    int runDynamicsEnvelope (const juce::AudioBuffer<float>& a, int copiedDryChannels, int numSamples,
                             double sampleRate, const OutputMixParams& output);
    const float* computeMixTargets (int numSamples, float baseMix, const RealtimeStepData& mixModulator);
    void runOutputChain (int channel, float* out, const float* dry, int numSamples, const ChainCoefficients& k,
                         const float* mixTargets);
    void resetChainState (int channel) noexcept;

    // Output chain state, one value per prepared channel.
    std::vector<float> dcX1, dcY1, lowCutS1, lowCutS2, hiCutS1, hiCutS2, lowShelfS1, lowShelfS2, highShelfS1, highShelfS2;
    juce::AudioBuffer<float> dryBuffer;
    // Clean copies of inputs that arrived with non-finite samples, and views onto them.
    juce::AudioBuffer<float> finiteA, finiteB, finiteViewA, finiteViewB;
    double preparedSampleRate = 44100.0;
    float dynEnvelope = 0.0f;
    std::vector<float> dynEnvelopeBuffer;
    std::vector<RtMixState> mixStates;
    // The Mix modulator's target for each sample of the call (shared by the channels), and one
    // channel's mix after its ramp.
    std::vector<float> mixTargetBuffer, mixBuffer;

    float resolutionFadeGain = 1.0f;
    float resolutionFadeStep = 1.0f;
    bool resolutionFadeActive = false;
    std::vector<float> resolutionFadeBuffer;

    FftBank ffts;

    DriveFamily drive;
    LeadFamily lead;
    CrushFamily crush;
    DelayFamily delay;
    HelixFamily helix;
    ResonatorFamily resonator;
    ScrubFamily scrub;
    AcidFamily acid;
    BandpassFamily bandpass;
    VowelFamily vowel;
    FallingStarsFamily fallingStars;
    GranularFamily granular;
    RelayFamily relay;
    MathFamily math;
    SpectralGateBank spectralGate;
    PhaseSwapBank phaseSwap;
    VocoderFFTBank fftVocoder;
    DistortedVocoderBank distortedVocoder;
};
