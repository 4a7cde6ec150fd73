#include "engine/modes/BlendProcessor_Scrub.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kShortestDelay = 64.0;
}

// Per-call values of one channel's run.
struct ScrubFamily::Settings
{
    Settings (const ScrubParams& p, double sampleRate, int baseDelay)
    {
        const ScrubParams defaults;
        const double smoothingMs = std::pow (200.0, timemode::dialValue (p.scrubSmoothing, 0.0f, 100.0f, defaults.scrubSmoothing) * 0.01);
        attack = (float) std::exp (-1.0 / (std::max (0.25 * smoothingMs, 0.5) * 0.001 * sampleRate));
        release = (float) std::exp (-1.0 / (smoothingMs * 0.001 * sampleRate));
        depth = timemode::dialValue (p.scrubScale, 0.0f, 200.0f, defaults.scrubScale) * 0.01 * 0.12 * sampleRate;
        rate = timemode::dialValue (p.scrubBias, -100.0f, 100.0f, defaults.scrubBias) * 0.01 * 2.0;
        fade = std::max (0.01 * sampleRate, 1.0);
        upper = baseDelay - kShortestDelay - fade;
        lower = -0.2 * sampleRate;
        jump = rate > 0.0 ? upper - lower : -(upper - lower);
    }

    float attack, release; // envelope coefficients
    double depth;          // delay added at full envelope, samples
    double rate;           // drift, samples per sample
    double fade;           // the wrap crossfade, samples
    double upper, lower;   // drift limits, samples
    double jump;           // how far the read point wraps, samples
};

void ScrubFamily::prepare (int numChannels, double sampleRate, int)
{
    const int ringLength = (int) std::ceil (0.6 * sampleRate) + 4;
    baseDelay = (int) std::ceil (0.025 * sampleRate);
    channels.resize ((size_t) numChannels);
    for (auto& channel : channels)
    {
        channel = Channel {};
        channel.ring.prepare (ringLength);
    }
    stale.setStale();
}

void ScrubFamily::reset()
{
    for (auto& channel : channels)
    {
        channel.ring.clear();
        channel.envelope = 0.0f;
        channel.modulation = 0.0;
        channel.drift = 0.0;
    }
}

void ScrubFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

float ScrubFamily::read (const Channel& channel, double delay) const noexcept
{
    const double longest = channel.ring.length() - 4;
    // The sample just written is one behind the write head.
    return channel.ring.readBehind ((float) (std::clamp (delay, kShortestDelay, longest) + 1.0));
}

// a, b and out may share memory: each sample is read before its output is written.
void ScrubFamily::run (int c, const float* a, const float* b, float* out, int numSamples, double sampleRate,
                       const ScrubParams& params)
{
    stale.runStarting ([this] { reset(); });
    if (c < 0 || c >= (int) channels.size() || channels[(size_t) c].ring.length() < 1)
        return;
    auto& channel = channels[(size_t) c];

    const Settings s (params, sampleRate, baseDelay);
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = std::abs (guard::finiteOrZero (b[i]));
        channel.ring.push (guard::finiteOrZero (a[i]));

        const float k = level > channel.envelope ? s.attack : s.release;
        channel.envelope += (level - channel.envelope) * (1.0f - k);
        channel.modulation += std::clamp (channel.envelope * s.depth - channel.modulation, -4.0, 4.0);
        if (s.rate != 0.0)
            channel.drift += s.rate;
        else
            channel.drift -= std::clamp (channel.drift, -0.02, 0.02);

        const double delay = channel.modulation + baseDelay - channel.drift;
        float y = read (channel, delay);
        if (s.rate != 0.0)
        {
            // Near a drift limit, fade (equal power) to the tap the read point wraps to, then wrap onto it.
            const double distance = s.rate > 0.0 ? s.upper - channel.drift : channel.drift - s.lower;
            const double u = std::clamp (1.0 - distance / s.fade, 0.0, 1.0);
            if (u > 0.0)
            {
                const float angle = (float) u * 0.5f * timemode::kPi;
                y = y * std::cos (angle) + read (channel, delay + s.jump) * std::sin (angle);
            }
            if (distance <= 0.0)
                channel.drift -= s.jump;
        }
        out[i] = y;
    }
}
