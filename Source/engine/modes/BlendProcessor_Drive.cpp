/*
 * Distorts the input with one of several small shaper functors, picked by shape number and
 * compiled into a shared chain. A call forms its settings once, copies the input to scratch,
 * shapes it there at twice the sample rate, and writes it out through the DC blocker, crush and
 * tone stages. Fuzz takes its own path with pre-emphasis and a gain that sags with loudness.
 * Filter and hold states belong to a channel, while the sag envelope and the crush phase are
 * shared. Nothing is processed until prepare has built the oversampler and sized the buffers.
 */
#include "engine/modes/BlendProcessor_Drive.h"

#include "engine/BlendFamilyTools.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float kPi = 3.14159265f;

    using familytools::unitFromPercent;

    // Every shaper maps one oversampled sample at drive gain G; `state` is the channel's own
    // state for shapers that need one (only Growl's band split).
    struct ShapeSoft
    {
        float bias;

        float operator() (float x, float G, float&) const noexcept
        {
            // Bias drives the two polarities differently: G 8 with bias 0.5 gives 12 above zero
            // and 4 below, which is what creates the DC offset removed later.
            const float k = x >= 0.0f ? G * (1.0f + bias) : G * (1.0f - bias);
            // Full scale maps to itself whatever the drive, while small signals gain k + 1: with k
            // 8, 0.1 becomes 0.9 / 1.8 = 0.5 and 1 stays 1.
            return (k + 1.0f) * x / (k * std::abs (x) + 1.0f);
        }
    };

    // A triangle of period 4 that follows v within -1..1 and folds back beyond.
    inline float triangle (float v) noexcept
    {
        // For v = 1.5, t is 0.625 and its distance to the nearest whole number 0.375, so the
        // result is 4 * 0.375 - 1 = 0.5: the 0.5 beyond the edge is folded back.
        const float t = (v + 1.0f) * 0.25f;
        return 4.0f * std::abs (t - std::floor (t + 0.5f)) - 1.0f;
    }

    struct ShapeFold
    {
        float symmetry;

        float operator() (float x, float G, float&) const noexcept
        {
            return triangle ((1.0f + G) * x + symmetry);
        }
    };

    struct ShapeFuzz
    {
        float operator() (float x, float G, float&) const noexcept
        {
            // Clamped so the base of the power below cannot go negative, which with a fractional
            // exponent would give NaN. With G 1, an input of 0.5 becomes 1 - 0.25 = 0.75.
            const float c = std::min (1.0f, std::abs (x));
            const float y = 1.0f - std::pow (1.0f - c, G + 1.0f);
            return x >= 0.0f ? y : -y;
        }
    };

    // "Roar": the direct part stays clean; the rectified, driven part adds the octave.
    struct ShapeOctave
    {
        float octave;

        float operator() (float x, float G, float&) const noexcept
        {
            const float K = G * G * 0.5f;
            const float c = std::min (1.0f, std::abs (x));
            // Both polarities give the same r, which doubles the frequency. Stretching it to -1..1
            // puts silence at -octave, a constant that shapeOversampled subtracts.
            const float r = (K + 1.0f) * c / (K * c + 1.0f);
            return (1.0f - octave) * x + octave * (2.0f * r - 1.0f);
        }
    };

    // Clips the lows gently and the highs by the Bite, so the low end stays solid.
    struct ShapeGrowl
    {
        float bite, normaliser, splitCoef;

        float operator() (float x, float G, float& low) const noexcept
        {
            // The highs are what the one-pole leaves over, so both parts add up to x before they
            // are clipped separately.
            low += (x - low) * splitCoef;
            const float high = x - low;
            return normaliser * (std::clamp (low * (1.0f + 0.45f * G), -1.0f, 1.0f)
                                 + std::clamp (high * (1.0f + bite * G), -1.0f, 1.0f));
        }
    };
}

// Everything one call derives from its dials. Most stages have an on flag, so that a stage whose
// effect would be negligible is skipped.
struct DriveFamily::BlockSettings
{
    float gain = 0, normalisedGain = 0;
    bool fuzzOn = false;
    float fuzzMix = 0, fuzzBias = 0, fuzzSag = 0;
    bool dcOn = false;
    float dcCoef = 0;
    bool crushOn = false;
    float crushLevels = 1, holdIncrement = 1;
    bool toneOn = false;
    float toneCoef = 1;

