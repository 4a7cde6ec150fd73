/*
 * Reduces the input to a stepped signal: a phase counter decides when a new value is taken,
 * takeHold saturates and rounds it for each channel, and run filters the held values into the
 * output. The phase and the jittered step are shared, while held values and filter states belong
 * to a channel. Settings are formed once per call, and prepare must set the channel count and
 * block size that run checks its buffers against.
 */
#include "engine/modes/BlendProcessor_Crush.h"
#include "engine/DspGuards.h"

#include "engine/BlendFamilyTools.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Fixed seed: a prepared engine renders the same jitter every time.
    constexpr juce::int64 kJitterSeed = 0x1D0C9B47;
}

struct CrushFamily::CallSettings
{
    float drive = 1, compensation = 1, jitter = 0, steps = 1, baseIncrement = 1;
    bool lowPassOn = false;
    float lowPassCoef = 1, highPassCoef = 0;

    CallSettings (const CrushParams& p, double sampleRate)
    {
        const float sr = (float) sampleRate;
        drive = 1.0f + 7.0f * familytools::unitFromPercent (p.crsDrive);
        compensation = 1.0f / std::sqrt (drive);
        jitter = 0.6f * familytools::unitFromPercent (p.crsJitter);

        const float tone = guard::clampFinite (p.crsTone, -100.0f, 100.0f) / 100.0f;
        const int bits = (int) std::nearbyint (guard::clampFinite (p.crsBits, 1.0f, 16.0f));
        // The steps count for one polarity: 8 bits give 128 and 2 bits give 2, while 1 bit leaves
        // just -1, 0 and 1.
        steps = bits >= 2 ? std::exp2 ((float) (bits - 1)) : 1.0f;
        // The part of a hold that passes per sample: 12000 Hz at 48 kHz gives 0.25, a new value on
        // every fourth sample without jitter. At 1 each sample is taken.
        baseIncrement = std::clamp (guard::clampFinite (p.crsRate, 100.0f, 20000.0f) / sr, 0.0001f, 1.0f);

        lowPassOn = tone < 0.0f;
        // Full negative tone ends at 18000 * 0.05 = 900 Hz, full positive at 20 * 70 = 1400 Hz.
        // The high-pass stays on at 20 Hz otherwise and removes DC.
        const double lowPassHz = lowPassOn ? 18000.0 * std::pow (0.05, (double) -tone) : 18000.0;
        const double highPassHz = tone > 0.0f ? 20.0 * std::pow (70.0, (double) tone) : 20.0;
        lowPassCoef = familytools::onePoleCoefficient (lowPassHz, sampleRate);
        highPassCoef = familytools::onePoleCoefficient (highPassHz, sampleRate);
    }
};

void CrushFamily::prepare (int numChannels, double, int maxBlockSize)
{
    channels.assign ((size_t) std::max (1, numChannels), ChannelState {});
    preparedSamples = std::max (1, maxBlockSize);
    phase = increment = 1.0f;
    // Seeded here and not in reset, so clearing the state lets the jitter sequence run on.
    random.setSeed (kJitterSeed);
    stale.setStale();
}

void CrushFamily::reset()
{
    std::fill (channels.begin(), channels.end(), ChannelState {});
    phase = increment = 1.0f;
}

void CrushFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void CrushFamily::run (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int numSamples,
                       double sampleRate, const CrushParams& p)
{
    if (! familytools::callFits (in, out, numSamples, sampleRate, (int) channels.size(), preparedSamples))
        return;
    stale.runStarting ([this] { reset(); });

    const int numChannels = out.getNumChannels();
    const CallSettings s (p, sampleRate);
    float* const* o = out.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        // Every channel takes its hold before any output of this sample is written, so the
        // input may be the output's own memory.
        if (phase >= 1.0f)
        {
            // Keeping the remainder preserves the average rate. One subtraction is enough, because
            // the phase was below 1 before a step of at most 1.
            phase -= 1.0f;
            const float r = random.nextFloat();
            increment = std::clamp (((2.0f * r - 1.0f) * s.jitter + 1.0f) * s.baseIncrement, 0.0001f, 1.0f);
            takeHold (s, in, numChannels, i);
        }
        phase += increment;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            // With the low-pass off its state follows the held value, so switching it on continues
            // from the current level.
            c.toneLp = s.lowPassOn ? c.toneLp + (c.held - c.toneLp) * s.lowPassCoef : c.held;
            c.dcLp += (c.toneLp - c.dcLp) * s.highPassCoef;
            o[ch][i] = (c.toneLp - c.dcLp) * s.compensation;
        }
    }

    if (familytools::silenceIfNonFinite (out, numChannels, numSamples))
        reset();
}

void CrushFamily::takeHold (const CallSettings& s, const juce::AudioBuffer<float>& in, int numChannels, int sample)
{
    const bool silent = in.hasBeenCleared();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float x = silent ? 0.0f : guard::finiteOrZero (in.getSample (familytools::sourceChannel (in, ch), sample));
        // With 2 steps, a saturated value of 0.6 becomes 1.2, rounds to 1 and is held as 0.5.
        channels[(size_t) ch].held = std::round (std::tanh (x * s.drive) * s.steps) / s.steps;
    }
}
