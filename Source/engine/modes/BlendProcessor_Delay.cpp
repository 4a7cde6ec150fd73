/*
 * Runs a feedback delay whose read distance glides towards the dialled time. Each call turns its
 * dials into one echo shape, then steps the loop sample by sample and lets the loop's reverb
 * finish the output. The smoothed time is shared by the channels, and prepare must size the ring
 * before run, which leaves the output alone when the loop does not fit the call.
 */
#include "engine/modes/BlendProcessor_Delay.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kMaxSeconds = 1.2;

    // Negative tone darkens the loop (low-pass down to 800 Hz), positive thins it (high-pass up to 1200 Hz).
    timemode::EchoShape echoShape (const DelayParams& p, double sampleRate)
    {
        const DelayParams defaults;
        const float drive = timemode::dialValue (p.dlyDrive, 0.0f, 100.0f, defaults.dlyDrive) * 0.01f;
        const float tone = timemode::dialValue (p.dlyTone, -100.0f, 100.0f, defaults.dlyTone) * 0.01f;
        // Interpolates by ratio, not by difference: tone -0.5 gives about 3795 Hz, and +0.5 puts
        // the high-pass below at about 155 Hz.
        const float lowHz = tone < 0.0f ? 18000.0f * std::pow (800.0f / 18000.0f, -tone) : 18000.0f;
        const float highHz = tone > 0.0f ? 20.0f * std::pow (60.0f, tone) : 20.0f;
        return { timemode::coefficientAt (lowHz, sampleRate), timemode::coefficientAt (highHz, sampleRate),
                 timemode::SoftSaturator (drive),
                 timemode::dialValue (p.dlyFeedback, 0.0f, 110.0f, defaults.dlyFeedback) * 0.01f,
                 1.0f + 1.6f * drive };
    }
}

void DelayFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    // The block is added because run keeps numSamples + 4 slots free: at 48 kHz with blocks of 512
    // the ring has 58120 slots, which allows 57604 and so the full 57600 of 1.2 seconds.
    const int ringLength = (int) std::ceil (kMaxSeconds * sampleRate) + std::max (maxBlockSize, 1) + 8;
    loop.prepare (numChannels, ringLength, sampleRate, maxBlockSize, timemode::echoReverbSettings (0.62f, 0.45f));
    timeCoef = timemode::coefficientForTime (0.025, sampleRate);
    timeSmoothed = -1.0f;
    stale.setStale();
}

void DelayFamily::reset()
{
    loop.clear();
    timeSmoothed = -1.0f;
}

void DelayFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void DelayFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                       double sampleRate, const DelayParams& params)
{
    const int numChannels = std::min (a.getNumChannels(), out.getNumChannels());
    if (! loop.fits (numChannels, numSamples))
        return;
    stale.runStarting ([this] { reset(); });

    const auto shape = echoShape (params, sampleRate);
    const float space = timemode::dialValue (params.dlySpace, 0.0f, 100.0f, DelayParams {}.dlySpace) * 0.01f;
    const float ms = timemode::dialValue (params.dlyTime, 20.0f, 1200.0f, DelayParams {}.dlyTime);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const float target = std::clamp ((float) (ms * sampleRate / 1000.0), 4.0f,
                                     std::max (4.0f, (float) (loop.ringLength() - numSamples - 4)));
    // After a clear the time jumps straight to its target, as there is no old echo to glide from.
    if (timeSmoothed < 0.0f)
        timeSmoothed = target;
    loop.reverb.begin (space, numSamples, numChannels);

    const float* const* in = a.getArrayOfReadPointers();
    float* const* o = out.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        // The read point glides at most half a sample per sample: a time change bends pitch, never clicks.
        timeSmoothed += std::clamp ((target - timeSmoothed) * timeCoef, -0.5f, 0.5f);
        // The time moved once for this sample, outside this loop, so the channels stay aligned.
        // Going from 4800 to 9600 samples takes at least 9600 samples.
        for (int c = 0; c < numChannels; ++c)
        {
            const float x = guard::finiteOrZero (in[c][i]);
            o[c][i] = loop.step (c, i, x, loop.readBehind (c, timeSmoothed), shape);
        }
    }
    loop.reverb.finish (out, numSamples);
}
