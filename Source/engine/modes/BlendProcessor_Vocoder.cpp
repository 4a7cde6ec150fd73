/*
 * Shapes a carrier (b) with the levels of a modulator (a), in two ways: per Fourier bin in
 * overlapping frames, or per band in a bank of band-pass filters followed by a tanh. Both follow
 * the modulator with attack and release envelopes and share VocoderSettings, which recomputes
 * coefficients only when a setting moves or the cache is invalidated. Storage comes first, through
 * reserve or prepare; prepareIfNeeded then selects the resolution and updates the settings, and
 * run processes one channel. A change of resolution alone remaps the envelopes instead of clearing
 * them.
 */
#include "engine/modes/BlendProcessor_Vocoder.h"

#include <algorithm>
#include <cmath>

namespace
{
    // One-pole coefficient for a time constant of `ms` at `updateRate` updates per second.
    float envelopeCoefficient (double updateRate, float ms) noexcept
    {
        // Gives the share of the remaining distance covered per update. For 10 ms at 48000 updates
        // per second it is about 0.0021; at 93.75 frames per second it is about 0.66.
        return 1.0f - (float) std::exp (-1.0 / (updateRate * ms * 0.001));
    }

    float* lanesOf (std::vector<juce::dsp::SIMDRegister<float>>& v) noexcept
    {
        // Views the registers as one flat float array, so band j sits in lane j % size of block j
        // / size.
        return reinterpret_cast<float*> (v.data());
    }

    float sanitisedHfEmphasis (const VocoderParams& p) noexcept
    {
        return std::clamp (finiteOr (p.hfEmphasis, 0.0f), -12.0f, 12.0f);
    }
}

void VocoderSettings::invalidate() noexcept
{
    // The clamped times are never negative and NaN compares unequal to everything, so the next
    // update recomputes both the coefficients and the emphasis.
    lastAttack = lastRelease = -1.0f;
    lastHfEmphasis = std::numeric_limits<float>::quiet_NaN();
}

void VocoderSettings::updateTimes (const VocoderParams& p, double updateRate) noexcept
{
    const VocoderParams defaults;
    const float attack = std::clamp (finiteOr (p.vocAttack, defaults.vocAttack), 0.5f, 50.0f);
    const float release = std::clamp (finiteOr (p.vocRelease, defaults.vocRelease), 5.0f, 500.0f);
    // The update rate is not part of this comparison. A caller whose rate changes must call
    // invalidate first, or the old coefficients stay in use.
    if (attack != lastAttack || release != lastRelease)
    {
        lastAttack = attack;
        lastRelease = release;
        attackCoefficient = envelopeCoefficient (updateRate, attack);
        releaseCoefficient = envelopeCoefficient (updateRate, release);
    }
}

bool VocoderSettings::takeHfEmphasis (float hfEmphasisDb) noexcept
{
    // Returns true once per new value and records it at the same time, so the caller must apply
    // the value whenever it gets true.
    if (hfEmphasisDb == lastHfEmphasis)
        return false;
    lastHfEmphasis = hfEmphasisDb;
    return true;
}

//==============================================================================
void VocoderFFTBank::reserve (int numChannels, double)
{
    stft.reserve (numChannels, StftBank::kRingLength);
    // Each envelope has room for the half spectrum of a kRingLength frame, so a later change of
    // order can remap in place without allocating.
    bandEnvelopes.resize ((size_t) std::max (numChannels, 0));
    for (auto& e : bandEnvelopes)
        if (e.size() != (size_t) StftBank::kRingLength / 2 + 1)
            e.assign ((size_t) StftBank::kRingLength / 2 + 1, 0.0f);
    stale.setStale();
}

void VocoderFFTBank::reset()
{
    stft.reset();
    for (auto& e : bandEnvelopes)
        std::fill (e.begin(), e.end(), 0.0f);
}

void VocoderFFTBank::markStale()
{
    stale.markStale ([this] { reset(); });
}

