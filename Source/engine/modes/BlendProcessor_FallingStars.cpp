#include "engine/modes/BlendProcessor_FallingStars.h"
#include "engine/CookbookBiquad.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr juce::int64 kSeed = 0x5727A125;
    constexpr double kAttackMs = 3.0;
    constexpr double kMaxSpreadMs = 450.0;
    constexpr double kHistoryMs = 500.0;
    constexpr double kLowestBandHz = 300.0;
}

// Everything a call derives from its settings, formed once per call.
struct FallingStarsFamily::CallSettings
{
    CallSettings (const FallingStarsParams& p, double sr, int ringLength, int numSamples)
    {
        const int decayLength = std::max (1, grain::roundToInt (juce::jlimit (100.0, 2000.0, (double) p.starsDecay) * sr / 1000.0));
        attackLength = std::max (1, grain::roundToInt (kAttackMs * sr / 1000.0));
        fadeLength = std::min (decayLength, attackLength);
        totalLength = decayLength + attackLength;
        decayFactor = (float) std::pow (0.02, 1.0 / decayLength);

        const double startsPerSecond = 0.5 * std::pow (80.0, juce::jlimit (0.0, 1.0, p.starsRate / 100.0));
        meanInterval = sr / startsPerSecond;

        filterAmount = juce::jlimit (0.0f, 1.0f, p.starsFilter / 100.0f);
        q = 10.5 * filterAmount + 1.5;
        normalisation = 1.0f / std::sqrt (std::max (1.0f, (float) (totalLength / sr * startsPerSecond)));
        bandRatio = std::min (0.45 * sr, 8000.0) / kLowestBandHz;
        sampleRate = sr;

        // The whole block is written into the history before the voices read it, so no voice may reach
        // back into the slots this block fills ahead of it.
        const double spreadSamples = juce::jlimit (0.0, 1.0, p.starsSpread / 100.0) * kMaxSpreadMs * sr / 1000.0;
        maxOffset = std::max (0, std::min ({ grain::roundToInt (spreadSamples), ringLength - 1, ringLength - numSamples }));
        pClean = grain::cleanProbability (p.starsBias);
    }

    int attackLength, fadeLength, totalLength, maxOffset;
    float decayFactor, filterAmount, normalisation, pClean;
    double meanInterval, q, bandRatio, sampleRate;
};

void FallingStarsFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);
    history.prepare (numChannels, grain::ringLengthFor (maxBlock, kHistoryMs, sampleRate, 4));
    gains.assign ((size_t) maxBlock, 0.0f);
    random.setSeed (kSeed);
    reset();
    stale.setStale();
}

void FallingStarsFamily::reset()
{
    history.clear();
    writeIndex = 0;
    voices.fill (StarVoice {});
    counter = grain::kCounterAfterClear;
    nextInterval = 0.0;
}

void FallingStarsFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void FallingStarsFamily::run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
                              double sampleRate, const FallingStarsParams& params)
{
    const auto io = grain::startRun (a, b, out, numSamples, maxBlock, sampleRate, history.channels(), stale, [this] { reset(); });
    if (io.count < 1)
        return;

    const int ringLength = history.size();
    const CallSettings settings (params, sampleRate, ringLength, numSamples);

    // Reading every input sample into the history first also makes in-place processing safe.
    const int firstSlot = writeIndex;
    for (int i = 0, slot = firstSlot; i < numSamples; ++i, slot = slot + 1 == ringLength ? 0 : slot + 1)
        history.write (io, i, slot);
    for (int c = 0; c < io.count; ++c)
        std::fill (io.out[c], io.out[c] + numSamples, 0.0f);

    // Between two starts the voice set is fixed, so each voice renders a whole stretch at a time.
    for (int from = 0; from < numSamples;)
    {
        counter += 1.0;
        if (counter >= nextInterval)
            spawnVoice (settings);

        int to = from + 1;
        while (to < numSamples && counter + 1.0 < nextInterval)
        {
            counter += 1.0;
            ++to;
        }
        renderVoices (io, firstSlot, from, to);
        from = to;
    }

    for (int c = 0; c < io.count; ++c)
        for (int i = 0; i < numSamples; ++i)
            io.out[c][i] = fastTanh (io.out[c][i] * settings.normalisation);

    writeIndex = (firstSlot + numSamples) % ringLength;
}

