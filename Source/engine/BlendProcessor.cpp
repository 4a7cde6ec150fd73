/*
 * Runs one blend mode per call on inputs A and B, then sends each channel through a shared output
 * chain of trim, DC blocker, filters, tube stage, dry mix and soft clip. processRealtime saves the
 * dry signal, cleans the inputs and computes the coefficients. It then runs the mode, either over
 * the whole block ahead of the channel loop or channel by channel inside it. Filter memory, mix
 * ramps, the level envelope and the resolution fade carry over between calls, so prepare must come
 * first and blocks must arrive in playing order.
 */
#include "engine/BlendProcessor.h"

#include "engine/CookbookBiquad.h"
#include "engine/DspGuards.h"
#include "engine/FastTanh.h"
#include "engine/StepPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Dispatch switches name only the modes they handle; every other mode takes the default on purpose.
#pragma GCC diagnostic ignored "-Wswitch-enum"

namespace
{
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kSqrt2 = 1.4142137f;
    constexpr int kMixRampSamples = 128;

    using cookbook::Biquad;

    // Filters of the chain stay below 0.45 x the sample rate, where the cookbook forms are stable.
    float safeCorner (float hz, double sampleRate) noexcept
    {
        // At 44100 Hz the limit is 19845 Hz, so a high cut set to 19900 Hz sits at 19845 Hz.
        return std::min (hz, (float) (0.45 * sampleRate));
    }

    // Butterworth corners; q is sqrt 2 / 2 rounded so that 2 q is the chain's float sqrt 2.
    constexpr float kButterworthQ = kSqrt2 / 2;

    // Dividing by 40 instead of 20 gives the square root of the linear gain, which the cookbook
    // shelf formulas expect: 6 dB gives A of about 1.41. The alpha term corresponds to a shelf
    // slope of 1.
    Biquad shelf (float w0, float gainDb, bool high) noexcept
    {
        const float A = std::pow (10.0f, gainDb / 40.0f);
        const float alpha = std::sin (w0) / kSqrt2;
        return cookbook::shelf (A, std::cos (w0), 2 * std::sqrt (A) * alpha, high);
    }

    // Retired engine modes have no routine of their own: like None, they pass input A through.
    BlendMode routedMode (BlendMode mode) noexcept
    {
        switch (mode)
        {
            case BlendMode::VocoderClassic:
            case BlendMode::Sidechain:
            case BlendMode::AmplitudeFollow:
            case BlendMode::FreqSplice:
            case BlendMode::AM:
            case BlendMode::FM:
            case BlendMode::BinInterleave:
            case BlendMode::Probabilistic:
            case BlendMode::DriveHard:
            case BlendMode::Loophole:
                return BlendMode::None;
            default:
                // Numbers outside the enum pass input A through as well, so the later switches and
                // the trim tables see known modes.
                return (int) mode < 0 || (int) mode > (int) BlendMode::Loophole ? BlendMode::None : mode;
        }
    }

    bool isDriveMode (BlendMode mode) noexcept
    {
        return (int) mode >= (int) BlendMode::DriveSoft && (int) mode <= (int) BlendMode::DriveGrowl;
    }

    // These modes process all channels in one run and therefore go ahead of the channel loop. The
    // range covers the drives and everything numbered up to Bandpass. A new mode numbered inside
    // it would land in the drive default of runWholeBlockMode unless it gets its own case there.
    bool isWholeBlockMode (BlendMode mode) noexcept
    {
        const int m = (int) mode;
        return m == (int) BlendMode::Relay || m == (int) BlendMode::FallingStars || m == (int) BlendMode::Granular
            || (m >= (int) BlendMode::DriveSoft && m <= (int) BlendMode::Bandpass);
    }

    // The modes with a resolution that can change while playing. The list must match the cases in
    // prepareSpectralBankForCall, which also drives the resolution fade.
    bool isSpectralBankMode (BlendMode mode) noexcept
    {
        return mode == BlendMode::VocoderFFT || mode == BlendMode::VocoderDistorted
            || mode == BlendMode::SpectralGate || mode == BlendMode::PhaseSwap;
    }

    using guard::hasNonFinite;
    using guard::zeroNonFinite;

    // Settings reach the engine from the host; a NaN or infinity there falls back to the default
    // instead of poisoning the filters and the mix ramps.
    OutputMixParams finiteOutputSettings (const OutputMixParams& o) noexcept
    {
        constexpr OutputMixParams d {};
        const auto pick = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
        // The values are matched to fields by position, so they must stay in the declaration order
        // of OutputMixParams.
        return { pick (o.morph, d.morph), pick (o.fxLowCut, d.fxLowCut), pick (o.heat, d.heat), pick (o.fxHiCut, d.fxHiCut),
                 pick (o.dynamics, d.dynamics), pick (o.dynRelease, d.dynRelease), pick (o.clipCeilingDb, d.clipCeilingDb),
                 pick (o.outputVolDb, d.outputVolDb) };
    }

