/*
 * Levels a block sample by sample: the loudest channel's peak feeds the envelope, the envelope
 * sets the gain, and the limiter acts on the peak as that gain would leave it. All channels get
 * the same scale, which keeps the balance between them. The envelope, gain and limiter carry over
 * from block to block until the stage is unprimed.
 */
#include "processor/TourLoudnessStage.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float kTargetLevel = 0.8f;
    constexpr float kQuietestEnvelope = 0.02f;
    constexpr float kMaxGain = 6.0f;
    constexpr float kMakeUp = 1.3335f;
    constexpr float kCeiling = 0.891f;

    float smoothingCoefficient (float seconds, float sampleRate) noexcept
    {
        // The share of the distance left after one sample: for 0.01 s at 48000 Hz it is
        // exp(-1/480), about 0.998, so some 63 % of a jump is covered in that time.
        return std::exp (-1.0f / (seconds * sampleRate));
    }

    float peakAt (const juce::AudioBuffer<float>& block, int i) noexcept
    {
        float peak = 0.0f;
        for (int c = 0; c < block.getNumChannels(); ++c)
            peak = std::max (peak, std::abs (block.getReadPointer (c)[i]));
        return peak;
    }
}

void TourLoudnessStage::process (juce::AudioBuffer<float>& block, double sampleRate, bool active) noexcept
{
    if (! active)
    {
        primed = false;
        return;
    }
    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    // A rate that is not finite or is below 1 becomes 1, so the coefficients do not divide by
    // zero.
    const float sr = (float) std::max (std::isfinite (sampleRate) ? sampleRate : 1.0, 1.0);
    const float attack = smoothingCoefficient (0.01f, sr), release = smoothingCoefficient (0.4f, sr);
    const float fall = smoothingCoefficient (0.25f, sr), rise = smoothingCoefficient (1.5f, sr);
    const float limiterRelease = smoothingCoefficient (0.15f, sr);

    if (! primed)
    {
        primed = true;
        tourEnvelope = 0.0f;
        tourGain = 1.0f;
        tourLimiter = 1.0f;
    }

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const float peak = peakAt (block, i);
        tourEnvelope += (peak - tourEnvelope) * (1.0f - (peak > tourEnvelope ? attack : release));

        // An envelope of 0.4 asks for a gain of 2, one above 0.8 for 1, and silence for 6 rather
        // than 40.
        const float target = std::clamp (kTargetLevel / std::max (tourEnvelope, kQuietestEnvelope), 1.0f, kMaxGain);
        tourGain += (target - tourGain) * (1.0f - (tourGain > target ? fall : rise));

        const float level = peak * tourGain * kMakeUp;
        const float limit = level > kCeiling ? kCeiling / level : 1.0f;
        // Falls at once and recovers slowly: a peak of 0.5 at gain 2 gives a level of 1.3335 and a
        // limit of about 0.668.
        tourLimiter = limit < tourLimiter ? limit : tourLimiter + (limit - tourLimiter) * (1.0f - limiterRelease);

        const float scale = tourGain * kMakeUp * tourLimiter;
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            float* x = block.getWritePointer (c);
            x[i] = std::clamp (x[i] * scale, -1.0f, 1.0f);
        }
    }
}

// The stage's own sample rate is the device's, which the standalone player's sources follow too.
void KorvaneAudioProcessor::applyTourMasterIfNeeded (juce::AudioBuffer<float>& output) noexcept
{
    tourStage.process (output, getSampleRate(), tourMasterActive.load (std::memory_order_relaxed));
}
