#include "engine/StftBank.h"

namespace
{
    // Symmetric Hann scaled by sqrt (2/3): analysis times synthesis window at a quarter-frame hop sums to unity.
    constexpr float kWindowScale = 0.4082483f;

    void fitZeros (std::vector<float>& v, size_t length)
    {
        if (v.size() != length)
            v.assign (length, 0.0f);
    }
}

void StftBank::reserve (int numChannels, int keyRingCapacity)
{
    numChannels = std::max (numChannels, 0);
    fitZeros (window, (size_t) kRingLength);
    for (auto& s : scratch)
        fitZeros (s, (size_t) kRingLength * 2);

    if (quarterOfSmallestFrame == nullptr)
        quarterOfSmallestFrame = std::make_unique<juce::dsp::FFT> (FftBank::kMinOrder - 1);
    twiddles.resize ((size_t) kRingLength / 2);

    channels.resize ((size_t) numChannels);
    for (auto& c : channels)
    {
        fitZeros (c.inRing, (size_t) kRingLength);
        fitZeros (c.outAccum, (size_t) kRingLength);
        fitZeros (c.keyRing, (size_t) std::max (keyRingCapacity, kRingLength));
    }
    // Until the next preparation, never run past what was just reserved; a changed channel count
    // must then re-prepare the bank from silence, as a new sample rate does.
    if (numChannels != channelCount)
        channelCount = 0;
    keyRingLength = std::min (keyRingLength, std::max (keyRingCapacity, kRingLength));
}

StftBank::Change StftBank::prepareIfNeeded (int newOrder, int numChannels, double newRate, int newKeyLength, int latency,
                                            const FftBank& ffts)
{
    newOrder = juce::jlimit (FftBank::kMinOrder, FftBank::kMaxOrder, newOrder);
    numChannels = juce::jlimit (0, (int) channels.size(), numChannels);
    if (window.empty())
        return Change::none;

    const int previousLead = lag - frameSize, previousHop = hop;
    const auto change = newOrder == order && numChannels == channelCount && newRate == sampleRate
                            ? Change::none
                            : prepareFrames (newOrder, numChannels, newRate, newKeyLength, ffts);
    lag = juce::jlimit (frameSize, kRingLength, latency);
    if (change != Change::cleared && previousHop > 0 && (lag - frameSize != previousLead || hop != previousHop))
        holdNextFrames (previousLead, previousHop);
    return change;
}

// A frame is added `lead` samples ahead of the read position. When the lead or the hop changes, the
// next frame waits until it would start no earlier than the next frame of the old schedule: frames
// never pile up on audio already waiting in the accumulator (a swell in level), and a shorter lag
// simply skips ahead.
void StftBank::holdNextFrames (int previousLead, int previousHop) noexcept
{
    const int lead = lag - frameSize;
    for (auto& s : channels)
    {
        const int dueBefore = previousHop - s.hopCounter;
        const int dueNow = std::max (1, hop - s.hopCounter);
        s.hopCounter = hop - std::max (dueNow, dueBefore + previousLead - lead);
    }
}

StftBank::Change StftBank::prepareFrames (int newOrder, int numChannels, double newRate, int newKeyLength, const FftBank& ffts)
{
    const bool keepState = frameSize >= 1 && numChannels == channelCount && newRate == sampleRate;
    order = newOrder;
    frameSize = 1 << order;
    hop = frameSize / 4;
    channelCount = numChannels;
    sampleRate = newRate;
    const int keyCapacity = channels.empty() ? kRingLength : (int) channels.front().keyRing.size();
    keyRingLength = juce::jlimit (frameSize, keyCapacity, newKeyLength);

    for (int k = 0; k < frameSize; ++k)
        window[(size_t) k] = (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) (frameSize - 1))) * kWindowScale;
    halfFft = order - 1 >= FftBank::kMinOrder ? ffts.forOrder (order - 1) : quarterOfSmallestFrame.get();
    for (int k = 0; k < frameSize / 2; ++k)
        twiddles[(size_t) k] = std::polar (1.0f, -juce::MathConstants<float>::twoPi * (float) k / (float) frameSize);
    for (auto& s : scratch)
        std::fill (s.begin(), s.begin() + 2 * frameSize, 0.0f);

    if (keepState)
        return Change::orderOnly;

    reset();
    return Change::cleared;
}

