#pragma once

#include "engine/FftBank.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Non-finite input is detected with isfinite and settings are marked for recomputation with NaN:
// both silently break when the compiler may assume finite math.
#if defined (__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
 #error "The spectral banks need IEEE NaN and infinity semantics: build without fast-math"
#endif

// Short-time Fourier frame machinery shared by the spectral banks: per channel an input ring, a key
// ring and an overlap-add accumulator, plus a Hann window at a hop of a quarter frame and scratch
// spectra. Storage is reserved once for the largest frame, so a change of order on the audio thread
// allocates nothing and (when only the order changes) keeps every ring running.
// The output lags the input by one frame, or by a longer latency asked for (up to the largest
// frame): frames are then added further ahead in the accumulator, so every order comes out at the
// same latency while the order moves.
class StftBank
{
public:
    static constexpr int kRingLength = 1 << FftBank::kMaxOrder;
    static constexpr int kScratchSlots = 3;

    struct Channel
    {
        std::vector<float> inRing, keyRing, outAccum;
        int pos = 0, keyPos = 0, hopCounter = 0;
    };

    enum class Change { none, orderOnly, cleared };

    // Message thread (prepare): sizes every buffer for the largest frame; keeps rings that already fit.
    void reserve (int numChannels, int keyRingLength);

    // Brings the bank to order clamp (order, 3, 12) and its output to a lag of `latency` samples (at
    // least one frame). Never resizes anything: channels beyond the reserved count are not run.
    Change prepareIfNeeded (int order, int numChannels, double sampleRate, int keyRingLength, int latency, const FftBank& ffts);

    void reset();
    void clearChannel (int channel);

    bool canRun (int channel) const noexcept { return frameSize > 0 && channel >= 0 && channel < channelCount; }
    int activeOrder() const noexcept { return order; }
    int size() const noexcept { return frameSize; }
    int halfSize() const noexcept { return frameSize / 2; }
    int hopSize() const noexcept { return hop; }
    int latency() const noexcept { return lag; }
    double rate() const noexcept { return sampleRate; }
    int keyLength() const noexcept { return keyRingLength; }

    // Windows the newest N samples of a ring ending `delay` samples before its write position into a
    // scratch slot and transforms it; returns the interleaved spectrum (bins 0..N/2 are valid).
    float* analyse (int slot, const std::vector<float>& ring, int ringLength, int writePos, int delay = 0) noexcept;
    float* clearedSpectrum (int slot) noexcept;
    // Inverse-transforms `spectrum` (bins 0..N/2) and adds the windowed frame into the accumulator.
    void overlapAdd (Channel& state, float* spectrum) noexcept;

    // Real transforms through a complex transform of half the size: bins 0..N/2 as interleaved pairs,
    // unscaled forward, scaled by 1/N inverse (the framework's real-only conventions). The buffer holds 2N floats.
    void forwardReal (float* data) const noexcept;
    void inverseReal (float* data) const noexcept;

    // Runs one channel sample by sample: each output sample is the accumulator read before the input is
    // stored (so a, b and out may share memory); `processFrame (Channel&)` runs once per hop.
    // Returns false when a non-finite value reached the output: the channel is then cleared and silent.
    template <typename FrameFunction>
    bool run (int c, const float* a, const float* b, float* out, int numSamples, FrameFunction&& processFrame) noexcept
    {
        auto& s = channels[(size_t) c];
        bool finite = true;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = std::isfinite (a[i]) ? a[i] : 0.0f;
            const float key = std::isfinite (b[i]) ? b[i] : 0.0f;
            const float y = s.outAccum[(size_t) s.pos];
            s.outAccum[(size_t) s.pos] = 0.0f;
            s.inRing[(size_t) s.pos] = x;
            s.keyRing[(size_t) s.keyPos] = key;
            s.pos = (s.pos + 1) & (kRingLength - 1);
            s.keyPos = s.keyPos + 1 < keyRingLength ? s.keyPos + 1 : 0;

            // At-or-above: a counter carried over from a larger hop must still trigger the next frame.
            if (++s.hopCounter >= hop)
            {
                s.hopCounter = 0;
                processFrame (s);
            }
            finite = finite && std::isfinite (y);
            out[i] = y;
        }

        if (! finite)
        {
            clearChannel (c);
            std::fill (out, out + numSamples, 0.0f);
        }
        return finite;
    }

private:
    Change prepareFrames (int order, int numChannels, double sampleRate, int keyRingLength, const FftBank& ffts);
    void holdNextFrames (int previousLead, int previousHop) noexcept;

    int order = 0, frameSize = 0, hop = 0, channelCount = 0, keyRingLength = kRingLength;
    int lag = 0; // output latency in samples, frameSize .. kRingLength
    double sampleRate = 0.0;
    std::vector<float> window;
    std::vector<float> scratch[kScratchSlots];
    juce::dsp::FFT* halfFft = nullptr;
    std::unique_ptr<juce::dsp::FFT> quarterOfSmallestFrame; // order 2: the bank's range starts at 3
    std::vector<juce::dsp::Complex<float>> twiddles;          // e^(-2 pi i k / N), k < N/2
    std::vector<Channel> channels;
};

// A finite parameter value, or the fallback when the host handed over NaN or infinity.
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
