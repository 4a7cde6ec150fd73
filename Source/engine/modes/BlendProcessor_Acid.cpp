/*
 * Filters each block in two passes. The first follows the loudest channel with a fast and a slow
 * envelope and writes filter coefficients and noise for every sample; the second runs each channel
 * through saturation, two filter stages and saturation again, reading those arrays by sample
 * index. The envelopes and arrays are shared by the channels, while the filter memories belong to
 * one channel. prepare must come before run, because it sizes the arrays that run is limited to.
 */
#include "engine/modes/BlendProcessor_Acid.h"
#include "engine/DspGuards.h"

namespace
{
    constexpr juce::int64 kAcidSeed = 0x2F6B41D3;
    constexpr float kSecondStageDamping = 1.4285715f; // Q 0.7
    // The band state goes through tanh (0.4 x) / 0.4, which leaves small values nearly unchanged
    // and levels off around 2.5.
    constexpr float kBandSaturation = 0.4f;
}

// The dial values turned into coefficients, rebuilt at the start of each run and constant for that
// block.
struct AcidFamily::Settings
{
    float cutoff, k, drive, noiseAmount, fastAttack, fastRelease, slowAttack, slowRelease, trackOctaves, sampleRate;
    blocks::Saturator input, output;

    Settings (double rate, const AcidParams& p)
    {
        sampleRate = (float) rate;
        cutoff = guard::clampFinite (p.acdCutoff, 100.0f, 12000.0f);
        const float reso = guard::clampFinite (p.acdReso * 0.01f, 0.0f, 1.0f);
        // k is 1 / Q, so more resonance means less damping: about 1.43 at reso 0 and 0.025 at reso
        // 1.
        k = 1.0f / (0.7f * std::pow (57.142857f, reso)); // Q 0.7 .. 40
        drive = guard::clampFinite (p.acdDrive * 0.01f, 0.0f, 1.0f);
        const float inGain = 1.0f + 14.0f * drive;
        const float outGain = 1.0f + 9.0f * drive;
        input = blocks::Saturator::make (inGain, 0.35f * drive, std::pow (inGain, -0.65f));
        output = blocks::Saturator::make (outGain, 0.0f, std::pow (outGain, -0.42f));
        noiseAmount = 0.012f * drive;
        // The comparison is also false for NaN, so a NaN decay falls back to 0.01 s, as does
        // anything below 10; 300 gives 0.3 s.
        const float decaySeconds = p.acdDecay >= 10.0f ? std::min (p.acdDecay, 1000.0f) * 0.001f : 0.01f;
        fastAttack = blocks::onePoleForSeconds (0.0015f, sampleRate);
        fastRelease = blocks::onePoleForSeconds (decaySeconds, sampleRate);
        slowAttack = blocks::onePoleForSeconds (0.14f, sampleRate);
        slowRelease = blocks::onePoleForSeconds (0.4f, sampleRate);
        trackOctaves = 5.0f * guard::clampFinite (p.acdTrack * 0.01f, 0.0f, 1.0f);
    }
};

void AcidFamily::prepare (int numChannels, double, int maxBlockSize)
{
    channels.assign ((size_t) std::max (numChannels, 0), Channel {});
    firstStages.assign ((size_t) std::max (maxBlockSize, 1), blocks::Svf {});
    secondStages.assign ((size_t) std::max (maxBlockSize, 1), blocks::Svf {});
    noise.assign ((size_t) std::max (maxBlockSize, 1), 0.0f);
    envFast = envSlow = 0.0f;
    // Reseeding makes the noise sequence repeat after every prepare; reset leaves the generator
    // where it is.
    random.setSeed (kAcidSeed);
    stale.setStale();
}

void AcidFamily::reset()
{
    std::fill (channels.begin(), channels.end(), Channel {});
    envFast = envSlow = 0.0f;
}

void AcidFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

float AcidFamily::processSample (Channel& ch, float x, int i, const Settings& s) const noexcept
{
    const float u = s.input (x) + noise[(size_t) i];

    const auto& first = firstStages[(size_t) i];
    const float g = first.g;
    const auto o1 = first.solve (u, ch.stage1Band, ch.stage1Low);
    // Storing the band state through a tanh keeps full resonance from running away.
    ch.stage1Band = fastTanh (kBandSaturation * (o1.bp + g * o1.hp)) / kBandSaturation;
    // The low state is stored without the tanh, so only the band path is bent by saturation.
    ch.stage1Low = o1.lp + g * o1.bp;

    const auto o2 = secondStages[(size_t) i].tick (o1.lp, ch.stage2Band, ch.stage2Low);
    return s.output (o2.lp);
}

void AcidFamily::followEnvelope (const juce::AudioBuffer<float>& a, int numChannels, int numSamples, const Settings& s)
{
    // No cutoff is negative, so the first sample of a block always builds both stages.
    float lastFc = -1.0f;
    blocks::Svf first, second;
    for (int i = 0; i < numSamples; ++i)
    {
        // One peak across the channels gives them all the same cutoff movement.
        float peak = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            peak = std::max (peak, std::abs (guard::finiteOrZero (a.getSample (c, i))));

        // Each envelope picks attack or release by comparing its old value with the new peak,
        // before it moves.
        blocks::onePoleStep (envFast, peak, envFast < peak ? s.fastAttack : s.fastRelease);
        blocks::onePoleStep (envSlow, peak, envSlow < peak ? s.slowAttack : s.slowRelease);

        // On a steady level both envelopes settle to the same value and this is 0; a fast lead of
        // 0.25 or more gives 1.
        const float transient = juce::jlimit (0.0f, 1.0f, 4.0f * (envFast - envSlow));
        // With cutoff 500 and full tracking, a transient of 0.5 raises it by 2.5 octaves to about
        // 2828 Hz before limiting.
        const float fc = blocks::limitFrequency (s.cutoff * std::exp2 (s.trackOctaves * transient), 20.0f, s.sampleRate);
        if (fc != lastFc)
        {
            lastFc = fc;
            const float g = std::tan (blocks::kPi * fc / s.sampleRate);
            first = blocks::Svf::make (g, s.k);
            second = blocks::Svf::make (g, kSecondStageDamping);
        }
        firstStages[(size_t) i] = first;
        secondStages[(size_t) i] = second;
        // The noise scales with the fast envelope, so it fades out with the input. Without drive
        // the generator does not advance.
        noise[(size_t) i] = s.drive > 0.0f ? (2.0f * random.nextFloat() - 1.0f) * s.noiseAmount * envFast : 0.0f;
    }
}

void AcidFamily::run (const juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& out, int numSamples,
                      double sampleRate, const AcidParams& params)
{
    const int n = blocks::channelsToProcess (a, out, (int) channels.size(), numSamples, (int) noise.size());
    if (n == 0)
        return;
    // Comes after the early return, so a call that processes nothing leaves the stale mark in
    // place.
    stale.runStarting ([this] { reset(); });

    const Settings s (sampleRate, params);
    // The cutoff and the noise are shared by all channels: follow the input first, then filter
    // each channel (reading every input sample before the output overwrites it).
    followEnvelope (a, n, numSamples, s);

    for (int c = 0; c < n; ++c)
    {
        auto& ch = channels[(size_t) c];
        const float* in = a.getReadPointer (c);
        float* o = out.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            o[i] = processSample (ch, guard::finiteOrZero (in[i]), i, s);

        // A non-finite value would circulate in the filter memory for good, so this channel alone
        // restarts from zero in the next block.
        if (! guard::allFinite ({ ch.stage1Band, ch.stage1Low, ch.stage2Band, ch.stage2Low }))
            ch = Channel {};
    }
}