    // NaN fails the test like an infinity or a rate below 1000 Hz. prepare then falls back to
    // 44100 Hz, and processRealtime to the prepared rate.
    bool isUsableRate (double sampleRate) noexcept
    {
        return std::isfinite (sampleRate) && sampleRate >= 1000.0;
    }

    // Mix of the next sample: a target more than 0.001 from the current one starts a 128-sample
    // ramp from the current target; the first use jumps straight to the target.
    inline float advanceMix (BlendProcessor::RtMixState& s, float target) noexcept
    {
        // A negative start marks a state that has not had a target yet.
        if (s.start < 0.0f)
        {
            s.start = s.target = target;
            return target;
        }
        // The comparison is with the stored target, not the last mix, so small drifts add up until
        // they count: in steps of 0.0004 the third one starts a ramp.
        if (std::abs (target - s.target) > 0.001f)
        {
            s.start = s.target;
            s.target = target;
            s.remaining = kMixRampSamples;
        }
        if (s.remaining == 0)
            return s.target;
        // The first ramp sample equals the start, the one with 64 remaining is halfway, and the
        // last reaches 127/128 of the distance. The target itself follows once remaining is 0.
        const float mix = s.start + (s.target - s.start) * (1.0f - (float) s.remaining / (float) kMixRampSamples);
        --s.remaining;
        return mix;
    }
}

// Values that stay fixed for one call and are shared by all channels. The memory of the filters
// lives in the processor's per-channel vectors, so rebuilding this on each call does not interrupt
// them.
struct BlendProcessor::ChainCoefficients
{
    float trim = 1.0f;
    float dcR = 0.0f;
    bool lowCutOn = false, hiCutOn = false, tubeOn = false;
    Biquad lowCut, hiCut, lowShelf, highShelf;
    float tubeDrive = 1.0f, tubeBias = 0.0f, tubeBiasTanh = 0.0f, tubeMakeup = 1.0f;
    bool dynamicsOn = false;
    float dynamicsAmount = 0.0f;
    int envelopeSamples = 0;
    float baseMix = 1.0f;
    float inverseCeiling = 1.0f, outputGain = 1.0f;

    ChainCoefficients (BlendMode mode, const BlendParams& params, const OutputMixParams& o, double sampleRate)
    {
        const float w = kTwoPi / (float) sampleRate;
        trim = outputTrimFor (mode, params);
        if (! std::isfinite (trim))
            trim = 1.0f;
        // Feedback factor of the DC blocker for a corner near 8 Hz, about 0.99895 at 48 kHz.
        dcR = std::exp (-8.0f * w);

        const float lowCutHz = std::clamp (o.fxLowCut, 20.0f, 2000.0f);
        // The lowest setting means off: a value up to 21 Hz skips the filter altogether, and the
        // default of 20 does so.
        lowCutOn = lowCutHz > 21.0f;
        if (lowCutOn)
            lowCut = cookbook::highPass (w * safeCorner (lowCutHz, sampleRate), kButterworthQ);

        const float hiCutHz = std::clamp (o.fxHiCut, 200.0f, 20000.0f);
        // The highest setting means off, so 20000 Hz skips the filter while the default of 8000 Hz
        // runs it.
        hiCutOn = hiCutHz < 19999.0f;
        if (hiCutOn)
            hiCut = cookbook::lowPass (w * safeCorner (hiCutHz, sampleRate), kButterworthQ);

        const float h = std::clamp (o.heat / 100.0f, 0.0f, 1.0f);
        tubeOn = h > 0.0f;
        if (tubeOn)
        {
            lowShelf = shelf (w * safeCorner (250.0f, sampleRate), 6.0f * h, false);
            highShelf = shelf (w * safeCorner (6000.0f, sampleRate), -3.0f * h, true);
            // Make-up falls as drive rises. With heat at 50 percent, h is 0.5, the drive 7, the
            // bias 0.2 and the make-up 1 / 3.5, about 0.29.
            tubeDrive = 1.0f + 12.0f * h;
            tubeBias = 0.4f * h;
            tubeBiasTanh = fastTanh (tubeBias); // the same curve as the stage, so silence stays exactly silent
            tubeMakeup = 1.0f / (1.0f + 5.0f * h);
        }

        baseMix = o.morph / 100.0f;
        // The default of -0.3 dB gives a ceiling of about 0.966. A ceiling at -100 dB or a volume
        // at -60 dB counts as zero and mutes the output through outputGain.
        const float ceiling = o.clipCeilingDb > -100.0f ? std::pow (10.0f, o.clipCeilingDb / 20.0f) : 0.0f;
        const float volume = o.outputVolDb > -60.0f ? std::pow (10.0f, o.outputVolDb / 20.0f) : 0.0f;
        // The lower bound keeps a zero ceiling from causing a division by zero.
        inverseCeiling = 1.0f / std::max (ceiling, 0.000001f);
        outputGain = ceiling * volume;
    }
};