void VocoderFFTBank::prepareIfNeeded (int order, int numChannels, double sampleRate, const VocoderParams& p, const FftBank& ffts,
                                      int latency)
{
    // Must be read before the call below, which replaces it with the new size; the remap needs
    // both.
    const int oldHalf = stft.halfSize();
    const auto change = stft.prepareIfNeeded (order, numChannels, sampleRate, StftBank::kRingLength, latency, ffts);
    if (change == StftBank::Change::cleared)
        for (auto& e : bandEnvelopes)
            std::fill (e.begin(), e.end(), 0.0f);
    else if (change == StftBank::Change::orderOnly)
        remapEnvelopes (oldHalf);
    // The envelopes advance once per hop, so a new hop size or sample rate makes the cached
    // coefficients wrong even when the times have not moved.
    if (change != StftBank::Change::none)
        settings.invalidate();

    settings.updateTimes (p, stft.rate() / stft.hopSize());
    const float hf = sanitisedHfEmphasis (p);
    if (settings.takeHfEmphasis (hf))
        hfGain = std::pow (10.0f, hf / 20.0f);
}

void VocoderFFTBank::remapEnvelopes (int oldHalf) noexcept
{
    const int newHalf = stft.halfSize();
    // Bin k reads bin k * from / to, the same relative frequency. From 512 to 1024, bin 1000 takes
    // bin 500; from 1024 to 512, bin 100 takes bin 200. The lower bound of 1 prevents a division
    // by zero.
    const int from = std::max (oldHalf, 1), to = std::max (newHalf, 1);
    // In place: walk away from the side being written so every source bin is read first.
    for (auto& e : bandEnvelopes)
    {
        if (newHalf > oldHalf)
            for (int k = newHalf; k >= 0; --k)
                e[(size_t) k] = e[(size_t) (k * from / to)];
        else
            for (int k = 0; k <= newHalf; ++k)
                e[(size_t) k] = e[(size_t) (k * from / to)];
    }
}

void VocoderFFTBank::run (int c, const float* a, const float* b, float* out, int n)
{
    stale.runStarting ([this] { reset(); });
    if (! stft.canRun (c) || n <= 0)
        return;

    auto& envelope = bandEnvelopes[(size_t) c];
    const bool sameInput = a == b;
    // When the frame engine reports failure, the envelope is cleared too, so levels from that run
    // do not shape later frames.
    if (! stft.run (c, a, b, out, n, [&] (StftBank::Channel& s) { processFrame (s, envelope, sameInput); }))
        std::fill (envelope.begin(), envelope.end(), 0.0f);
}

void VocoderFFTBank::processFrame (StftBank::Channel& s, std::vector<float>& envelope, bool sameInput) noexcept
{
    // b was written to the key ring and a to the input ring, so the carrier is read from the key
    // ring here. It is analysed first because it also stands in for the modulator when both inputs
    // are the same.
    const float* carrier = stft.analyse (0, s.keyRing, stft.keyLength(), s.keyPos);
    const float* modulator = sameInput ? carrier : stft.analyse (1, s.inRing, StftBank::kRingLength, s.pos);
    const int half = stft.halfSize();
    // The emphasis is linear in gain, not in dB: the factor is 1 at bin 0 and hfGain at bin half.
    // For -6 dB it falls from 1 to about 0.5, passing 0.75 in the middle.
    const float tiltPerBin = (hfGain - 1.0f) / (float) half;

    float* output = stft.clearedSpectrum (2);
    for (int k = 0; k <= half; ++k)
    {
        const float level = std::sqrt (modulator[2 * k] * modulator[2 * k] + modulator[2 * k + 1] * modulator[2 * k + 1]);
        float e = envelope[(size_t) k];
        e += (level - e) * (level > e ? settings.attackCoefficient : settings.releaseCoefficient);
        envelope[(size_t) k] = e;

        const float carrierLevel = std::sqrt (carrier[2 * k] * carrier[2 * k] + carrier[2 * k + 1] * carrier[2 * k + 1]);
        // The envelope has already moved on, so it keeps tracking the modulator through carrier
        // gaps. A nearly silent carrier bin has no usable phase and would blow up the division, so
        // its output stays zero.
        if (carrierLevel > 1.0e-10f)
        {
            // Dividing by the carrier's own level leaves only its phase; the envelope sets the
            // magnitude. With e = 0.5 and a carrier level of 0.25 the gain is 2, and the output
            // bin has magnitude 0.5 before the tilt.
            const float gain = e * (1.0f + tiltPerBin * (float) k) / carrierLevel;
            output[2 * k] = carrier[2 * k] * gain;
            output[2 * k + 1] = carrier[2 * k + 1] * gain;
        }
    }
    stft.overlapAdd (s, output);
}

