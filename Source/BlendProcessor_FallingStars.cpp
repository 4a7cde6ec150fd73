/*
 * Passes input A through to the output behind a stale flag. prepare and markStale raise the flag,
 * and the next run resets before it writes any audio, then lowers it.
 */
#include "BlendProcessor_FallingStars.h"

void FallingStarsFamily::prepare (int, double, int)
{
    stale = true;
}

void FallingStarsFamily::reset() {}

void FallingStarsFamily::markStale()
{
    // The next run will reset anyway, so repeated calls do no further work.
    if (stale)
        return;
    reset();
    stale = true;
}

void FallingStarsFamily::run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
                double, const FallingStarsParams&)
{
    if (stale)
    {
        reset();
        stale = false;
    }
    // Placeholder until the family's processing lands: pass input A through.
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        if (a.getNumChannels() > 0)
            out.copyFrom (ch, 0, a, juce::jmin (ch, a.getNumChannels() - 1), 0, numSamples);
}
