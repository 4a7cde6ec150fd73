#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"
#include "engine/CookbookBiquad.h"

// "Lead": a whole lead channel in one mode: gate with make-up and limiter, vibrato, pre-emphasis,
// 4x oversampled two-stage drive, a fixed post-drive EQ with a tone tilt, a tempo-synced echo and
// a reverb send.
class LeadFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const LeadParams& params);

    using Biquad = cookbook::Biquad;

private:
    // A channel pair's samples side by side in one vector register (the upper lanes idle), so the
    // per-sample stages run both channels with one instruction each.
    typedef float Lanes __attribute__ ((vector_size (16)));

    template <typename T>
    struct BiquadState
    {
        T s1 {}, s2 {};
    };

    // T is float for one channel, Lanes for a pair.
    template <typename T>
    struct ChannelStateOf
    {
        BiquadState<T> inputHighPass, presence;
        T drivePrev {}, driveDc {}, driveLow {};
        BiquadState<T> highPass90, peak2400, peak450, lowPassA, lowPassB, lowShelf, highShelf;
        T echoBand {}, echoEdge {};
        T sendLow {};
    };
    using ChannelState = ChannelStateOf<float>;
    using PairState = ChannelStateOf<Lanes>;
    static constexpr size_t kStateFloats = sizeof (ChannelState) / sizeof (float);

    PairState loadPair (int firstChannel) const noexcept;
    void storePair (const PairState& pair, int firstChannel) noexcept;

    struct Settings
    {
        float drive, tone, comp, vibOctaves, space;
    };

    void applyDynamics (const Settings& s, int numChannels, int numSamples);
    void applyVibrato (const Settings& s, int numChannels, int numSamples, float sampleRate);
    void updateDialFilters (const Settings& s, double sampleRate);
    void applyPreEmphasis (int numChannels, int numSamples);
    void applyDrive (const Settings& s, int numChannels, int numSamples);
    void applyPostEq (int numChannels, int numSamples);
    template <typename Stage>
    void forChannelPairs (const juce::dsp::AudioBlock<float>& block, Stage&& stage);
    juce::dsp::AudioBlock<float> workBlock (int numChannels, int numSamples);
    int runReverbSend (const Settings& s, int numChannels, int numSamples);
    void updateEchoDelay (double tempo, double sampleRate, int numSamples);
    void mixEcho (const Settings& s, juce::AudioBuffer<float>& out, int numChannels, int numSamples, int reverbChannels);

    std::vector<ChannelState> channels;
    int preparedSamples = 0;

    juce::AudioBuffer<float> echoRing;
    int echoLength = 0, echoWrite = 0;
    float echoDelay = -1.0f, echoOldDelay = -1.0f;
    int echoFade = 0;

    float env = 0.0f, gateGain = 1.0f, limitGain = 1.0f;
    bool gateOpen = true;

    juce::AudioBuffer<float> vibRing;
    int vibLength = 0, vibWrite = 0;
    double vibPhase = 0.0;

    bool reverbActive = false;
    StaleFlag stale;
    juce::Reverb reverb;
    juce::AudioBuffer<float> send, work;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    float driveLowCoef = 0, driveDcCoef = 0, echoBandCoef = 0, echoEdgeCoef = 0, sendCoef = 0;
    float gateOpenCoef = 0, gateCloseCoef = 0, envAttack = 0, envRelease = 0, limitAttack = 0, limitRelease = 0;
    float vibWeight = 0, vibNormaliser = 1;
    double vibIncrement = 0.0, vibRotationCos = 1.0, vibRotationSin = 0.0;
    Biquad highPass90, peak450, peak2400, lowPassA, lowPassB;
    Biquad lowCut, presence, lowShelf, highShelf;
    float eqLevel = 1.0f, filtersDrive = 0.0f, filtersTone = 0.0f;
    double filtersRate = 0.0;
};
