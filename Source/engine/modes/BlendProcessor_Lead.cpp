#include "engine/modes/BlendProcessor_Lead.h"
#include "engine/DspGuards.h"

#include "engine/BlendFamilyTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    using Biquad = LeadFamily::Biquad;
    using familytools::kTwoPi;

    constexpr double kVibratoHz = 4.135;
    constexpr double kVibratoBaseDelay = 0.006;
    constexpr int kEchoCrossfade = 2048;
    const double kCosOne = std::cos (1.0), kSinOne = std::sin (1.0);

    // Corners stay below 0.45 x the rate, where the cookbook forms are stable.
    double angularFrequency (double hz, double sampleRate) noexcept
    {
        return kTwoPi * std::min (hz, 0.45 * sampleRate) / sampleRate;
    }

    Biquad highPass (double sampleRate, double hz, double q) noexcept
    {
        return cookbook::highPass (angularFrequency (hz, sampleRate), q);
    }

    Biquad lowPass (double sampleRate, double hz, double q) noexcept
    {
        return cookbook::lowPass (angularFrequency (hz, sampleRate), q);
    }

    Biquad peak (double sampleRate, double hz, double q, double gainDb) noexcept
    {
        return cookbook::peak (angularFrequency (hz, sampleRate), q, gainDb);
    }

    // Shelf with slope 1.
    Biquad makeShelf (double sampleRate, float frequency, float gainDb, bool high) noexcept
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        const double w0 = angularFrequency (frequency, sampleRate);
        return cookbook::shelf (A, std::cos (w0), 2 * std::sqrt (A) * std::sin (w0) / std::sqrt (2.0), high);
    }

    // Peak of the vibrato's pitch curve, so the Vib dial sets the largest pitch swing.
    float vibratoNormaliser()
    {
        double largest = 0.0;
        for (int k = 0; k < 512; ++k)
        {
            const double x = kTwoPi * k / 512.0;
            largest = std::max (largest, std::abs (0.5 * std::sin (x) + std::sin (2 * x + 1)));
        }
        return (float) std::max (largest, 0.001);
    }

    float gainFromDb (float db) noexcept
    {
        return std::pow (10.0f, db / 20.0f);
    }

    inline void follow (float& value, float target, float upCoef, float downCoef) noexcept
    {
        value += (target - value) * (target > value ? upCoef : downCoef);
    }
}

void LeadFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    numChannels = std::max (1, numChannels);
    preparedSamples = std::max (1, maxBlockSize);
    channels.assign ((size_t) numChannels, ChannelState {});

    echoLength = (int) std::ceil (1.2 * sampleRate) + preparedSamples + 8;
    echoRing.setSize (numChannels, echoLength, false, false, true);
    vibLength = (int) std::ceil (0.024 * sampleRate) + preparedSamples + 8;
    vibRing.setSize (numChannels, vibLength, false, false, true);
    send.setSize (numChannels, preparedSamples, false, false, true);
    work.setSize (numChannels, preparedSamples, false, false, true);
    send.clear();
    work.clear();

    const double oversampledRate = 4.0 * sampleRate;
    driveLowCoef = familytools::onePoleCoefficient (6500.0, oversampledRate);
    driveDcCoef = (float) (1.0 - kTwoPi * 10.0 / oversampledRate);
    echoBandCoef = familytools::onePoleCoefficient (2800.0, sampleRate);
    echoEdgeCoef = familytools::onePoleCoefficient (220.0, sampleRate);
    sendCoef = familytools::onePoleCoefficient (250.0, sampleRate);
    gateOpenCoef = familytools::timeConstantCoefficient (0.0005, sampleRate);
    gateCloseCoef = familytools::timeConstantCoefficient (0.150, sampleRate);
    envAttack = familytools::timeConstantCoefficient (0.0003, sampleRate);
    envRelease = familytools::timeConstantCoefficient (0.050, sampleRate);
    limitAttack = familytools::timeConstantCoefficient (0.0004, sampleRate);
    limitRelease = familytools::timeConstantCoefficient (0.120, sampleRate);

    const double w = kTwoPi * kVibratoHz;
    vibWeight = (float) (1.0 / (2.0 * w));
    vibNormaliser = vibratoNormaliser();
    vibIncrement = w / sampleRate;
    vibRotationCos = std::cos (vibIncrement);
    vibRotationSin = std::sin (vibIncrement);

    highPass90 = highPass (sampleRate, 90.0, 0.7071);
    peak450 = peak (sampleRate, 450.0, 1.0, -2.5);
    peak2400 = peak (sampleRate, 2400.0, 1.1, 4.0);
    lowPassA = lowPass (sampleRate, 5200.0, 0.5412);
    lowPassB = lowPass (sampleRate, 5200.0, 1.3066);

    juce::Reverb::Parameters room;
    room.roomSize = 0.72f;
    room.damping = 0.6f;
    room.wetLevel = 1.0f;
    room.dryLevel = 0.0f;
    room.width = 1.0f;
    room.freezeMode = 0.0f;
    // Settings first: the sample rate snaps the reverb's smoothed settings to them, so the first
    // render does not glide in from the framework's defaults (a dry leak).
    reverb.setParameters (room);
    reverb.setSampleRate (sampleRate);

    filtersRate = 0.0;
    oversampler = familytools::makeOversampler (numChannels, 2, preparedSamples);
    stale.setStale();
    reset();
}

