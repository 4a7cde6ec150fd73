/*
 * Shapes the input with three parallel band-passes whose centres and gains lie between two
 * neighbouring vowels, then adds a share of the treble. Each run call derives its coefficients
 * from the parameters once and applies them to every channel, so a setting changes at block edges,
 * not within a block. Filter memory is kept per channel between calls, and prepare has to size it
 * before run can use it.
 */
#include "engine/modes/BlendProcessor_Vowel.h"
#include "engine/DspGuards.h"
#include "engine/CookbookBiquad.h"
#include "engine/FilterBlocks.h"

namespace
{
    struct VowelRow
    {
        std::array<float, VowelFamily::kFormants> hz, gain;
    };

    // A, E, I, O, U in dial order.
    constexpr std::array<VowelRow, 5> kVowels { {
        { { 730, 1090, 2440 }, { 1.0f, 0.5f, 0.25f } },
        { { 530, 1840, 2480 }, { 1.0f, 0.45f, 0.3f } },
        { { 270, 2290, 3010 }, { 1.0f, 0.55f, 0.35f } },
        { { 570, 840, 2410 }, { 1.0f, 0.55f, 0.16f } },
        { { 300, 870, 2240 }, { 1.0f, 0.35f, 0.12f } },
    } };

    // Share of a positive or a negative Throat amount by which the formants move.
    constexpr float kThroatUp = 0.5f, kThroatDown = 0.333f;
    constexpr float kLowestFormantHz = 60.0f;
    constexpr float kAirHz = 3500.0f;

    struct Formants
    {
        std::array<cookbook::Biquad, VowelFamily::kFormants> filters;
        std::array<float, VowelFamily::kFormants> gains;
    };

    Formants formantsFor (const VowelParams& p, float sampleRate, float q)
    {
        // The dial's 0..100 spans the four gaps between five vowels: 60 gives position 2.4, so row
        // 2 (I) blended 0.4 of the way to O.
        const float position = 4.0f * guard::clampFinite (p.vowAEIOU * 0.01f, 0.0f, 1.0f);
        // Stops at 3 because row + 1 is read too; a full dial gives position 4, hence row 3 with
        // blend 1, which is exactly U.
        const int row = juce::jlimit (0, 3, (int) position);
        const float blend = juce::jlimit (0.0f, 1.0f, position - (float) row);
        const auto& lower = kVowels[(size_t) row];
        const auto& upper = kVowels[(size_t) row + 1];

        const float throat = guard::clampFinite (p.vowThroat * 0.01f, -1.0f, 1.0f);
        // Both shares give 1 at zero, so the shift has no jump there; +100 scales the formants by
        // 1.5 and -100 by 0.667.
        const float throatScale = 1.0f + (throat >= 0.0f ? kThroatUp : kThroatDown) * throat;

        Formants f;
        for (size_t k = 0; k < VowelFamily::kFormants; ++k)
        {
            // Frequencies blend geometrically, gains linearly.
            const float hz = std::pow (lower.hz[k], 1.0f - blend) * std::pow (upper.hz[k], blend) * throatScale;
            const float centre = blocks::limitFrequency (hz, kLowestFormantHz, sampleRate);
            f.filters[k] = cookbook::bandPassByReciprocal (blocks::kTwoPi * centre / sampleRate, q);
            f.gains[k] = lower.gain[k] + (upper.gain[k] - lower.gain[k]) * blend;
        }
        return f;
    }
}

void VowelFamily::prepare (int numChannels, double, int)
{
    channels.assign ((size_t) std::max (numChannels, 0), Channel {});
    stale.setStale();
}

void VowelFamily::reset()
{
    std::fill (channels.begin(), channels.end(), Channel {});
}

void VowelFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void VowelFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                       double sampleRate, const VowelParams& params)
{
    const int n = blocks::channelsToProcess (a, out, (int) channels.size(), numSamples);
    if (n == 0)
        return;
    stale.runStarting ([this] { reset(); });

    const float sr = (float) sampleRate;
    const float q = 3.0f * std::pow (10.0f, guard::clampFinite (params.vowPeak * 0.01f, 0.0f, 1.0f)); // 3 .. 30
    // Narrower bands pass less of a broad input, so the gain rises with the root of q: about 1.31
    // at q 3, 2.2 at 8.45 and 4.15 at 30.
    const float formantScale = 2.2f * std::sqrt (q / 8.45f);
    const auto formants = formantsFor (params, sr, q);
    const float drive = 1.0f + 15.0f * guard::clampFinite (params.vowDrive * 0.01f, 0.0f, 1.0f);
    const auto input = blocks::Saturator::make (drive, 0.0f, 1.0f / std::sqrt (drive));
    const float air = guard::clampFinite (params.vowAir * 0.01f, 0.0f, 1.0f);
    const float airCoefficient = blocks::onePoleForHz (blocks::limitFrequency (kAirHz, 0.0f, sr), sr);

    for (int c = 0; c < n; ++c)
    {
        auto& ch = channels[(size_t) c];
        const float* in = a.getReadPointer (c);
        float* o = out.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input (guard::finiteOrZero (in[i]));
            float sum = 0.0f;
            for (size_t k = 0; k < kFormants; ++k)
                sum += formants.gains[k] * formants.filters[k].process (x, ch.formantZ1[k], ch.formantZ2[k]);
            blocks::onePoleStep (ch.airLp, x, airCoefficient);
            // What the low-pass leaves over is the treble. It is taken from the driven signal x,
            // so Drive colours the air as well.
            o[i] = formantScale * sum + air * (x - ch.airLp);
        }

        // The filters feed back on themselves, so a non-finite value would stay in them for good;
        // one check per block clears the channel.
        if (! guard::allFinite ({ ch.formantZ1[0], ch.formantZ1[1], ch.formantZ1[2],
                                   ch.formantZ2[0], ch.formantZ2[1], ch.formantZ2[2], ch.airLp }))
            ch = Channel {};
    }
}
