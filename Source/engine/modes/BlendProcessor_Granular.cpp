/*
 * Granular delay over a ring history shared by all grains. For each sample, run writes the input,
 * starts a grain when the counter reaches the interval, sums the active grains, then scales and
 * soft-limits the result. Per-call values come from CallSettings, but a grain copies its length,
 * speed and window constants at birth, so later dial changes affect only new grains. prepare must
 * come first because it sizes the history.
 */
#include "engine/modes/BlendProcessor_Granular.h"
#include "engine/DspGuards.h"

#include "engine/FilterBlocks.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr juce::int64 kSeed = 0x6EA171E5;
    constexpr double kMaxSpreadMs = 500.0;
    // Covers the deepest start: 500 ms of spread plus the 500 ms of delay that a 500 ms grain uses
    // up at double speed.
    constexpr double kHistoryMs = 1000.0;
    constexpr int kShortestGrain = 16;
}

// Everything a call derives from its settings, formed once per call.
struct GranularFamily::CallSettings
{
    CallSettings (const GranularParams& p, double sr, int ringLength)
    {
        grainLength = std::max (kShortestGrain, grain::roundToInt (guard::clampFinite (p.granSize, 20.0f, 500.0f) * sr / 1000.0));
        pitchRange = guard::clampFinite (p.granPitch, 0.0f, 12.0f);
        // Density maps exponentially to the number of overlapping grains: 0 gives 1, 50 about 2.8
        // and 100 gives 8.
        const double overlap = std::pow (2.0, 3.0 * guard::clampFinite (p.granDensity / 100.0f, 0.0f, 1.0f));
        spread = guard::clampFinite (p.granSpread / 100.0f, 0.0f, 1.0f) * kMaxSpreadMs * sr / 1000.0;
        interval = std::max (1.0, grainLength / overlap);
        // Loudness is evened out by the square root of the overlap: 8 grains give 1 / sqrt(4) =
        // 0.5, while an overlap of 2 or less leaves the gain at 1.
        normalisation = 1.0f / std::sqrt (std::max (1.0f, (float) (0.5 * overlap)));
        windowCos = std::cos (juce::MathConstants<double>::twoPi / grainLength);
        historyLength = ringLength;
        pClean = grain::cleanProbability (p.granBias);
    }

    int grainLength, historyLength;
    double pitchRange, spread, interval, windowCos;
    float normalisation, pClean;
};

void GranularFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);
    history.prepare (numChannels, grain::ringLengthFor (maxBlock, kHistoryMs, sampleRate, 8));
    // Seeded here and not in reset, so the random sequence repeats after each prepare but carries
    // on across resets.
    random.setSeed (kSeed);
    reset();
    stale.setStale();
}

void GranularFamily::reset()
{
    history.clear();
    writeIndex = 0;
    grains.fill (GranularGrain {});
    counter = grain::kCounterAfterClear;
}

void GranularFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void GranularFamily::run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
                          double sampleRate, const GranularParams& params)
{
    const auto io = grain::startRun (a, b, out, numSamples, maxBlock, sampleRate, history.channels(), stale, [this] { reset(); });
    if (io.count < 1)
        return;

    const CallSettings settings (params, sampleRate, history.size());

    for (int i = 0; i < numSamples; ++i)
    {
        const int w = writeIndex;
        history.write (io, i, w);

        counter += 1.0;
        if (counter >= settings.interval)
        {
            // Keeping the remainder preserves fractional intervals on average. The cap stops a
            // burst when the interval shrinks: a counter of 1000 against an interval of 100 leaves
            // 100, not 900.
            counter = std::min (settings.interval, counter - settings.interval);
            startGrain (settings);
        }

        for (int c = 0; c < io.count; ++c)
            io.out[c][i] = 0.0f;
        for (auto& g : grains)
            if (g.active)
                renderGrain (g, io, i, w);
        for (int c = 0; c < io.count; ++c)
            io.out[c][i] = fastTanh (io.out[c][i] * settings.normalisation);

        writeIndex = w + 1 == history.size() ? 0 : w + 1;
    }
}

void GranularFamily::startGrain (const CallSettings& s)
{
    auto free = std::find_if (grains.begin(), grains.end(), [] (const GranularGrain& g) { return ! g.active; });
    // With every slot busy the grain is dropped, not postponed, since the counter has already been
    // reduced.
    if (free == grains.end())
        return;

    GranularGrain& g = *free;
    g.active = true;
    g.source = grain::drawSource (random, s.pClean);
    g.age = 0;
    g.length = s.grainLength;
    g.rate = std::pow (2.0, (2.0 * random.nextFloat() - 1.0) * s.pitchRange / 12.0);

    // Fast grains start far enough back never to overtake the write index; slow ones stay inside the history.
    const double nearest = g.rate > 1.0 ? (g.rate - 1.0) * s.grainLength + 2.0 : 2.0;
    // A slow grain falls further behind as it plays: at rate 0.5, 4800 samples add 2400 to its
    // delay, so that much room is reserved.
    const double farthest = s.historyLength - (g.rate < 1.0 ? (1.0 - g.rate) * s.grainLength : 0.0) - 4.0;
    g.position = std::min (farthest, nearest + random.nextDouble() * s.spread);

    g.twoCos = 2.0 * s.windowCos;
    // Seeds the recursion with cos(0) and cos(-w), which equals cos(w), so the first window value
    // is exactly 0.
    g.y1 = 1.0;
    g.y2 = s.windowCos;
}

void GranularFamily::renderGrain (GranularGrain& g, const grain::Routing& io, int i, int writeSlot) const
{
    // Hann window from a two-term cosine recursion: 0 at both ends, 1 in the middle.
    const float window = (float) (0.5 - 0.5 * g.y1);
    const double next = g.twoCos * g.y1 - g.y2;
    g.y2 = g.y1;
    g.y1 = next;

    // Kept inside the ring even when the sample rate of a call differs from the prepared one.
    const double position = juce::jlimit (0.0, (double) (history.size() - 2), g.position);
    const int whole = (int) position;
    const float frac = (float) (position - whole);
    const int newer = history.slotBehind (writeSlot, whole);
    const int older = history.slotBehind (writeSlot, whole + 1);
    for (int c = 0; c < io.count; ++c)
    {
        const float* ring = history.ring (g.source, c);
        io.out[c][i] += window * ((1.0f - frac) * ring[newer] + frac * ring[older]);
    }

    // The position is a delay behind the write slot, so rate 1 holds it still and rate 2 shortens
    // it by one sample per step.
    g.position += 1.0 - g.rate;
    if (++g.age >= g.length)
        g.active = false;
}