void LeadFamily::reset()
{
    std::fill (channels.begin(), channels.end(), ChannelState {});
    echoRing.clear();
    vibRing.clear();
    echoWrite = vibWrite = 0;
    echoDelay = echoOldDelay = -1.0f;
    echoFade = 0;
    env = 0.0f;
    gateGain = limitGain = 1.0f;
    gateOpen = true;
    vibPhase = 0.0;
    reverbActive = false;
    reverb.reset();
    if (oversampler != nullptr)
        oversampler->reset();
}

void LeadFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

void LeadFamily::run (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int numSamples,
                      double sampleRate, const LeadParams& p)
{
    if (oversampler == nullptr || echoLength == 0 || vibLength == 0
        || ! familytools::callFits (in, out, numSamples, sampleRate, (int) channels.size(), preparedSamples))
        return;
    stale.runStarting ([this] { reset(); });

    Settings s;
    s.drive = familytools::unitFromPercent (p.leadDrive);
    s.tone = guard::clampFinite (p.leadTone / 100.0f, -1.0f, 1.0f);
    s.comp = familytools::unitFromPercent (p.leadComp);
    s.vibOctaves = familytools::unitFromPercent (p.leadVib) / 6.0f;
    s.space = familytools::unitFromPercent (p.leadSpace);

    const int numChannels = out.getNumChannels();
    familytools::copyInput (in, work, numChannels, numSamples);
    applyDynamics (s, numChannels, numSamples);
    applyVibrato (s, numChannels, numSamples, (float) sampleRate);
    updateDialFilters (s, sampleRate);
    applyPreEmphasis (numChannels, numSamples);
    applyDrive (s, numChannels, numSamples);
    applyPostEq (numChannels, numSamples);
    const int reverbChannels = runReverbSend (s, numChannels, numSamples);
    updateEchoDelay (p.tempo, sampleRate, numSamples);
    mixEcho (s, out, numChannels, numSamples, reverbChannels);

    if (familytools::silenceIfNonFinite (out, numChannels, numSamples))
        reset();
}

// Both channels' states as lanes of one vector state; every state member is a float, so the
// states convert member by member through their flat images.
LeadFamily::PairState LeadFamily::loadPair (int firstChannel) const noexcept
{
    static_assert (sizeof (PairState) == kStateFloats * sizeof (Lanes), "states hold only floats");
    float a[kStateFloats], b[kStateFloats];
    std::memcpy (a, &channels[(size_t) firstChannel], sizeof (a));
    std::memcpy (b, &channels[(size_t) firstChannel + 1], sizeof (b));
    Lanes lanes[kStateFloats];
    for (size_t k = 0; k < kStateFloats; ++k)
        lanes[k] = Lanes { a[k], b[k], 0.0f, 0.0f };
    PairState pair;
    std::memcpy (&pair, lanes, sizeof (pair));
    return pair;
}

void LeadFamily::storePair (const PairState& pair, int firstChannel) noexcept
{
    Lanes lanes[kStateFloats];
    std::memcpy (lanes, &pair, sizeof (lanes));
    float a[kStateFloats], b[kStateFloats];
    for (size_t k = 0; k < kStateFloats; ++k)
    {
        a[k] = lanes[k][0];
        b[k] = lanes[k][1];
    }
    std::memcpy (&channels[(size_t) firstChannel], a, sizeof (a));
    std::memcpy (&channels[(size_t) firstChannel + 1], b, sizeof (b));
}