// Sizes the buffers for the largest block and channel count and clears the running state.
// processRealtime skips blocks longer than this capacity, so prepare has to be called again before
// larger ones are used.
void BlendProcessor::prepare (int numChannels, int maxBlockSize, double sampleRate, const BlendParams& params)
{
    numChannels = std::max (numChannels, 1);
    const int capacity = std::max (maxBlockSize, 1);
    if (! isUsableRate (sampleRate))
        sampleRate = 44100.0;
    preparedSampleRate = sampleRate;

    dryBuffer.setSize (numChannels, capacity);
    dryBuffer.clear();
    finiteA.setSize (numChannels, capacity);
    finiteB.setSize (numChannels, capacity);

    for (auto* v : { &dcX1, &dcY1, &lowCutS1, &lowCutS2, &hiCutS1, &hiCutS2, &lowShelfS1, &lowShelfS2, &highShelfS1, &highShelfS2 })
        v->assign ((size_t) numChannels, 0.0f);

    math.prepare (numChannels, sampleRate, capacity);
    dynEnvelope = 0.0f;
    dynEnvelopeBuffer.assign ((size_t) capacity, 0.0f);
    scrub.prepare (numChannels, sampleRate, capacity);
    relay.prepare (numChannels, sampleRate, capacity);
    fallingStars.prepare (numChannels, sampleRate, capacity);
    granular.prepare (numChannels, sampleRate, capacity);

    drive.prepare (numChannels, sampleRate, capacity);
    lead.prepare (numChannels, sampleRate, capacity);
    delay.prepare (numChannels, sampleRate, capacity);
    resonator.prepare (numChannels, sampleRate, capacity);
    helix.prepare (numChannels, sampleRate, capacity);
    acid.prepare (numChannels, sampleRate, capacity);
    vowel.prepare (numChannels, sampleRate, capacity);
    crush.prepare (numChannels, sampleRate, capacity);
    bandpass.prepare (numChannels, sampleRate, capacity);

    // The size of this vector is also the channel limit processRealtime works with.
    mixStates.assign ((size_t) numChannels, RtMixState {});
    mixTargetBuffer.assign ((size_t) capacity, 0.0f);
    mixBuffer.assign ((size_t) capacity, 0.0f);
    distortedVocoder.prepare (numChannels, sampleRate, capacity);

    resolutionFadeState = 0;
    resolutionFadeGain = 1.0f;
    resolutionFadeActive = false;
    // Each half of the resolution fade lasts 5 ms: at 48 kHz that is 240 samples, a step of 1/240.
    resolutionFadeStep = 1.0f / (float) std::max (sampleRate * 5.0 * 0.001, 1.0);
    resolutionFadeBuffer.assign ((size_t) capacity, 1.0f);

    // Runs ahead of the prepareIfNeeded calls below, three of which are handed this shared FFT
    // bank.
    ffts.createMissing();
    reserveSTFTStorage (numChannels, sampleRate);

    // The banks take the resolution from params directly here, with no fade, since nothing is
    // playing through them yet.
    distortedVocoder.prepareIfNeeded (params.vocoder.resolution, numChannels, sampleRate, params.vocoder);
    fftVocoder.prepareIfNeeded (params.vocoder.resolution, numChannels, sampleRate, params.vocoder, ffts, params.reportedLatency);
    spectralGate.prepareIfNeeded (params.spectralGate.resolution, numChannels, sampleRate, ffts, params.reportedLatency);
    phaseSwap.prepareIfNeeded (params.phaseSwap.resolution, numChannels, sampleRate, ffts, params.reportedLatency);
}

void BlendProcessor::reserveSTFTStorage (int numChannels, double sampleRate)
{
    fftVocoder.reserve (numChannels, sampleRate);
    spectralGate.reserve (numChannels, sampleRate);
    phaseSwap.reserve (numChannels, sampleRate);
}

// Returns the order to run in this call and writes the matching fade gains. State 0 is idle, 1
// fades out on the old order, 2 fades in on the new one. At 48 kHz with 128-sample blocks, a
// change fades out over two calls, and the third switches the order and starts to fade in. It must
// run once per call, because it moves the fade on by numSamples.
int BlendProcessor::resolveResolutionOrder (int requested, int active, int minOrder, int maxOrder, int numSamples) noexcept
{
    const int target = std::clamp (requested, minOrder, maxOrder);

    // A negative active order means there is no running sound to protect, so the target applies at
    // once and a fade left over from before is dropped.
    if (active < minOrder)
    {
        resolutionFadeState = 0;
        resolutionFadeGain = 1.0f;
        resolutionFadeActive = false;
        return target;
    }

    int result = active;
    if (resolutionFadeState == 1)
    {
        // The order changes only at the start of a call that finds the gain at zero, so the switch
        // falls into silence. If the request returns to the old order meanwhile, the fade-out
        // still finishes and then fades back in.
        if (resolutionFadeGain <= 0.0f)
        {
            resolutionFadeState = 2;
            result = target;
        }
    }
    else if (target != active)
    {
        // Also reached during a fade-in. The gain then turns back from where it stands, without a
        // jump.
        resolutionFadeState = 1;
    }
    else if (resolutionFadeState == 0)
    {
        resolutionFadeActive = false;
        return active;
    }
    resolutionFadeActive = true;

    const int m = std::min (numSamples, (int) resolutionFadeBuffer.size());
    for (int i = 0; i < m; ++i)
    {
        if (resolutionFadeState == 1)
        {
            resolutionFadeGain = std::max (0.0f, resolutionFadeGain - resolutionFadeStep);
        }
        else if (resolutionFadeState == 2)
        {
            // Once full gain is reached the state goes idle, and the rest of the buffer is filled
            // with 1.
            resolutionFadeGain = std::min (1.0f, resolutionFadeGain + resolutionFadeStep);
            if (resolutionFadeGain >= 1.0f)
                resolutionFadeState = 0;
        }
        resolutionFadeBuffer[(size_t) i] = resolutionFadeGain;
    }
    return result;
}