//==============================================================================
void DistortedVocoderBank::prepare (int numChannels, double newRate, int)
{
    // Holds the tables for 1, 2, 4 and so on up to kMaxBands bands, end to end. Their sizes add up
    // to 2 * kMaxBands - 1.
    bands.assign ((size_t) (2 * kMaxBands - 1), Band {});
    buildVocoderBandTable (newRate);

    const size_t blocks = (size_t) (kMaxBands / (int) Vec::size());
    for (auto* lanes : { &laneB0, &laneA1, &laneA2, &laneTilt })
        lanes->assign (blocks, Vec::expand (0.0f));

    channels.resize ((size_t) std::max (numChannels, 0));
    for (auto& s : channels)
        for (auto* v : { &s.carrierY1, &s.carrierY2, &s.modulatorY1, &s.modulatorY2, &s.envelope })
            v->assign (blocks, Vec::expand (0.0f));

    // A negative resolution keeps run from processing until prepareIfNeeded has picked one. The
    // zero counts and rate make that call take its full setup branch and clear the channels.
    resolution = -1;
    bandCount = channelCount = 0;
    sampleRate = 0.0;
    stale.setStale();
}

void DistortedVocoderBank::buildVocoderBandTable (double rate)
{
    tableRate = rate;
    const float sr = (float) rate, nyquist = 0.5f * sr;
    for (int r = 0; r <= kMaxResolution; ++r)
    {
        const int count = 1 << r;
        // The smaller tables take count - 1 entries in total, so the table for 4 bands fills
        // entries 3 to 6.
        Band* table = bands.data() + count - 1;
        for (int j = 0; j < count; ++j)
        {
            // Band edges are spaced evenly in pitch from 20 Hz to half the sample rate. At 48 kHz,
            // two bands meet at about 693 Hz.
            const float lo = 20.0f * std::pow (nyquist / 20.0f, (float) j / (float) count);
            const float hi = 20.0f * std::pow (nyquist / 20.0f, (float) (j + 1) / (float) count);
            const float centre = std::sqrt (lo * hi);
            // The 1 Hz floor on the width limits q when many bands crowd the low end.
            const float q = centre / std::max (hi - lo, 1.0f);
            const float w0 = juce::MathConstants<float>::twoPi * centre / sr;
            const float alpha = std::sin (w0) / (2.0f * q);
            const float a0 = 1.0f + alpha;
            // Without a factor of 1 / q in b0, the filter's gain at its centre equals q, so narrow
            // bands come out louder. The normaliser and the envelope remap both make up for this.
            const float b0 = std::sin (w0) / 2.0f / a0;
            table[j] = { b0, 0.0f, -b0, -2.0f * std::cos (w0) / a0, (1.0f - alpha) / a0, 1.0f / std::max (q, 0.001f), centre };
        }
    }
}

int DistortedVocoderBank::laneBlocks() const noexcept
{
    return (bandCount + (int) Vec::size() - 1) / (int) Vec::size();
}

void DistortedVocoderBank::reset()
{
    for (auto& s : channels)
        clearChannel (s);
}

void DistortedVocoderBank::markStale()
{
    stale.markStale ([this] { reset(); });
}

void DistortedVocoderBank::clearFilters (ChannelState& s) noexcept
{
    for (auto* v : { &s.carrierY1, &s.carrierY2, &s.modulatorY1, &s.modulatorY2 })
        std::fill (v->begin(), v->end(), Vec::expand (0.0f));
    s.carrierX1 = s.carrierX2 = s.modulatorX1 = s.modulatorX2 = 0.0f;
}

void DistortedVocoderBank::clearChannel (ChannelState& s) noexcept
{
    clearFilters (s);
    std::fill (s.envelope.begin(), s.envelope.end(), Vec::expand (0.0f));
}