// Runs a per-sample stage with per-channel state over the block: channel pairs as two lanes of
// one vector, a last odd channel on its own. The stage is generic over float and Lanes. The
// states are copied into locals for the loop, where the sample stores cannot alias them.
template <typename Stage>
void LeadFamily::forChannelPairs (const juce::dsp::AudioBlock<float>& block, Stage&& stage)
{
    const int numChannels = (int) block.getNumChannels(), numSamples = (int) block.getNumSamples();
    int ch = 0;
    for (; ch + 1 < numChannels; ch += 2)
    {
        auto pair = loadPair (ch);
        float* a = block.getChannelPointer ((size_t) ch);
        float* b = block.getChannelPointer ((size_t) ch + 1);
        for (int i = 0; i < numSamples; ++i)
        {
            const Lanes y = stage (Lanes { a[i], b[i], 0.0f, 0.0f }, pair);
            a[i] = y[0];
            b[i] = y[1];
        }
        storePair (pair, ch);
    }
    if (ch < numChannels)
    {
        auto last = channels[(size_t) ch];
        float* a = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < numSamples; ++i)
            a[i] = stage (a[i], last);
        channels[(size_t) ch] = last;
    }
}

juce::dsp::AudioBlock<float> LeadFamily::workBlock (int numChannels, int numSamples)
{
    return juce::dsp::AudioBlock<float> (work).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) numSamples);
}

// "Comp": a gate that closes 6 dB below a drive-dependent threshold, make-up gain, and a limiter
// that holds the made-up level near 0.7.
void LeadFamily::applyDynamics (const Settings& s, int numChannels, int numSamples)
{
    const bool active = s.comp > 0.001f;
    const float threshold = gainFromDb (4.0f * s.drive + 12.0f * s.comp - 64.0f);
    const float makeUp = gainFromDb (45.0f * s.comp);
    float* const* x = work.getArrayOfWritePointers();
    float envelope = env, gate = gateGain, limit = limitGain;
    bool open = gateOpen;
    // Coefficients in locals: the sample stores could alias members.
    const float attack = envAttack, release = envRelease, opening = gateOpenCoef, closing = gateCloseCoef,
                limitUp = limitRelease, limitDown = limitAttack;

    for (int i = 0; i < numSamples; ++i)
    {
        float e = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            e = std::max (e, std::abs (x[ch][i]));
        follow (envelope, e, attack, release);
        if (! active)
            continue;

        if (open && 0.5011872f * threshold > envelope)
            open = false;
        else if (! open && envelope > threshold)
            open = true;
        follow (gate, open ? 1.0f : 0.0f, opening, closing);

        const float level = e * gate * makeUp;
        follow (limit, level > 0.7f ? 0.7f / level : 1.0f, limitUp, limitDown);

        const float gain = gate * makeUp * limit;
        for (int ch = 0; ch < numChannels; ++ch)
            x[ch][i] *= gain;
    }

    env = envelope;
    gateGain = active ? gate : 1.0f;
    limitGain = active ? limit : 1.0f;
    gateOpen = active ? open : true;
}

// A delay line swept by two cosines (4.135 Hz and its octave), read with linear interpolation.
void LeadFamily::applyVibrato (const Settings& s, int numChannels, int numSamples, float sampleRate)
{
    const float depth = (std::exp2 (s.vibOctaves) - 1.0f) / vibNormaliser;
    float* const* x = work.getArrayOfWritePointers();
    float* const* ring = vibRing.getArrayOfWritePointers();

    // Counters and constants in locals: the sample stores could alias members.
    const int length = vibLength;
    const double rotationCos = vibRotationCos, rotationSin = vibRotationSin, increment = vibIncrement;
    const float weight = vibWeight;
    int write = vibWrite;
    double phase = vibPhase;

    // cos(phi) and sin(phi) by a rotating phasor, re-anchored to the phase at every block.
    double cosPhi = std::cos (phase), sinPhi = std::sin (phase);
    for (int i = 0; i < numSamples; ++i)
    {
        const double cosTwoPhiPlusOne = (2.0 * cosPhi * cosPhi - 1.0) * kCosOne - 2.0 * sinPhi * cosPhi * kSinOne;
        const float sweep = weight * (float) (cosPhi + cosTwoPhiPlusOne);
        const double rotated = cosPhi * rotationCos - sinPhi * rotationSin;
        sinPhi = sinPhi * rotationCos + cosPhi * rotationSin;
        cosPhi = rotated;

        const float delaySamples = (float) kVibratoBaseDelay * sampleRate + depth * sweep * sampleRate;
        float r = (float) write - delaySamples;
        if (r < 0.0f)
            r += (float) length;
        const int i0 = std::min ((int) r, length - 1);
        const int i1 = i0 + 1 == length ? 0 : i0 + 1;
        const float frac = r - (float) i0;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            ring[ch][write] = x[ch][i];
            x[ch][i] = ring[ch][i0] + (ring[ch][i1] - ring[ch][i0]) * frac;
        }

        if (++write == length)
            write = 0;
        phase += increment;
        if (phase >= kTwoPi)
            phase -= kTwoPi;
    }
    vibWrite = write;
    vibPhase = phase;
}