// Must run before the channels are processed, and once per call rather than once per channel, or
// the fade would run too fast. The distorted vocoder accepts resolutions 0 to 10, the other three
// 3 to 12.
void BlendProcessor::prepareSpectralBankForCall (BlendMode mode, int numChannels, int numSamples, double sampleRate,
                                                 const BlendParams& params)
{
    // A stale bank starts from silence anyway, so it takes a new resolution at once, without a fade.
    const auto activeOf = [] (const auto& bank, int active) { return bank.isStale() ? -1 : active; };
    switch (mode)
    {
        case BlendMode::VocoderDistorted:
            distortedVocoder.prepareIfNeeded (resolveResolutionOrder (params.vocoder.resolution, activeOf (distortedVocoder, distortedVocoder.activeResolution()), 0, 10, numSamples),
                                              numChannels, sampleRate, params.vocoder);
            break;
        case BlendMode::VocoderFFT:
            fftVocoder.prepareIfNeeded (resolveResolutionOrder (params.vocoder.resolution, activeOf (fftVocoder, fftVocoder.activeOrder()), 3, 12, numSamples),
                                        numChannels, sampleRate, params.vocoder, ffts, params.reportedLatency);
            break;
        case BlendMode::SpectralGate:
            spectralGate.prepareIfNeeded (resolveResolutionOrder (params.spectralGate.resolution, activeOf (spectralGate, spectralGate.activeOrder()), 3, 12, numSamples),
                                          numChannels, sampleRate, ffts, params.reportedLatency);
            break;
        case BlendMode::PhaseSwap:
            phaseSwap.prepareIfNeeded (resolveResolutionOrder (params.phaseSwap.resolution, activeOf (phaseSwap, phaseSwap.activeOrder()), 3, 12, numSamples),
                                       numChannels, sampleRate, ffts, params.reportedLatency);
            break;
        default:
            break;
    }
}

void BlendProcessor::runWholeBlockMode (BlendMode mode, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                        juce::AudioBuffer<float>& out, int n, double sr, const BlendParams& p)
{
    switch (mode)
    {
        case BlendMode::Relay:        relay.run (a, b, out, n, sr, p.relay); break;
        case BlendMode::FallingStars: fallingStars.run (a, b, out, n, sr, p.fallingStars); break;
        case BlendMode::Granular:     granular.run (a, b, out, n, sr, p.granular); break;
        case BlendMode::Lead:         lead.run (a, out, n, sr, p.lead); break;
        case BlendMode::Delay:        delay.run (a, out, n, sr, p.delay); break;
        case BlendMode::Resonator:    resonator.run (a, out, n, sr, p.resonator); break;
        case BlendMode::Helix:        helix.run (a, out, n, sr, p.helix); break;
        case BlendMode::Acid:         acid.run (a, out, n, sr, p.acid); break;
        case BlendMode::Vowel:        vowel.run (a, out, n, sr, p.vowel); break;
        case BlendMode::Crush:        crush.run (a, out, n, sr, p.crush); break;
        case BlendMode::Bandpass:     bandpass.run (a, out, n, sr, p.bandpass); break;
        default:
        {
            // Works on a copy because the mode, not the stored shape, decides: DriveSoft gives 0,
            // DriveFold 2 and DriveGrowl 5. The caller's settings stay untouched.
            auto shaped = p.drive;
            shaped.shape = mode == BlendMode::DriveSoft ? 0 : (int) mode - (int) BlendMode::DriveSoft;
            drive.run (a, out, n, sr, shaped);
            break;
        }
    }
}

