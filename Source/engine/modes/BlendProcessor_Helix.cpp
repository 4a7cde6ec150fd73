/*
 * Pitch-shifting echo whose two delay taps sweep through a short window on top of the echo time.
 * For each sample, run glides the time, advances the shared phase, reads both taps per channel and
 * passes their sum to the loop's step, which gives the output. The loop's reverb is begun before
 * the samples and finished after them. prepare sets the window and coefficients that run relies
 * on.
 */
#include "engine/modes/BlendProcessor_Helix.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kMaxSeconds = 1.2;
}

void HelixFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    window = std::max (16, (int) std::ceil (0.06 * sampleRate));
    // Room for the longest echo time plus the full window sweep and one block, since a tap reads
    // up to a window beyond the echo time.
    const int ringLength = window + std::max (maxBlockSize, 1) + (int) std::ceil (kMaxSeconds * sampleRate) + 8;
    loop.prepare (numChannels, ringLength, sampleRate, maxBlockSize, timemode::echoReverbSettings (0.8f, 0.35f));
    timeCoef = timemode::coefficientForTime (0.03, sampleRate);
    lowCoef = timemode::coefficientAt (6500.0f, sampleRate);
    highCoef = timemode::coefficientAt (70.0f, sampleRate);
    timeSmoothed = -1.0f;
    phase = 0.0f;
    stale.setStale();
}

void HelixFamily::reset()
{
    loop.clear();
    timeSmoothed = -1.0f;
    phase = 0.0f;
}

void HelixFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void HelixFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                       double sampleRate, const HelixParams& params)
{
    const int numChannels = std::min (a.getNumChannels(), out.getNumChannels());
    if (window < 1 || ! loop.fits (numChannels, numSamples))
        return;
    stale.runStarting ([this] { reset(); });

    const HelixParams defaults;
    const float drive = timemode::dialValue (params.hlxDrive, 0.0f, 100.0f, defaults.hlxDrive) * 0.01f;
    const timemode::EchoShape shape { lowCoef, highCoef, timemode::SoftSaturator (drive),
                                      timemode::dialValue (params.hlxFeedback, 0.0f, 95.0f, defaults.hlxFeedback) * 0.01f,
                                      1.0f + 1.6f * drive };
    const float space = timemode::dialValue (params.hlxSpace, 0.0f, 100.0f, defaults.hlxSpace) * 0.01f;
    const float ratio = std::exp2 (timemode::dialValue (params.hlxPitch, -24.0f, 24.0f, defaults.hlxPitch) / 12.0f);
    const float ms = timemode::dialValue (params.hlxTime, 20.0f, 1200.0f, defaults.hlxTime);
    // Holds back the window and the block from the ring length. The floor of 4 keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    const float limit = std::max (4.0f, (float) (loop.ringLength() - (window + numSamples) - 4));
    const float target = std::clamp ((float) (ms * sampleRate / 1000.0), 4.0f, limit);
    // The first call after a clear jumps straight to the target instead of gliding up from -1.
    if (timeSmoothed < 0.0f)
        timeSmoothed = target;
    loop.reverb.begin (space, numSamples, numChannels);

    // The taps read the window at the pitch ratio's speed; each fades out (sine window) where it wraps,
    // and the second tap, half a window away, covers the gap.
    const float span = (float) window, half = 0.5f * span, slip = 1.0f - ratio;
    const float* const* in = a.getArrayOfReadPointers();
    float* const* o = out.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        timeSmoothed += (target - timeSmoothed) * timeCoef;
        // At +12 semitones the ratio is 2 and the slip -1, so the delay shrinks by one sample per
        // step and the tap reads at double speed. The slip stays between -3 and 0.75, well under
        // the 16-sample minimum window, so one wrap is enough.
        phase += slip;
        if (phase < 0.0f)
            phase += span;
        else if (phase >= span)
            phase -= span;
        // Half a window apart, the two sine gains have squares that sum to 1: at a quarter window
        // both are about 0.707.
        const float phase2 = phase < half ? phase + half : phase - half;
        const float gain1 = std::sin (timemode::kPi * phase / span);
        const float gain2 = std::sin (timemode::kPi * phase2 / span);
        for (int c = 0; c < numChannels; ++c)
        {
            // A NaN or infinity entering here could keep circulating through the feedback.
            const float x = guard::finiteOrZero (in[c][i]);
            const float tap = gain1 * loop.readBehind (c, timeSmoothed + phase)
                            + gain2 * loop.readBehind (c, timeSmoothed + phase2);
            o[c][i] = loop.step (c, i, x, tap, shape);
        }
    }
    loop.reverb.finish (out, numSamples);
}
