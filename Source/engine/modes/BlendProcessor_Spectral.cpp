/*
 * Works on overlapping Fourier frames of an input and a key signal: one bank drops input bins
 * whose key level is too low, the other turns the phases of input bins toward the key's. Storage
 * is set aside by reserve, prepareIfNeeded then selects the frame order, and run processes one
 * channel at a time. Each run turns the parameters into plain weights and hands them to
 * processFrame, which analyses the frames, fills a separate output spectrum and overlap-adds it.
 */
#include "engine/modes/BlendProcessor_Spectral.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Phase Swap's key ring reaches half a second plus one largest frame into the past.
    int phaseSwapKeyLength (double sampleRate)
    {
        // At 48 kHz this gives 24000 samples plus kRingLength. reserve and prepareIfNeeded must
        // both size the key ring with it, or the prepared ring would not match the reserved
        // storage.
        return (int) std::ceil (sampleRate * 0.5) + StftBank::kRingLength;
    }

    // Weight of bin k of half: the setting scaled by a linear tilt around the middle of the spectrum.
    inline float tiltedWeight (int k, int half, float tilt, float amount) noexcept
    {
        // f runs from 0 at the lowest bin to 1 at bin half, so the middle keeps the plain amount.
        // With tilt 1 and amount 0.5 the weights rise from 0 through 0.5 to 1; at amount 0.8 the
        // top would reach 1.6 and is clamped. half must not be zero.
        const float f = (float) k / (float) half;
        return std::clamp (((2.0f * f - 1.0f) * tilt + 1.0f) * amount, 0.0f, 1.0f);
    }

    inline float squaredMagnitude (const float* bins, int k) noexcept
    {
        return bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];
    }

    // Keeps the input bin's magnitude and moves its phase by `weight` of the wrapped difference toward
    // the key's phase (a silent bin counts as phase 0). The full and zero weights, the common settings,
    // need no trigonometry.
    inline void rotateTowardKey (const float* x, const float* key, float weight, float* out) noexcept
    {
        // Copied first, so a zero weight returns the bin exactly as it came.
        out[0] = x[0];
        out[1] = x[1];
        if (weight <= 0.0f)
            return;

        const float keyMagnitude = std::sqrt (key[0] * key[0] + key[1] * key[1]);
        const float ur = keyMagnitude > 0.0f ? key[0] / keyMagnitude : 1.0f;
        const float ui = keyMagnitude > 0.0f ? key[1] / keyMagnitude : 0.0f;
        if (weight >= 1.0f)
        {
            // Full weight needs only the input's length and the key's direction: x = (3, 4) with
            // key = (0, 2) gives (0, 5).
            const float magnitude = std::sqrt (x[0] * x[0] + x[1] * x[1]);
            out[0] = magnitude * ur;
            out[1] = magnitude * ui;
            return;
        }

        // The angle of key times conj (x) is the phase difference, wrapped into [-pi, pi).
        float delta = std::atan2 (ui * x[0] - ur * x[1], ur * x[0] + ui * x[1]);
        // atan2 can return pi itself, which is folded to -pi to keep the range half open. The
        // wrapped angle takes the short way round: from 170 to -170 degrees is +20, so half weight
        // lands on 180 degrees, not on 0.
        if (delta >= juce::MathConstants<float>::pi)
            delta -= juce::MathConstants<float>::twoPi;
        const float c = std::cos (weight * delta), sn = std::sin (weight * delta);
        out[0] = x[0] * c - x[1] * sn;
        out[1] = x[0] * sn + x[1] * c;
    }
}

void SpectralGateBank::reserve (int numChannels, double)
{
    stft.reserve (numChannels, StftBank::kRingLength);
    stale.setStale();
}

void SpectralGateBank::reset()
{
    stft.reset();
}

void SpectralGateBank::markStale()
{
    stale.markStale ([this] { reset(); });
}

void SpectralGateBank::prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts, int latency)
{
    stft.prepareIfNeeded (order, numChannels, sampleRate, StftBank::kRingLength, latency, ffts);
}