void BlendProcessor::runPerChannelMode (BlendMode mode, int ch, const float* a, const float* b, float* out, int n,
                                        double sr, const BlendParams& p)
{
    switch (mode)
    {
        case BlendMode::VocoderFFT:       fftVocoder.run (ch, a, b, out, n); break;
        case BlendMode::VocoderDistorted: distortedVocoder.run (ch, a, b, out, n, p.vocoder); break;
        case BlendMode::Math:             math.run (ch, a, b, out, n, sr, p.math); break;
        case BlendMode::SpectralGate:     spectralGate.run (ch, a, b, out, n, p.spectralGate); break;
        case BlendMode::PhaseSwap:        phaseSwap.run (ch, a, b, out, n, p.phaseSwap); break;
        case BlendMode::Scrub:            scrub.run (ch, a, b, out, n, sr, p.scrub); break;
        default:
            // None and the retired modes end here. When out already is input A there is nothing to
            // move, and std::copy does not allow a destination that starts inside its source.
            if (out != a)
                std::copy (a, a + n, out);
            break;
    }
}

void BlendProcessor::markAllModesStale()
{
    // None matches no family, so nothing is left out.
    markStaleExcept (BlendMode::None);
}

// Tells each family that is not running that its memory has gone out of date;
// prepareSpectralBankForCall reads that mark to skip the fade. The drive shapes share one object,
// so switching between them does not mark it. A new mode family needs a line here as well as cases
// in resetFamilyOf and in one of the run methods.
void BlendProcessor::markStaleExcept (BlendMode running)
{
    if (! isDriveMode (running)) drive.markStale();
    if (running != BlendMode::Lead) lead.markStale();
    if (running != BlendMode::Delay) delay.markStale();
    if (running != BlendMode::Resonator) resonator.markStale();
    if (running != BlendMode::Helix) helix.markStale();
    if (running != BlendMode::Acid) acid.markStale();
    if (running != BlendMode::Vowel) vowel.markStale();
    if (running != BlendMode::Crush) crush.markStale();
    if (running != BlendMode::Bandpass) bandpass.markStale();
    if (running != BlendMode::Scrub) scrub.markStale();
    if (running != BlendMode::Relay) relay.markStale();
    if (running != BlendMode::FallingStars) fallingStars.markStale();
    if (running != BlendMode::Granular) granular.markStale();
    if (running != BlendMode::Math) math.markStale();
    if (running != BlendMode::VocoderFFT) fftVocoder.markStale();
    if (running != BlendMode::VocoderDistorted) distortedVocoder.markStale();
    if (running != BlendMode::SpectralGate) spectralGate.markStale();
    if (running != BlendMode::PhaseSwap) phaseSwap.markStale();
}

void BlendProcessor::resetFamilyOf (BlendMode mode)
{
    switch (mode)
    {
        case BlendMode::VocoderFFT:       fftVocoder.reset(); break;
        case BlendMode::VocoderDistorted: distortedVocoder.reset(); break;
        case BlendMode::Math:             math.reset(); break;
        case BlendMode::SpectralGate:     spectralGate.reset(); break;
        case BlendMode::PhaseSwap:        phaseSwap.reset(); break;
        case BlendMode::Scrub:            scrub.reset(); break;
        case BlendMode::Relay:            relay.reset(); break;
        case BlendMode::FallingStars:     fallingStars.reset(); break;
        case BlendMode::Granular:         granular.reset(); break;
        case BlendMode::Lead:             lead.reset(); break;
        case BlendMode::Delay:            delay.reset(); break;
        case BlendMode::Resonator:        resonator.reset(); break;
        case BlendMode::Helix:            helix.reset(); break;
        case BlendMode::Acid:             acid.reset(); break;
        case BlendMode::Vowel:            vowel.reset(); break;
        case BlendMode::Crush:            crush.reset(); break;
        case BlendMode::Bandpass:         bandpass.reset(); break;
        default:
            // All drive shapes share this one object, so a single reset serves them.
            if (isDriveMode (mode))
                drive.reset();
            break;
    }
}

int BlendProcessor::getRealtimeLatencySamples (BlendMode mode, int resolution) const noexcept
{
    switch (routedMode (mode))
    {
        case BlendMode::VocoderFFT:
        case BlendMode::SpectralGate:
        case BlendMode::PhaseSwap:
            // The delay is one full frame, two to the power of the resolution: 7 gives 128
            // samples. The distorted vocoder is not in this group and reports 0.
            return 1 << std::clamp (resolution, FftBank::kMinOrder, FftBank::kMaxOrder);
        case BlendMode::Scrub:
            return scrub.latencySamples();
        default:
            return 0;
    }
}

// Returns the input itself when its samples are finite, which avoids a copy in the normal case.
// Otherwise it returns a view of a cleaned copy, valid until the same scratch and view are used
// again. That is why A and B each have their own pair.
const juce::AudioBuffer<float>& BlendProcessor::finiteInput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& scratch,
                                                             juce::AudioBuffer<float>& view, int n)
{
    bool clean = true;
    for (int c = 0; c < input.getNumChannels() && clean; ++c)
        clean = ! hasNonFinite (input.getReadPointer (c), n);
    if (clean)
        return input;

    const int channels = std::min (input.getNumChannels(), scratch.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        scratch.copyFrom (c, 0, input, c, 0, n);
        zeroNonFinite (scratch.getWritePointer (c), n);
    }
    // The view is limited to n samples, while the scratch buffer is as long as the prepared
    // capacity.
    view.setDataToReferTo (scratch.getArrayOfWritePointers(), channels, 0, n);
    return view;
}