void FallingStarsFamily::spawnVoice (const CallSettings& s)
{
    auto free = std::find_if (voices.begin(), voices.end(), [] (const StarVoice& v) { return ! v.active; });
    if (free != voices.end())
    {
        StarVoice& v = *free;
        v = StarVoice {};
        v.active = true;
        v.source = grain::drawSource (random, s.pClean);
        v.offset = s.maxOffset > 0 ? random.nextInt (s.maxOffset + 1) : 0;
        v.attackLength = s.attackLength;
        v.totalLength = s.totalLength;
        v.fadeLength = s.fadeLength;
        v.decayFactor = s.decayFactor;
        v.filterOn = s.filterAmount > 0.0f;
        if (v.filterOn)
        {
            // Constant-peak-gain band-pass at a log-uniform frequency between 300 Hz and the band's top.
            const double hz = kLowestBandHz * std::pow (s.bandRatio, (double) random.nextFloat());
            const double w0 = juce::MathConstants<double>::twoPi * hz / s.sampleRate;
            const auto band = cookbook::bandPass (w0, s.q);
            v.b0 = band.b0;
            v.b2 = band.b2;
            v.a1 = band.a1;
            v.a2 = band.a2;
            v.filterMix = s.filterAmount;
            v.filterGain = (float) std::sqrt (s.q);
        }
    }

    nextInterval = std::max (1.0, (1.0 + (2.0 * random.nextFloat() - 1.0) * 0.5) * s.meanInterval);
    counter = 0.0;
}

void FallingStarsFamily::renderVoices (const grain::Routing& io, int firstSlot, int from, int to)
{
    const int ringLength = history.size();
    const int writeSlot = (firstSlot + from) % ringLength;
    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        const int end = renderGains (v, from, to);

        // Split the stretch where the read position wraps around the ring, so each span reads contiguous memory.
        int slot = history.slotBehind (writeSlot, v.offset);
        for (int i = from; i < end; slot = 0)
        {
            const int spanEnd = std::min (end, i + ringLength - slot);
            renderSpan (v, io, slot - i, i, spanEnd);
            i = spanEnd;
        }
    }
}

// Fills the voice's gain for each sample from `from`, advancing its envelope; returns where it stopped.
int FallingStarsFamily::renderGains (StarVoice& v, int from, int to)
{
    // Locals: the gain stores could otherwise alias the voice and force its envelope through memory.
    int age = v.age;
    float env = v.env;
    const float attack = (float) v.attackLength, fade = (float) v.fadeLength, decay = v.decayFactor;
    float* g = gains.data();
    int i = from;
    for (; i < to && age < v.totalLength; ++i, ++age)
    {
        float gain;
        if (age < v.attackLength)
        {
            gain = (float) (age + 1) / attack;
        }
        else
        {
            gain = env;
            env *= decay;
        }
        const int remaining = v.totalLength - age;
        if (remaining < v.fadeLength)
            gain *= (float) remaining / fade;
        g[i] = gain;
    }

    v.age = age;
    v.env = env;
    v.active = age < v.totalLength;
    return i;
}

// Sample i of the span reads slot i + slotOffset of the voice's history.
void FallingStarsFamily::renderSpan (StarVoice& v, const grain::Routing& io, int slotOffset, int from, int to) const
{
    const float* rings[grain::kMaxChannels];
    for (int c = 0; c < io.count; ++c)
        rings[c] = history.ring (v.source, c) + slotOffset;

    if (! v.filterOn)
    {
        for (int c = 0; c < io.count; ++c)
            for (int i = from; i < to; ++i)
                io.out[c][i] += rings[c][i] * gains[(size_t) i];
    }
    else if (io.count == 2)
    {
        filterSpan<2> (v, rings, io, from, to);
    }
    else
    {
        filterSpan<0> (v, rings, io, from, to);
    }
}

// Channels run side by side, so their filter recursions overlap; a fixed count keeps the states in registers.
// Direct form I: only one multiply and one subtract wait on the previous output.
template <int FixedChannels>
void FallingStarsFamily::filterSpan (StarVoice& v, const float* const* rings, const grain::Routing& io, int from, int to) const
{
    const int count = FixedChannels > 0 ? FixedChannels : io.count;
    auto state = v.filterState;
    const float b0 = v.b0, b2 = v.b2, a1 = v.a1, a2 = v.a2;
    // x + mix (gain y - x), with its weights formed once.
    const float dryWeight = 1.0f - v.filterMix, wetWeight = v.filterMix * v.filterGain;

    for (int i = from; i < to; ++i)
    {
        const float g = gains[(size_t) i];
        for (int c = 0; c < count; ++c)
        {
            auto& z = state[(size_t) c];
            const float x = rings[c][i];
            const float y = ((b0 * x + b2 * z.x2) - a2 * z.y2) - a1 * z.y1;
            z = { x, z.x1, y, z.y1 };
            io.out[c][i] += (dryWeight * x + wetWeight * y) * g;
        }
    }

    // A filter state that left the finite range would poison every later sample of the voice.
    for (int c = 0; c < count; ++c)
    {
        const auto& z = state[(size_t) c];
        const bool finite = std::isfinite (z.y1) && std::isfinite (z.y2);
        v.filterState[(size_t) c] = finite ? z : BandState {};
    }
}