    BlockSettings (const DriveParams& p, int shape, float amount, double sampleRate)
    {
        const float sr = (float) sampleRate;
        const float fullGain = shape == 0 ? 16.0f : (shape == 3 ? 32.0f : 8.0f);
        gain = 8.0f * amount * amount;
        if (fullGain > 8.0f)
        {
            const float a2 = amount * amount, a4 = a2 * a2;
            // The eighth power holds the extra gain back until the top of the dial: for Fuzz,
            // amount 0.5 gives about 2.01 instead of 2, while amount 1 gives 32 instead of 8.
            gain *= std::pow (fullGain / 8.0f, a4 * a4);
        }
        // Maps the gain into 0..1 for use as a mix: 0 stays 0 and 8 becomes 0.89.
        normalisedGain = gain / (1.0f + gain);

        fuzzMix = shape == 3 ? normalisedGain : 0.0f;
        fuzzOn = fuzzMix > 0.0001f;
        fuzzBias = 0.3f * fuzzMix;
        fuzzSag = 0.85f * fuzzMix;

        // Lists the settings that shift the signal's mean. A new asymmetric shaper must be added
        // here, or its offset reaches the output.
        dcOn = fuzzOn || shape == 4
            || (shape == 0 && unitFromPercent (p.drvBias) > 0.0001f)
            || (shape == 2 && unitFromPercent (p.drvSymmetry) * normalisedGain > 0.0001f);
        dcCoef = 1.0f - 30.0f * kPi / sr;

        const float crush = amount * unitFromPercent (p.drvCrush);
        crushOn = crush > 0.001f;
        // Full crush leaves 4 levels per polarity, and a crush near zero approaches 32768.
        crushLevels = std::exp2 (15.0f - 13.0f * std::pow (crush, 0.45f));
        // Full crush holds at 1837.5 Hz, about 26 samples at 48 kHz. The max keeps the step from
        // exceeding 1 at low sample rates, so writeOutput needs a single subtraction.
        holdIncrement = 1.0f / (1.0f + std::pow (crush, 1.4f) * std::max (0.0f, sr / 1837.5f - 1.0f));

        const float tone = unitFromPercent (p.drvTone);
        toneOn = tone < 0.99f;
        // The cutoff runs from 800 Hz at tone 0 to 20000 Hz at tone 1.
        toneCoef = familytools::onePoleCoefficient (800.0 * std::pow (25.0, (double) tone), sampleRate);
    }
};

void DriveFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    numChannels = std::max (1, numChannels);
    preparedSamples = std::max (1, maxBlockSize);
    channels.assign ((size_t) numChannels, ChannelState {});
    crushPhase = 1.0f;
    fuzzEnv = 0.0f;
    dcPrimed = false;
    stale.setStale();
    lastShape = -1;

    scratch.setSize (numChannels, preparedSamples, false, false, true);
    scratch.clear();
    oversampler = familytools::makeOversampler (numChannels, 1, preparedSamples);

    // Coefficients used inside the oversampled loops take the doubled rate. Pre-emphasis runs
    // before upsampling and takes the plain one; moving a stage across that border means changing
    // its rate.
    const double oversampledRate = 2.0 * sampleRate;
    peakDecay = (float) std::exp (-1.0 / (0.03 * oversampledRate));
    envAttack = familytools::timeConstantCoefficient (0.004, oversampledRate);
    envRelease = familytools::timeConstantCoefficient (0.25, oversampledRate);
    preEmphCoef = (float) std::exp (-familytools::kTwoPi * 250.0 / sampleRate);
    splitCoef = familytools::onePoleCoefficient (150.0, oversampledRate);
}

// Clears what a change of shape must not carry over; the tone and crush outputs stay so the
// switch itself does not click.
void DriveFamily::reset()
{
    if (oversampler != nullptr)
        oversampler->reset();
    for (auto& c : channels)
        c.peakHold = c.preEmphPrevIn = c.preEmphState = c.growlLow = 0.0f;
    crushPhase = 1.0f;
    fuzzEnv = 0.0f;
    dcPrimed = false;
}