// Returns how many channels were saved. Zero, for a dry buffer shorter than the call or without
// channels, makes processRealtime and the envelope use input A instead.
int BlendProcessor::copyDry (const juce::AudioBuffer<float>& dry, int n)
{
    if (dry.getNumSamples() < n)
        return 0;
    const int channels = std::min (dry.getNumChannels(), dryBuffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        // A buffer flagged as cleared holds silence, so neither a copy nor a scan for non-finite
        // samples is needed.
        if (dry.hasBeenCleared())
        {
            dryBuffer.clear (c, 0, n);
        }
        else
        {
            dryBuffer.copyFrom (c, 0, dry, c, 0, n);
            zeroNonFinite (dryBuffer.getWritePointer (c), n);
        }
    }
    return channels;
}

// Follows the loudest channel with one envelope, so the dynamics move all channels by the same
// amount. It returns the number of envelope values written, which may be fewer than numSamples if
// the buffer is shorter.
int BlendProcessor::runDynamicsEnvelope (const juce::AudioBuffer<float>& a, int copiedDryChannels, int numSamples,
                                         double sampleRate, const OutputMixParams& output)
{
    const int m = std::min (numSamples, (int) dynEnvelopeBuffer.size());
    const float attack = std::exp (-1.0f / (float) (0.005 * sampleRate));
    // The 1 ms floor keeps a zero or negative release time from breaking the exponent. The attack
    // is fixed at 5 ms.
    const float release = std::exp (-1.0f / (float) (std::max (output.dynRelease * 0.001, 0.001) * sampleRate));
    const auto& detector = copiedDryChannels > 0 ? dryBuffer : a;
    const int detectorChannels = copiedDryChannels > 0 ? copiedDryChannels : a.getNumChannels();

    // The detector first (largest magnitude over the channels), then the envelope over it in place.
    float* envelope = dynEnvelopeBuffer.data();
    std::fill (envelope, envelope + m, 0.0f);
    for (int c = 0; c < detectorChannels; ++c)
    {
        const float* x = detector.getReadPointer (c);
        for (int i = 0; i < m; ++i)
            envelope[i] = std::max (envelope[i], std::abs (x[i]));
    }

    // Continues from the previous call so that block borders don't show. A non-finite leftover
    // restarts at zero.
    float e = std::isfinite (dynEnvelope) ? dynEnvelope : 0.0f;
    for (int i = 0; i < m; ++i)
    {
        // A magnitude of 0.25, about -12 dB, already counts as full level.
        const float x = std::min (envelope[i] * 4.0f, 1.0f);
        // The factors are decay rates, so closer to 1 means slower: at 48 kHz the attack factor of
        // about 0.9958 closes roughly 0.4 percent of the gap per sample.
        e += (x - e) * (1.0f - (x > e ? attack : release));
        envelope[i] = e;
    }
    dynEnvelope = e;
    return m;
}

// Clears the filter memory of one channel but leaves its mix ramp alone, so a recovery does not
// make the mix jump.
void BlendProcessor::resetChainState (int c) noexcept
{
    for (auto* v : { &dcX1, &dcY1, &lowCutS1, &lowCutS2, &hiCutS1, &hiCutS2, &lowShelfS1, &lowShelfS2, &highShelfS1, &highShelfS2 })
        (*v)[(size_t) c] = 0.0f;
}

// Gives the modulated mix per sample, or null without a modulator, in which case the caller uses
// the base mix.
const float* BlendProcessor::computeMixTargets (int n, float base, const RealtimeStepData& mod)
{
    if (! mod.enabled)
        return nullptr;
    const float up = std::max (1.0f - base, 0.0f), down = std::max (base, 0.0f);
    // The swing is limited by the room on each side of the base. With base 0.3 and depth 0.5 the
    // range is 0.35: a pattern value of 1 gives 0.65, while -1 is held to the 0.3 available and
    // gives 0.
    const float range = mod.depth * std::max (up, down);
    for (int i = 0; i < n; ++i)
    {
        const double phase = mod.phase + (double) i * mod.phaseIncrement;
        // Subtracting the floor wraps the phase into one cycle, for negative phases too: -0.25
        // becomes 0.75.
        const float p = sampleStepPattern (mod.steps, phase - std::floor (phase), mod.smoothing, mod.swing, mod.shape);
        const float target = base + std::min (range, p < 0.0f ? down : up) * p;
        mixTargetBuffer[(size_t) i] = std::isfinite (target) ? target : base;
    }
    return mixTargetBuffer.data();
}

