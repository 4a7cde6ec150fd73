/*
 * Passes input A through, resetting first if prepare or markStale has raised the stale flag. Each
 * output channel reads the A channel of its own number, or A's last when A has fewer: mono A feeds
 * channel 0 to both stereo outputs.
 */
#include "BlendProcessor_Resonator.h"

void ResonatorFamily::prepare (int, double, int)
{
    stale = true;
}

void ResonatorFamily::reset() {}

void ResonatorFamily::markStale()
{
    if (stale)
        return;
    reset();
    stale = true;
}

void ResonatorFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                double, const ResonatorParams&)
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