// Everything, the tone and crush outputs included, so the next run starts from silence.
void DriveFamily::clearAll()
{
    reset();
    std::fill (channels.begin(), channels.end(), ChannelState {});
}

void DriveFamily::markStale()
{
    stale.markStale ([this] { clearAll(); });
}

void DriveFamily::run (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int numSamples,
                       double sampleRate, const DriveParams& p)
{
    if (oversampler == nullptr
        || ! familytools::callFits (in, out, numSamples, sampleRate, (int) channels.size(), preparedSamples))
        return;

    const int numChannels = out.getNumChannels();
    const float amount = unitFromPercent (p.drvAmount);
    // Compares the raw number, before unknown shapes are mapped to 0, so a change between two
    // unknown values resets as well.
    if (p.shape != lastShape)
    {
        reset();
        lastShape = p.shape;
    }

    if (amount <= 0.001f)
    {
        // The chain does not advance while the input is passed straight through, so its state is
        // out of date by the next audible call.
        markStale();
        familytools::copyInput (in, out, numChannels, numSamples);
        return;
    }
    stale.runStarting ([this] { reset(); });

    // Unknown shapes sound as "Soft"; the retired hard shape too, with its own gain and no bias.
    const int shape = p.shape >= 1 && p.shape <= 5 ? p.shape : 0;
    const BlockSettings s (p, shape, amount, sampleRate);
    switch (shape)
    {
        case 1:  processBlock (ShapeSoft { 0.0f }, s, in, out, numChannels, numSamples); break;
        case 2:  processBlock (ShapeFold { unitFromPercent (p.drvSymmetry) * s.normalisedGain }, s, in, out, numChannels, numSamples); break;
        case 3:  processBlock (ShapeFuzz {}, s, in, out, numChannels, numSamples); break;
        case 4:  processBlock (ShapeOctave { s.normalisedGain * unitFromPercent (p.drvBuzz) }, s, in, out, numChannels, numSamples); break;
        // At Bite 0 the highs get the same factor 0.45 as the lows, at full Bite 4.55. The
        // normaliser falls to about 0.53 at full gain, because two clipped parts can add up to 2.
        case 5:  processBlock (ShapeGrowl { 0.45f + 4.1f * unitFromPercent (p.drvBite), 1.0f / (1.0f + s.normalisedGain), splitCoef },
                               s, in, out, numChannels, numSamples); break;
        default: processBlock (ShapeSoft { unitFromPercent (p.drvBias) }, s, in, out, numChannels, numSamples); break;
    }

    if (familytools::silenceIfNonFinite (out, numChannels, numSamples))
        clearAll();
}

template <typename Shaper>
void DriveFamily::processBlock (const Shaper& shaper, const BlockSettings& s, const juce::AudioBuffer<float>& in,
                                juce::AudioBuffer<float>& out, int numChannels, int numSamples)
{
    // Forgets the priming while the blocker is off, so that it takes a new starting point when it
    // comes back on.
    if (! s.dcOn)
        dcPrimed = false;

    // Work happens in scratch and the output is written last, so the input is read in full before
    // any of it could be overwritten.
    familytools::copyInput (in, scratch, numChannels, numSamples);
    if (s.fuzzOn)
        applyPreEmphasis (s, numChannels, numSamples);

    auto block = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, (size_t) numChannels)
                                                      .getSubBlock (0, (size_t) numSamples);
    auto up = oversampler->processSamplesUp (block);
    if (s.fuzzOn)
        shapeWithSag (shaper, s, up, numChannels);
    else
        shapeOversampled (shaper, s, up, numChannels);
    oversampler->processSamplesDown (block);

    // Taking the first shaped sample as the previous input makes the blocker's first output 0;
    // otherwise a standing offset would enter as a step. This has to follow the downsampling, when
    // scratch holds the shaped signal.
    if (s.dcOn && ! dcPrimed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels[(size_t) ch].dcPrevIn = scratch.getSample (ch, 0);
            channels[(size_t) ch].dcState = 0.0f;
        }
        dcPrimed = true;
    }
    writeOutput (s, out, numChannels, numSamples);
}