// The filters sample by sample, then the mix and the soft clip over the whole call, where they vectorise.
void BlendProcessor::runOutputChain (int c, float* out, const float* dry, int n, const ChainCoefficients& k,
                                     const float* mixTargets)
{
    const auto ch = (size_t) c;
    auto& mix = mixStates[ch];
    // Without the modulator and with the ramp settled the mix cannot move during this call.
    const bool steadyMix = mixTargets == nullptr && mix.start >= 0.0f && mix.remaining == 0
                           && std::abs (k.baseMix - mix.target) <= 0.001f;
    // advanceMix must run once per sample and channel, as each call moves the ramp on. The
    // channels have separate ramps but receive the same targets.
    if (! steadyMix)
        for (int i = 0; i < n; ++i)
            mixBuffer[(size_t) i] = advanceMix (mix, mixTargets != nullptr ? mixTargets[i] : k.baseMix);

    // The recursive stages in one loop: the processor overlaps their feedback paths across samples.
    float dcX = dcX1[ch], dcY = dcY1[ch];
    float lc1 = lowCutS1[ch], lc2 = lowCutS2[ch], hc1 = hiCutS1[ch], hc2 = hiCutS2[ch];
    float ls1 = lowShelfS1[ch], ls2 = lowShelfS2[ch], hs1 = highShelfS1[ch], hs2 = highShelfS2[ch];
    for (int i = 0; i < n; ++i)
    {
        const float x = out[i] * k.trim;
        // The DC blocker keeps the previous input and its own previous output. dcY is stored
        // before the later filters change y, so they stay out of its feedback.
        float y = x - dcX + k.dcR * dcY;
        dcX = x;
        dcY = y;
        if (k.lowCutOn)
            y = k.lowCut.process (y, lc1, lc2);
        if (k.tubeOn)
        {
            // The shelves come before the curve, raising lows by up to 6 dB and lowering highs by
            // up to 3 dB, so bass is driven harder than treble.
            y = k.highShelf.process (k.lowShelf.process (y, ls1, ls2), hs1, hs2);
            y = (fastTanh (k.tubeDrive * y + k.tubeBias) - k.tubeBiasTanh) * k.tubeMakeup;
        }
        if (k.hiCutOn)
            y = k.hiCut.process (y, hc1, hc2);
        out[i] = y;
    }
    // The loop worked on local copies, so the memory has to be written back for the next block to
    // continue from it.
    dcX1[ch] = dcX; dcY1[ch] = dcY;
    lowCutS1[ch] = lc1; lowCutS2[ch] = lc2; hiCutS1[ch] = hc1; hiCutS2[ch] = hc2;
    lowShelfS1[ch] = ls1; lowShelfS2[ch] = ls2; highShelfS1[ch] = hs1; highShelfS2[ch] = hs2;

    // The share of the wet signal that the dynamics removes is replaced by dry signal.
    if (k.dynamicsOn || ! steadyMix)
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = steadyMix ? mix.target : mixBuffer[(size_t) i];
            float g = 1.0f;
            if (k.dynamicsOn)
            {
                // If the envelope is shorter than the call, its last value holds for the remaining
                // samples. dynamicsOn guarantees at least one.
                const float e = dynEnvelopeBuffer[(size_t) std::min (i, k.envelopeSamples - 1)];
                // A positive amount lowers the wet signal when the detector is quiet, a negative
                // one when it is loud. At 0.5, an envelope of 0 gives g = 0.5 and an envelope of 1
                // gives 1; at -0.5 it is the other way round.
                g = k.dynamicsAmount > 0.0f ? 1.0f - k.dynamicsAmount * (1.0f - e) : 1.0f + k.dynamicsAmount * e;
            }
            // The two weights add up to 1: a mix of 0.8 with g = 0.5 gives 0.4 wet and 0.6 dry.
            out[i] = m * g * out[i] + (m * (1.0f - g) + (1.0f - m)) * dry[i];
        }
    }
    else
    {
        const float m = mix.target;
        for (int i = 0; i < n; ++i)
            out[i] = m * out[i] + (1.0f - m) * dry[i];
    }

    // Dividing by the ceiling makes the curve bend relative to it. The volume is part of the gain
    // after the curve, so it changes loudness without changing the saturation.
    for (int i = 0; i < n; ++i)
        out[i] = fastTanh (out[i] * k.inverseCeiling) * k.outputGain;

    // A non-finite value would stick in the filter states for good: drop it and start the chain afresh.
    const bool statesFinite = std::isfinite (dcX + dcY + lc1 + lc2 + hc1 + hc2 + ls1 + ls2 + hs1 + hs2);
    // One sum can test all ten states, since any NaN or infinity in it makes the result
    // non-finite. zeroNonFinite stands first because || would skip it if the states were already
    // known to be bad, leaving the output unrepaired.
    if (zeroNonFinite (out, n) || ! statesFinite)
        resetChainState (c);
}