void DistortedVocoderBank::loadActiveBands() noexcept
{
    const Band* active = bandsOf (bandCount);
    float* b0 = lanesOf (laneB0);
    float* a1 = lanesOf (laneA1);
    float* a2 = lanesOf (laneA2);
    for (int j = 0; j < kMaxBands; ++j)
    {
        // Lanes past bandCount get zero coefficients, so the unused part of the last block yields
        // silence and nothing remains from a larger bank.
        const bool used = j < bandCount;
        b0[j] = used ? active[j].b0 : 0.0f;
        a1[j] = used ? active[j].a1 : 0.0f;
        a2[j] = used ? active[j].a2 : 0.0f;
    }

    // The default resolution's middle band is the reference, so 128 bands are normalised by sqrt (128).
    const float reference = std::max (bandsOf (128)[64].invQ, 1.0e-9f);
    // Envelope and carrier each contain the band's gain q, so their product grows with q squared;
    // squaring the ratio undoes that. 128 bands give about 11.3, and 64 bands, twice as wide, give
    // about 8 x 4 = 32.
    const float ratio = active[bandCount / 2].invQ / reference;
    normaliser = std::sqrt ((float) std::max (bandCount, 1)) * ratio * ratio;
}

void DistortedVocoderBank::updateTilt (float hfEmphasisDb) noexcept
{
    // g is the extra gain at the top band: the factor climbs linearly from 1 to 1 + g. A single
    // band stays at 1, which also avoids dividing by bandCount - 1 = 0.
    const float g = std::pow (10.0f, hfEmphasisDb / 20.0f) - 1.0f;
    float* tilt = lanesOf (laneTilt);
    for (int j = 0; j < kMaxBands; ++j)
        tilt[j] = j >= bandCount ? 0.0f : bandCount == 1 ? 1.0f : 1.0f + g * (float) j / (float) (bandCount - 1);
}

void DistortedVocoderBank::remapEnvelopes (ChannelState& s, int oldCount) noexcept
{
    const Band* oldBands = bandsOf (oldCount);
    const Band* newBands = bandsOf (bandCount);
    float* e = lanesOf (s.envelope);
    // Scales each envelope by the change of band gain, so the level carries across the switch.
    auto remapBand = [&] (int j)
    {
        // From 64 to 128 bands, new bands 0 and 1 both start from old band 0. Being half as wide
        // they have about twice the q, so the scale is near sqrt (2).
        const int from = j * oldCount / bandCount;
        const float num = oldBands[from].invQ * newBands[j].centreHz;
        const float den = std::max (newBands[j].invQ * oldBands[from].centreHz, 1.0e-9f);
        e[j] = e[from] * std::sqrt (num / den);
    };
    // In place: walk away from the side being written so every source band is read first.
    if (bandCount > oldCount)
        for (int j = bandCount - 1; j >= 0; --j)
            remapBand (j);
    else
        for (int j = 0; j < bandCount; ++j)
            remapBand (j);
    std::fill (e + bandCount, e + kMaxBands, 0.0f);
    // The filter histories belong to the old coefficients and would ring wrongly under the new
    // ones, so only the envelopes survive.
    clearFilters (s);
}

void DistortedVocoderBank::prepareIfNeeded (int newResolution, int numChannels, double newRate, const VocoderParams& p)
{
    if (bands.empty())
        return;

    const int r = juce::jlimit (0, kMaxResolution, newResolution);
    const int count = 1 << r;
    // No more channels are activated than prepare allocated; run ignores the rest.
    numChannels = juce::jlimit (0, (int) channels.size(), numChannels);
    if (newRate != tableRate)
        buildVocoderBandTable (newRate);

    if (count != bandCount || numChannels != channelCount || newRate != sampleRate)
    {
        // Envelopes carry over only when the resolution alone changed. A bandCount of zero means
        // nothing has run since prepare, so there is nothing to remap.
        const bool keepState = bandCount >= 1 && numChannels == channelCount && newRate == sampleRate;
        const int oldCount = bandCount;
        resolution = r;
        bandCount = count;
        channelCount = numChannels;
        sampleRate = newRate;
        loadActiveBands();
        for (auto& s : channels)
        {
            if (keepState)
                remapEnvelopes (s, oldCount);
            else
                clearChannel (s);
        }
        // The tilt lanes depend on bandCount and the coefficients on the sample rate, so both have
        // to be rebuilt below even with unchanged parameters.
        settings.invalidate();
    }

    settings.updateTimes (p, sampleRate);
    const float hf = sanitisedHfEmphasis (p);
    if (settings.takeHfEmphasis (hf))
        updateTilt (hf);
}