// The dial-dependent filters, designed again only when Drive, Tone or the rate changed.
void LeadFamily::updateDialFilters (const Settings& s, double sampleRate)
{
    if (s.drive == filtersDrive && s.tone == filtersTone && sampleRate == filtersRate)
        return;
    filtersDrive = s.drive;
    filtersTone = s.tone;
    filtersRate = sampleRate;

    lowCut = highPass (sampleRate, 80.0 + 40.0 * s.drive, 0.7071);
    presence = peak (sampleRate, 950.0, 0.8, 3.0 + 5.0 * s.drive);
    eqLevel = gainFromDb (2.0f - 0.55f * (30.0f * s.drive + 8.0f));
    const float tilt = std::clamp (3.0f * s.tone, -3.0f, 3.0f);
    lowShelf = makeShelf (sampleRate, 350.0f, -tilt, false);
    highShelf = makeShelf (sampleRate, 2500.0f, tilt, true);
}

void LeadFamily::applyPreEmphasis (int numChannels, int numSamples)
{
    // Coefficients in locals throughout: the sample stores could alias members, which would
    // reload every coefficient at every sample.
    const Biquad cut = lowCut, lift = presence;
    forChannelPairs (workBlock (numChannels, numSamples), [&] (auto x, auto& c)
    {
        return lift.process (cut.process (x, c.inputHighPass.s1, c.inputHighPass.s2), c.presence.s1, c.presence.s2);
    });
}

// Two tanh stages at 4x: a biased one for even harmonics, then DC removal, a 6.5 kHz smoothing
// pole, and a symmetric one. The curves run as block passes so they vectorise.
void LeadFamily::applyDrive (const Settings& s, int numChannels, int numSamples)
{
    const float pre = gainFromDb (30.0f * s.drive + 8.0f);
    const float bias = 0.25f * s.drive, biasTanh = fastTanh (bias);
    const float post = 1.5f + 4.5f * s.drive;

    auto block = workBlock (numChannels, numSamples);
    auto up = oversampler->processSamplesUp (block);
    const int n = (int) up.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
        fastTanhBlock (up.getChannelPointer ((size_t) ch), n, pre, bias);

    // The bias offset is removed here rather than in a pass of its own. The low-pass runs as
    // keep x low + take x input, one multiply shorter on the chain that paces this loop.
    const float lowTake = driveLowCoef, lowKeep = 1.0f - lowTake, dcCoef = driveDcCoef;
    forChannelPairs (up.getSubsetChannelBlock (0, (size_t) numChannels), [&] (auto shaped, auto& c)
    {
        const auto x = shaped - biasTanh;
        c.driveDc = (c.driveDc + (x - c.drivePrev)) * dcCoef;
        c.drivePrev = x;
        c.driveLow = c.driveLow * lowKeep + c.driveDc * lowTake;
        return c.driveLow;
    });

    for (int ch = 0; ch < numChannels; ++ch)
        fastTanhBlock (up.getChannelPointer ((size_t) ch), n, post);
    oversampler->processSamplesDown (block);
}

void LeadFamily::applyPostEq (int numChannels, int numSamples)
{
    const float level = eqLevel;
    const Biquad hp = highPass90, p450 = peak450, p2400 = peak2400, lpA = lowPassA, lpB = lowPassB,
                 shelfLow = lowShelf, shelfHigh = highShelf;
    forChannelPairs (workBlock (numChannels, numSamples), [&] (auto x, auto& c)
    {
        auto y = hp.process (x * level, c.highPass90.s1, c.highPass90.s2);
        y = p450.process (y, c.peak450.s1, c.peak450.s2);
        y = p2400.process (y, c.peak2400.s1, c.peak2400.s2);
        y = lpA.process (y, c.lowPassA.s1, c.lowPassA.s2);
        y = lpB.process (y, c.lowPassB.s1, c.lowPassB.s2);
        y = shelfLow.process (y, c.lowShelf.s1, c.lowShelf.s2);
        return shelfHigh.process (y, c.highShelf.s1, c.highShelf.s2);
    });
}