void BlendProcessor::processRealtime (BlendMode requestedMode, const juce::AudioBuffer<float>& rawA,
                                      const juce::AudioBuffer<float>& rawB, const juce::AudioBuffer<float>& dry,
                                      juce::AudioBuffer<float>& out, double sampleRate, const BlendParams& params)
{
    const BlendMode mode = routedMode (requestedMode);
    const int n = out.getNumSamples();
    const int numChannels = std::min (out.getNumChannels(), (int) mixStates.size());
    // Nothing is processed here and out keeps its contents. The prepared capacity is the limit
    // because the dry, envelope and mix buffers are not resized during playback.
    if (n <= 0 || numChannels <= 0 || n > dryBuffer.getNumSamples())
        return;
    if (! isUsableRate (sampleRate))
        sampleRate = preparedSampleRate;

    // The dry copy comes first: out may share its memory with every input.
    const int copiedDry = copyDry (dry, n);
    // Inputs without channels or with too few samples count as missing: the channel loop then
    // writes silence and runs neither the mode nor the output chain.
    const bool hasInputs = rawA.getNumChannels() > 0 && rawB.getNumChannels() > 0
                           && rawA.getNumSamples() >= n && rawB.getNumSamples() >= n;
    const auto& a = hasInputs ? finiteInput (rawA, finiteA, finiteViewA, n) : rawA;
    // When A and B are the same buffer, the result for A is reused, which spares a second scan and
    // copy.
    const auto& b = ! hasInputs ? rawB : &rawB == &rawA ? a : finiteInput (rawB, finiteB, finiteViewB, n);

    const auto output = finiteOutputSettings (params.output);
    ChainCoefficients k (mode, params, output, sampleRate);
    const float d = output.dynamics / 100.0f;
    // Amounts up to 0.1 percent count as off. The envelope also needs a signal to follow, either
    // the saved dry copy or valid inputs.
    if (std::abs (d) > 0.001f && ! dynEnvelopeBuffer.empty() && (copiedDry > 0 || hasInputs))
    {
        // Runs before the mode writes to out, because the detector may be reading input A, whose
        // memory out can share.
        k.envelopeSamples = runDynamicsEnvelope (a, copiedDry, n, sampleRate, output);
        k.dynamicsOn = k.envelopeSamples > 0;
        k.dynamicsAmount = std::clamp (d, -1.0f, 1.0f);
    }

    if (isSpectralBankMode (mode))
    {
        prepareSpectralBankForCall (mode, numChannels, n, sampleRate, params);
    }
    else
    {
        // Leaving the spectral modes cancels a fade in progress, so its gain is not applied to
        // another mode's output or resumed later.
        resolutionFadeState = 0;
        resolutionFadeGain = 1.0f;
        resolutionFadeActive = false;
        if (isWholeBlockMode (mode) && hasInputs)
            runWholeBlockMode (mode, a, b, out, n, sampleRate, params);
    }
    markStaleExcept (mode);

    const float* mixTargets = computeMixTargets (n, k.baseMix, params.mixModulator);
    out.setNotClear();
    bool modeOutputBroken = false;
    for (int c = 0; c < numChannels; ++c)
    {
        float* o = out.getWritePointer (c);
        if (! hasInputs)
        {
            juce::FloatVectorOperations::clear (o, n);
            continue;
        }

        // Missing input channels are filled from the last one, so a mono input feeds both sides of
        // a stereo output.
        const float* ac = a.getReadPointer (std::min (c, a.getNumChannels() - 1));
        const float* bc = b.getReadPointer (std::min (c, b.getNumChannels() - 1));
        // With nothing saved this is -1, and input A stands in for the dry signal.
        const int dryChannel = std::min (c, copiedDry - 1);
        const float* dc = dryChannel >= 0 ? dryBuffer.getReadPointer (dryChannel) : ac;

        if (! isWholeBlockMode (mode))
            runPerChannelMode (mode, c, ac, bc, o, n, sampleRate, params);
        // Cleaned before the chain so that a broken mode does not spoil the filter memory. The
        // flag collects over the channels, and the mode is reset only after the loop, when none of
        // them needs its state any more.
        modeOutputBroken |= zeroNonFinite (o, n);

        // The fade acts on the mode's output before the mix, so the dry part keeps its level
        // during a resolution change. Samples past the end of the fade buffer take the last gain.
        if (resolutionFadeActive)
        {
            const int m = std::min (n, (int) resolutionFadeBuffer.size());
            juce::FloatVectorOperations::multiply (o, resolutionFadeBuffer.data(), m);
            if (n > m)
                juce::FloatVectorOperations::multiply (o + m, resolutionFadeGain, n - m);
        }

        runOutputChain (c, o, dc, n, k, mixTargets);
    }

    // Channels beyond the prepared ones would otherwise pass the raw input through.
    for (int c = numChannels; c < out.getNumChannels(); ++c)
        out.clear (c, 0, n);

    // The mode's state produced NaN or infinity: start it afresh so the next call recovers.
    if (modeOutputBroken)
        resetFamilyOf (mode);
}