void DistortedVocoderBank::run (int c, const float* a, const float* b, float* out, int n, const VocoderParams& p)
{
    stale.runStarting ([this] { reset(); });
    if (resolution < 0 || c < 0 || c >= channelCount || n <= 0)
        return;

    // Decaying band filters would otherwise crawl through denormals when the input stops.
    juce::ScopedNoDenormals noDenormals;
    // Maps the setting to a gain from 0.1 at 0, through 1 at 0.5, to 10 at 1.
    const float drive = std::pow (10.0f, 2.0f * (std::clamp (finiteOr (p.vocDrive, 0.5f), 0.0f, 1.0f) - 0.5f));
    auto& s = channels[(size_t) c];
    const bool finite = a == b ? process<true> (s, a, b, out, n, normaliser * drive)
                               : process<false> (s, a, b, out, n, normaliser * drive);
    if (! finite)
    {
        // A non-finite value in the recursive state would feed back into later samples, so the
        // channel restarts from zero and the whole block is silenced, including samples computed
        // before the failure.
        clearChannel (s);
        std::fill (out, out + n, 0.0f);
    }
}

template <bool sameInput>
bool DistortedVocoderBank::process (ChannelState& s, const float* a, const float* b, float* out, int n, float gain) noexcept
{
    const int blocks = laneBlocks();
    const Vec release = Vec::expand (settings.releaseCoefficient);
    // Added to the release coefficient through a comparison mask, this difference gives attack in
    // rising lanes and release in the others, with no branch per band.
    const Vec attackOverRelease = Vec::expand (settings.attackCoefficient - settings.releaseCoefficient);
    const Vec* b0 = laneB0.data();
    const Vec* a1 = laneA1.data();
    const Vec* a2 = laneA2.data();
    const Vec* tilt = laneTilt.data();
    Vec* cy1 = s.carrierY1.data();
    Vec* cy2 = s.carrierY2.data();
    Vec* my1 = s.modulatorY1.data();
    Vec* my2 = s.modulatorY2.data();
    Vec* envelope = s.envelope.data();
    bool finite = true;

    for (int i = 0; i < n; ++i)
    {
        // b1 = 0 and b2 = -b0 in every band, and all bands share the input history: b0 (x - x2).
        const float carrierIn = std::isfinite (b[i]) ? b[i] : 0.0f;
        // Must use the sample from two steps back before the shift below overwrites it.
        const Vec carrierDrive = Vec::expand (carrierIn - s.carrierX2);
        s.carrierX2 = s.carrierX1;
        s.carrierX1 = carrierIn;

        Vec modulatorDrive = Vec::expand (0.0f);
        if constexpr (! sameInput)
        {
            const float modulatorIn = std::isfinite (a[i]) ? a[i] : 0.0f;
            modulatorDrive = Vec::expand (modulatorIn - s.modulatorX2);
            s.modulatorX2 = s.modulatorX1;
            s.modulatorX1 = modulatorIn;
        }

        Vec sum = Vec::expand (0.0f);
        for (int k = 0; k < blocks; ++k)
        {
            const Vec carrier = b0[k] * carrierDrive - a1[k] * cy1[k] - a2[k] * cy2[k];
            cy2[k] = carrier;

            // With a shared input the carrier's band output is also the modulator's, so the second
            // filter bank is skipped.
            Vec level = Vec::abs (carrier);
            if constexpr (! sameInput)
            {
                const Vec modulator = b0[k] * modulatorDrive - a1[k] * my1[k] - a2[k] * my2[k];
                // Written over the oldest output, which the line above has just used for the last
                // time.
                my2[k] = modulator;
                level = Vec::abs (modulator);
            }

            Vec e = envelope[k];
            e += (level - e) * (release + (attackOverRelease & Vec::greaterThan (level, e)));
            envelope[k] = e;
            sum += e * carrier * tilt[k];
        }

        // The newest output overwrote the older history: the two swap roles for the next sample.
        std::swap (cy1, cy2);
        std::swap (my1, my2);
        const float total = sum.sum();
        // Tested before the tanh, which would turn an infinite sum into a harmless-looking 1 or
        // -1. Once false, the flag stays false for the block.
        finite = finite && std::isfinite (total);
        out[i] = std::tanh (total * gain);
    }

    // The loop swaps only its local pointers. After an odd count, say 3, they are crossed relative
    // to the members, so the vectors trade buffers to keep the newest output in Y1 for the next
    // call.
    if (n % 2 != 0)
    {
        s.carrierY1.swap (s.carrierY2);
        s.modulatorY1.swap (s.modulatorY2);
    }
    return finite;
}