// Fuzz's pre-emphasis leans the input towards its highs, more so the harder it is driven.
void DriveFamily::applyPreEmphasis (const BlockSettings& s, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float state = channels[(size_t) ch].preEmphState, prevIn = channels[(size_t) ch].preEmphPrevIn;
        float* x = scratch.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            // A one-pole high-pass. The previous input must be stored before the mix overwrites
            // x[i], since the filter works on the unmixed signal.
            state = (state + x[i] - prevIn) * preEmphCoef;
            prevIn = x[i];
            x[i] += s.fuzzMix * (state - x[i]);
        }
        channels[(size_t) ch].preEmphState = state;
        channels[(size_t) ch].preEmphPrevIn = prevIn;
    }
}

template <typename Shaper>
void DriveFamily::shapeOversampled (const Shaper& shaper, const BlockSettings& s, juce::dsp::AudioBlock<float>& block, int numChannels)
{
    float scratchState = 0.0f;
    // What the shaper makes of silence is subtracted from each sample, so zero input gives zero
    // output. The probe uses a throwaway state to leave the channels' band split alone.
    const float offset = shaper (0.0f, s.gain, scratchState);
    const auto n = block.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float state = channels[(size_t) ch].growlLow;
        for (size_t i = 0; i < n; ++i)
            x[i] = shaper (x[i], s.gain, state) - offset;
        channels[(size_t) ch].growlLow = state;
    }
}

// The sag follows the loudest channel: loud passages lower the drive, and the peak hold adds a
// level-dependent bias. The sagged gain never drops below 0, where the curve would turn over.
template <typename Shaper>
void DriveFamily::shapeWithSag (const Shaper& shaper, const BlockSettings& s, juce::dsp::AudioBlock<float>& block, int numChannels)
{
    const auto n = block.getNumSamples();
    for (size_t i = 0; i < n; ++i)
    {
        float loudest = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            loudest = std::max (loudest, std::abs (block.getSample (ch, (int) i)));
        // One envelope for the channels keeps their gain equal, so the stereo image does not
        // shift. It rises with a 4 ms constant and falls with 250 ms.
        fuzzEnv += (loudest - fuzzEnv) * (loudest > fuzzEnv ? envAttack : envRelease);
        // At full amount the sag is about 0.82, so an envelope of 1 lowers the gain from 32 to
        // about 5.6.
        const float sagged = std::max (0.0f, 1.0f - s.fuzzSag * fuzzEnv) * s.gain;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            float* x = block.getChannelPointer ((size_t) ch);
            // Unlike the envelope this belongs to one channel. It must read x[i] before the next
            // line replaces it with the shaped value.
            c.peakHold = std::max (c.peakHold * peakDecay, std::abs (x[i]));
            x[i] = shaper (x[i] + s.fuzzBias * c.peakHold, sagged, c.growlLow);
        }
    }
}

void DriveFamily::writeOutput (const BlockSettings& s, juce::AudioBuffer<float>& out, int numChannels, int numSamples)
{
    float phase = crushPhase;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto c = channels[(size_t) ch]; // a local copy: the output stores could alias the state
        const float* x = scratch.getReadPointer (ch);
        float* o = out.getWritePointer (ch);
        phase = crushPhase; // every channel holds at the same samples
        for (int i = 0; i < numSamples; ++i)
        {
            float v = x[i];
            if (s.dcOn)
            {
                // The order matters: the blocker goes first so that crush rounds a centred signal,
                // and tone comes last to soften the steps.
                v = (c.dcState + v - c.dcPrevIn) * s.dcCoef;
                c.dcPrevIn = x[i];
                c.dcState = v;
            }
            if (s.crushOn)
            {
                phase += s.holdIncrement;
                if (phase >= 1.0f)
                {
                    phase -= 1.0f;
                    // With 4 levels, 0.3 becomes 1.2, rounds to 1 and is held as 0.25.
                    c.crushHeld = std::round (v * s.crushLevels) / s.crushLevels;
                }
                v = c.crushHeld;
            }
            if (s.toneOn)
            {
                c.tone += (v - c.tone) * s.toneCoef;
                v = c.tone;
            }
            o[i] = v;
        }
        channels[(size_t) ch] = c;
    }
    // Stored after the channel loop, because each channel has to start from the phase the call
    // began with.
    crushPhase = phase;
}