void SpectralGateBank::run (int c, const float* a, const float* b, float* out, int n, const SpectralGateParams& p)
{
    stale.runStarting ([this] { reset(); });
    if (! stft.canRun (c) || n <= 0)
        return;

    const SpectralGateParams defaults;
    const float threshold = std::clamp (finiteOr (p.sgThreshold, defaults.sgThreshold) / 100.0f, 0.0f, 1.0f);
    // Inverted: a positive tilt raises the threshold at the bottom and lowers it toward the top.
    const float tilt = finiteOr (p.sgTilt, defaults.sgTilt) / -100.0f;
    // The same pointer means the same signal, so one analysis can serve as both input and key.
    const bool keyIsInput = a == b;
    if (! stft.run (c, a, b, out, n, [&] (StftBank::Channel& s) { processFrame (s, threshold, tilt, keyIsInput); }))
        return;

    const float d = std::clamp (finiteOr (p.sgDistortion, 0.0f) * 0.01f, 0.0f, 1.0f);
    if (d > 0.0f)
    {
        // The drive grows with the square of the setting: 0.5 gives 8.75 and 1 gives 32. At zero
        // the tanh is skipped, so the gated signal stays unshaped.
        const float drive = 31.0f * d * d + 1.0f;
        for (int i = 0; i < n; ++i)
            out[i] = std::tanh (out[i] * drive);
    }
}

void SpectralGateBank::processFrame (StftBank::Channel& s, float threshold, float tilt, bool keyIsInput) noexcept
{
    const float* input = stft.analyse (0, s.inRing, StftBank::kRingLength, s.pos);
    const float* key = keyIsInput ? input : stft.analyse (1, s.keyRing, stft.keyLength(), s.keyPos);
    const int half = stft.halfSize();

    // The floor keeps the peak above zero. With a silent key, bins of positive threshold then fail
    // the test below, while a zero threshold still lets them through.
    float peakSquared = 1.0e-20f;
    for (int k = 0; k <= half; ++k)
        peakSquared = std::max (peakSquared, squaredMagnitude (key, k));
    const float peak = std::sqrt (peakSquared);

    // Spectrum 2 is separate from the two analysed ones. Bins the loop does not write stay zero,
    // which is how the gate closes.
    float* output = stft.clearedSpectrum (2);
    for (int k = 0; k <= half; ++k)
    {
        // The threshold is relative to the loudest key bin of this frame, so scaling the key does
        // not move the gate. At weight 0.5 and peak 0.2, a bin passes from 0.1 upwards.
        const float level = tiltedWeight (k, half, tilt, threshold) * peak;
        if (squaredMagnitude (key, k) >= level * level)
        {
            output[2 * k] = input[2 * k];
            output[2 * k + 1] = input[2 * k + 1];
        }
    }
    stft.overlapAdd (s, output);
}

void PhaseSwapBank::reserve (int numChannels, double sampleRate)
{
    stft.reserve (numChannels, phaseSwapKeyLength (sampleRate));
    stale.setStale();
}

void PhaseSwapBank::reset()
{
    stft.reset();
}

void PhaseSwapBank::markStale()
{
    stale.markStale ([this] { reset(); });
}

void PhaseSwapBank::prepareIfNeeded (int order, int numChannels, double sampleRate, const FftBank& ffts, int latency)
{
    stft.prepareIfNeeded (order, numChannels, sampleRate, phaseSwapKeyLength (sampleRate), latency, ffts);
}

void PhaseSwapBank::run (int c, const float* a, const float* b, float* out, int n, const PhaseSwapParams& p)
{
    stale.runStarting ([this] { reset(); });
    if (! stft.canRun (c) || n <= 0)
        return;

    const PhaseSwapParams defaults;
    const float amount = std::clamp (finiteOr (p.psAmount, defaults.psAmount) / 100.0f, 0.0f, 1.0f);
    // Not negated as in the gate: a positive tilt swaps more phase toward the top of the spectrum.
    const float tilt = finiteOr (p.psTilt, defaults.psTilt) / 100.0f;
    // Clamped before rounding, so an absurd delay cannot overflow the conversion.
    const double delay = std::clamp (finiteOr (p.psDelay, defaults.psDelay) * 0.001 * stft.rate(),
                                     0.0, (double) (stft.keyLength() - stft.size()));
    // 10 ms at 48 kHz becomes 480 samples. The upper limit leaves room for a whole frame behind
    // the delay, so the analysis never reaches past the key ring's length.
    const int keyDelay = (int) std::lround (delay);
    stft.run (c, a, b, out, n, [&] (StftBank::Channel& s) { processFrame (s, amount, tilt, keyDelay); });
}

void PhaseSwapBank::processFrame (StftBank::Channel& s, float amount, float tilt, int keyDelay) noexcept
{
    const float* input = stft.analyse (0, s.inRing, StftBank::kRingLength, s.pos);
    const float* key = stft.analyse (1, s.keyRing, stft.keyLength(), s.keyPos, keyDelay);
    const int half = stft.halfSize();

    float* output = stft.clearedSpectrum (2);
    for (int k = 0; k <= half; ++k)
        rotateTowardKey (input + 2 * k, key + 2 * k, tiltedWeight (k, half, tilt, amount), output + 2 * k);
    stft.overlapAdd (s, output);
}