void StftBank::reset()
{
    for (int c = 0; c < (int) channels.size(); ++c)
        clearChannel (c);
}

void StftBank::clearChannel (int c)
{
    auto& s = channels[(size_t) c];
    std::fill (s.inRing.begin(), s.inRing.end(), 0.0f);
    std::fill (s.keyRing.begin(), s.keyRing.end(), 0.0f);
    std::fill (s.outAccum.begin(), s.outAccum.end(), 0.0f);
    s.pos = s.keyPos = s.hopCounter = 0;
}

float* StftBank::analyse (int slot, const std::vector<float>& ring, int ringLength, int writePos, int delay) noexcept
{
    float* data = scratch[slot].data();
    int index = ((writePos - delay - frameSize) % ringLength + ringLength) % ringLength;
    for (int k = 0; k < frameSize; ++k)
    {
        data[k] = ring[(size_t) index] * window[(size_t) k];
        index = index + 1 < ringLength ? index + 1 : 0;
    }
    forwardReal (data);
    return data;
}

float* StftBank::clearedSpectrum (int slot) noexcept
{
    float* data = scratch[slot].data();
    std::fill (data, data + 2 * frameSize, 0.0f);
    return data;
}

void StftBank::overlapAdd (Channel& state, float* spectrum) noexcept
{
    inverseReal (spectrum);
    for (int k = 0; k < frameSize; ++k)
        state.outAccum[(size_t) ((state.pos + lag - frameSize + k) & (kRingLength - 1))] += spectrum[k] * window[(size_t) k];
}

// The N real samples, read as N/2 complex pairs, transform at half size into the upper half of the
// buffer; the even and odd parts are then separated into bins 0..N/2 in the lower half.
void StftBank::forwardReal (float* data) const noexcept
{
    using Complex = juce::dsp::Complex<float>;
    const int half = frameSize / 2;
    auto* bins = reinterpret_cast<Complex*> (data);
    Complex* z = bins + half;
    halfFft->perform (bins, z, false);

    const Complex z0 = z[0];
    for (int k = 1; k < half; ++k)
    {
        const Complex a = z[k], b = std::conj (z[half - k]);
        const Complex even = 0.5f * (a + b);
        const Complex odd = Complex (0.0f, -0.5f) * (a - b);
        bins[k] = even + twiddles[(size_t) k] * odd;
    }
    bins[0] = { z0.real() + z0.imag(), 0.0f };
    bins[half] = { z0.real() - z0.imag(), 0.0f };
}

// The inverse of forwardReal: bins 0..N/2 are folded into a half-size spectrum in the upper half of
// the buffer, whose inverse lands as the N real samples in order.
void StftBank::inverseReal (float* data) const noexcept
{
    using Complex = juce::dsp::Complex<float>;
    const int half = frameSize / 2;
    auto* bins = reinterpret_cast<Complex*> (data);
    Complex* z = bins + half;

    const float top = bins[half].real(), bottom = bins[0].real();
    for (int k = half - 1; k >= 1; --k)
    {
        const Complex a = bins[k], b = std::conj (bins[half - k]);
        const Complex even = 0.5f * (a + b);
        const Complex odd = 0.5f * (a - b) * std::conj (twiddles[(size_t) k]);
        z[k] = even + Complex (0.0f, 1.0f) * odd;
    }
    z[0] = { 0.5f * (bottom + top), 0.5f * (bottom - top) };
    halfFft->perform (z, bins, true);
}
