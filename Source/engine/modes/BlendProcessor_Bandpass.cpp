/*
 * Saturates the input, feeds it to three resonant band-passes side by side and writes their panned
 * sum to the output. Time is cut into groups of at most 16 samples: filter coefficients and pan
 * gains are formed from the oscillator phases, hold for the whole group on the processed channels,
 * and then the phases move on by its length. The phases are shared, while each channel keeps its
 * own filter state. The channel states must be sized by prepare before run; the start phases are
 * set by reset, which prepare leaves to the stale flag.
 */
#include "engine/modes/BlendProcessor_Bandpass.h"
#include "engine/DspGuards.h"
#include "engine/FilterBlocks.h"

namespace
{
    // The bands start spread over the sweep: triangle turns these into 0.15, 0.5 and 0.85 of it,
    // which at a sweep ratio of 80 means about 193, 894 and 4146 Hz.
    constexpr std::array<float, BandpassFamily::kBands> kBpStartPhase { 0.075f, 0.25f, 0.575f };
    constexpr std::array<float, BandpassFamily::kBands> kBpPanPhase { 0.6667f, 0.0f, 0.3333f };
    constexpr int kGroupLength = 16;
    constexpr float kBandDamping = 1.0f / 6.0f; // Q 6
    constexpr float kPanRateRatio = 0.618f;
    constexpr float kLowestHz = 100.0f;

    float triangle (float p) noexcept
    {
        return p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    }

    // Wrapped with floor, not by repeated subtraction: a huge step would never leave such a loop.
    float advancePhase (float p, float increment) noexcept
    {
        p += increment;
        return std::isfinite (p) ? p - std::floor (p) : 0.0f;
    }
}

struct BandpassFamily::GroupSettings
{
    std::array<blocks::Svf, kBands> filters;
    std::array<std::array<float, kBands>, 2> pans; // [even/odd channel][band]
};

void BandpassFamily::prepare (int numChannels, double, int)
{
    channels.assign ((size_t) std::max (numChannels, 0), Channel {});
    stale.setStale();
}

void BandpassFamily::reset()
{
    std::fill (channels.begin(), channels.end(), Channel {});
    phase = kBpStartPhase;
    panPhase = kBpPanPhase;
}

void BandpassFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

BandpassFamily::GroupSettings BandpassFamily::settingsForGroup (float sampleRate, float sweepRatio, float stereo,
                                                                bool panned) const noexcept
{
    GroupSettings s;
    for (int k = 0; k < kBands; ++k)
    {
        const float fc = blocks::limitFrequency (kLowestHz * std::pow (sweepRatio, triangle (phase[(size_t) k])),
                                                 kLowestHz, sampleRate);
        const float g = juce::jlimit (0.0005f, 20.0f, std::tan (blocks::kPi * fc / sampleRate));
        s.filters[(size_t) k] = blocks::Svf::make (g, kBandDamping);

        float left = 1.0f, right = 1.0f;
        if (panned)
        {
            // Equal power, 1 and 1 at the centre.
            const float angle = (1.0f + stereo * std::sin (blocks::kTwoPi * panPhase[(size_t) k])) * blocks::kPi * 0.25f;
            // With full stereo and the sine at 1 the angle is a quarter turn, so left falls to 0
            // and right rises to 1.414.
            left = juce::MathConstants<float>::sqrt2 * std::cos (angle);
            right = juce::MathConstants<float>::sqrt2 * std::sin (angle);
        }
        s.pans[0][(size_t) k] = left;
        s.pans[1][(size_t) k] = right;
    }
    return s;
}

void BandpassFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                          double sampleRate, const BandpassParams& params)
{
    const int n = blocks::channelsToProcess (a, out, (int) channels.size(), numSamples);
    if (n == 0)
        return;
    stale.runStarting ([this] { reset(); });

    const float sr = (float) sampleRate;
    std::array<float, kBands> increment {};
    const float rates[kBands] = { params.bpfRate1, params.bpfRate2, params.bpfRate3 };
    for (int k = 0; k < kBands; ++k)
        increment[(size_t) k] = guard::clampFinite (rates[k], 0.0f, 10.0f) / sr;

    const float drive = 1.0f + 15.0f * guard::clampFinite (params.bpfDrive * 0.01f, 0.0f, 1.0f);
    const auto input = blocks::Saturator::make (drive, 0.0f, 1.0f / std::sqrt (drive));
    const float stereo = guard::clampFinite (params.bpfStereo * 0.01f, 0.0f, 1.0f);
    // At 48 kHz this is 8000 / 100 = 80, at 16 kHz 7200 / 100 = 72. The floor just above 1 keeps
    // the sweep from running downwards at very low rates.
    const float sweepRatio = std::max (1.0001f, std::min (0.45f * sr, 8000.0f) / kLowestHz);
    const float outputScale = 2.0f * kBandDamping; // each band's unity-peak band-pass, doubled

    for (int start = 0; start < numSamples; start += kGroupLength)
    {
        const int length = std::min (kGroupLength, numSamples - start);
        // A lone channel is not panned, since its bands would fade in and out with no second
        // channel to take them over.
        const auto s = settingsForGroup (sr, sweepRatio, stereo, n >= 2);

        for (int c = 0; c < n; ++c)
        {
            auto& ch = channels[(size_t) c];
            const auto& pan = s.pans[(size_t) (c & 1)];
            const float* in = a.getReadPointer (c, start);
            float* o = out.getWritePointer (c, start);
            for (int i = 0; i < length; ++i)
            {
                const float x = input (guard::finiteOrZero (in[i]));
                float sum = 0.0f;
                for (int k = 0; k < kBands; ++k)
                    sum += s.filters[(size_t) k].tick (x, ch.ic1[(size_t) k], ch.ic2[(size_t) k]).bp * pan[(size_t) k];
                o[i] = outputScale * sum;
            }
        }

        for (int k = 0; k < kBands; ++k)
        {
            // Moving by the real length keeps the rate right when the last group is short; doing
            // it after the channel loop gives the channels of a group the same settings.
            phase[(size_t) k] = advancePhase (phase[(size_t) k], increment[(size_t) k] * (float) length);
            panPhase[(size_t) k] = advancePhase (panPhase[(size_t) k], kPanRateRatio * increment[(size_t) k] * (float) length);
        }
    }

    // The integrators feed back into themselves, so a NaN would stay for good; a channel holding
    // one starts over from zero. The bands are listed by hand and must follow kBands.
    for (auto& ch : channels)
        if (! guard::allFinite ({ ch.ic1[0], ch.ic1[1], ch.ic1[2], ch.ic2[0], ch.ic2[1], ch.ic2[2] }))
            ch = Channel {};
}
