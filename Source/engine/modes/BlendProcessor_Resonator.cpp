#include "engine/modes/BlendProcessor_Resonator.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kLowestPitchHz = 32.70319366455078; // MIDI note 24, the lowest "Pitch"
    constexpr float kSpreadCents = 10.0f;                 // detune of each channel at full "Spread"

    // The loop's two filters at the angular frequency w: the one-pole low-pass y += (x - y) a, and the
    // high-pass formed by x minus a one-pole low-pass with coefficient h.
    struct LoopResponse
    {
        LoopResponse (double a, double h, double w)
        {
            const double ra = 1.0 - a, rh = 1.0 - h;
            const double lowDenominator = std::sqrt (std::max (1.0e-12, 1.0 - 2.0 * ra * std::cos (w) + ra * ra));
            const double highDenominator = std::sqrt (std::max (1.0e-12, 1.0 - 2.0 * rh * std::cos (w) + rh * rh));
            gain = a / lowDenominator * 2.0 * rh * std::sin (0.5 * w) / highDenominator;
            const double lowLag = std::atan2 (ra * std::sin (w), 1.0 - ra * std::cos (w));
            const double highLag = std::atan2 (rh * std::sin (w), 1.0 - rh * std::cos (w)) + 0.5 * w
                                 - 0.5 * juce::MathConstants<double>::pi;
            delaySamples = (lowLag + highLag) / w;
        }

        double gain;         // magnitude through both filters
        double delaySamples; // their phase delay; the high-pass's lead makes it smaller, negative at low pitches
    };
}

void ResonatorFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    // The longest loop: the lowest pitch, detuned down by the spread, lengthened by the high-pass's lead.
    blockCapacity = std::max (maxBlockSize, 1);
    highCoef = timemode::coefficientAt (12.0f, sampleRate);
    const double lowestHz = kLowestPitchHz * std::exp2 (-kSpreadCents / 1200.0);
    const LoopResponse highPassOnly (1.0, highCoef, 2.0 * juce::MathConstants<double>::pi * lowestHz / sampleRate);
    const int ringLength = (int) std::ceil (sampleRate / lowestHz - highPassOnly.delaySamples) + blockCapacity + 8;
    channels.resize ((size_t) numChannels);
    for (auto& channel : channels)
    {
        channel = Channel {};
        channel.ring.prepare (ringLength);
    }
    smoothCoef = timemode::coefficientForTime (0.006, sampleRate);
    stale.setStale();
}

void ResonatorFamily::reset()
{
    for (auto& channel : channels)
    {
        channel.ring.clear();
        channel.filter = {};
        channel.delaySmoothed = -1.0f;
    }
}

void ResonatorFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

// Loop length and feedback per channel: the stereo spread detunes even and odd channels in opposite
// directions; the loop filters' phase delay at the pitch comes off the length so the peak stays in tune,
// and the feedback undoes their loss there so the ring-out time holds.
void ResonatorFamily::tuneChannels (int numChannels, int numSamples, double sampleRate, float lowCoef,
                                    float ringOutSeconds, float pitchHz, float spread)
{
    const double longest = channels.front().ring.length() - numSamples - 4;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const float cents = numChannels == 1 ? 0.0f : (c % 2 == 0 ? -kSpreadCents : kSpreadCents) * spread;
        const double hz = pitchHz * std::exp2 (cents / 1200.0f);
        const LoopResponse loop (lowCoef, highCoef, 2.0 * juce::MathConstants<double>::pi * hz / sampleRate);
        // One trip round the loop takes a period and must lose 60 dB / (ring-out time x pitch).
        const double length = std::clamp (sampleRate / hz - loop.delaySamples, 4.0, std::max (4.0, longest));
        channel.targetDelay = (float) length;
        channel.feedback = (float) std::min (0.9995, std::pow (10.0, -3.0 / (ringOutSeconds * hz))
                                                         / std::max (loop.gain, 0.001));
        if (channel.delaySmoothed < 0.0f)
            channel.delaySmoothed = channel.targetDelay;
    }
}

void ResonatorFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                           double sampleRate, const ResonatorParams& params)
{
    const int numChannels = std::min (a.getNumChannels(), out.getNumChannels());
    if (numChannels < 1 || numSamples < 1 || numSamples > blockCapacity || numChannels > (int) channels.size()
        || channels.front().ring.length() < 1)
        return;
    stale.runStarting ([this] { reset(); });

    const ResonatorParams defaults;
    const float decay = timemode::dialValue (params.rsnDecay, 0.0f, 100.0f, defaults.rsnDecay) * 0.01f;
    const float drive = timemode::dialValue (params.rsnDrive, 0.0f, 100.0f, defaults.rsnDrive) * 0.01f;
    const float damp = timemode::dialValue (params.rsnDamp, 0.0f, 100.0f, defaults.rsnDamp) * 0.01f;
    const float spread = timemode::dialValue (params.rsnSpread, 0.0f, 100.0f, defaults.rsnSpread) * 0.01f;
    const float note = timemode::dialValue (params.rsnPitch, 24.0f, 96.0f, defaults.rsnPitch);
    const float lowCoef = timemode::coefficientAt (16000.0f * std::pow (0.0375f, damp), sampleRate);
    tuneChannels (numChannels, numSamples, sampleRate, lowCoef, 0.04f * std::pow (200.0f, decay),
                  440.0f * std::exp2 ((note - 69.0f) / 12.0f), spread);

    const timemode::SoftSaturator saturate (drive);
    const float outGain = 1.0f + 1.6f * drive;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const float* in = a.getReadPointer (c);
        float* o = out.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = guard::finiteOrZero (in[i]);
            channel.delaySmoothed += (channel.targetDelay - channel.delaySmoothed) * smoothCoef;
            const float y = channel.filter.process (channel.ring.readBehind (channel.delaySmoothed), lowCoef, highCoef, saturate);
            channel.ring.push (x + y * channel.feedback);
            o[i] = y * outGain; // only the resonance: the dry signal comes back through the mix
        }
    }
}