// Feeds the reverb with the signal above 250 Hz; returns how many channels carry reverb output.
int LeadFamily::runReverbSend (const Settings& s, int numChannels, int numSamples)
{
    const bool active = s.space > 0.001f;
    const bool wasActive = reverbActive;
    reverbActive = active;
    if (! active)
        return 0;
    if (! wasActive)
        reverb.reset();

    const int reverbChannels = std::min (numChannels > 1 ? 2 : 1, send.getNumChannels());
    for (int ch = 0; ch < reverbChannels; ++ch)
        send.copyFrom (ch, 0, work, ch, 0, numSamples);
    // The low-pass as keep x low + take x input: one multiply shorter on its dependency chain.
    const float take = sendCoef, keep = 1.0f - take;
    auto sendBlock = juce::dsp::AudioBlock<float> (send).getSubsetChannelBlock (0, (size_t) reverbChannels);
    forChannelPairs (sendBlock.getSubBlock (0, (size_t) numSamples), [&] (auto x, auto& c)
    {
        c.sendLow = c.sendLow * keep + x * take;
        return x - c.sendLow;
    });
    if (reverbChannels > 1)
        reverb.processStereo (send.getWritePointer (0), send.getWritePointer (1), numSamples);
    else
        reverb.processMono (send.getWritePointer (0), numSamples);
    return reverbChannels;
}

// A dotted eighth at the tempo; a new tempo is taken only between crossfades, and changes
// smaller than 1.5 samples are ignored.
void LeadFamily::updateEchoDelay (double tempo, double sampleRate, int numSamples)
{
    const double seconds = std::min (tempo > 0.0 ? 45.0 / tempo : 0.375, 1.2);
    float target = (float) (seconds * sampleRate);
    target = target < 4.0f ? 4.0f : std::min (target, (float) (echoLength - numSamples - 4));

    if (echoDelay < 0.0f)
    {
        echoDelay = echoOldDelay = target;
    }
    else if (echoFade <= 0 && std::abs (target - echoDelay) > 1.5f)
    {
        echoOldDelay = echoDelay;
        echoDelay = target;
        echoFade = kEchoCrossfade;
    }
}

// The echo recirculates a 220..2800 Hz band of itself; the output adds the band and the reverb.
void LeadFamily::mixEcho (const Settings& s, juce::AudioBuffer<float>& out, int numChannels, int numSamples, int reverbChannels)
{
    const float echoLevel = 0.2f * s.space, reverbLevel = 0.16f * s.space;
    const int delay = (int) echoDelay, oldDelay = (int) echoOldDelay;
    const float* const* x = work.getArrayOfReadPointers();
    const float* const* wet = send.getArrayOfReadPointers();
    float* const* ring = echoRing.getArrayOfWritePointers();
    float* const* o = out.getArrayOfWritePointers();

    // Counters and coefficients in locals: the sample stores could alias members.
    const int length = echoLength;
    const float bandCoef = echoBandCoef, edgeCoef = echoEdgeCoef;
    const float bandKeep = 1.0f - bandCoef, edgeKeep = 1.0f - edgeCoef;
    auto wrapped = [length] (int index) { return index < 0 ? index + length : index; };

    // Channel by channel with the shared counters replayed for each, so the filter states stay in
    // registers; every channel ends on the same counters.
    int fadeLeft = echoFade, write = echoWrite;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        fadeLeft = echoFade;
        write = echoWrite;
        float band = channels[(size_t) ch].echoBand, edge = channels[(size_t) ch].echoEdge;
        const float* dry = x[ch];
        float* r = ring[ch];
        float* y = o[ch];
        const bool hasReverb = ch < reverbChannels;

        for (int i = 0; i < numSamples; ++i)
        {
            float e = r[wrapped (write - delay)];
            if (fadeLeft > 0)
            {
                const float old = r[wrapped (write - oldDelay)];
                e = old + (e - old) * (1.0f - (float) fadeLeft / (float) kEchoCrossfade);
                --fadeLeft;
            }
            // Keep x state + take x input: one multiply shorter on the chains that pace the loop.
            band = band * bandKeep + e * bandCoef;
            edge = edge * edgeKeep + band * edgeCoef;
            const float echo = band - edge;
            r[write] = 0.38f * echo + dry[i];
            y[i] = dry[i] + echoLevel * echo + (hasReverb ? reverbLevel * wet[ch][i] : 0.0f);
            if (++write == length)
                write = 0;
        }
        channels[(size_t) ch].echoBand = band;
        channels[(size_t) ch].echoEdge = edge;
    }
    echoFade = fadeLeft;
    echoWrite = write;
}
