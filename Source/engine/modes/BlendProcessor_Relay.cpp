/*
 * Replays earlier chunks of the input in place of the live signal, following a step pattern or
 * random draws. Each channel's input goes into its own ring, all sharing one write position, and
 * passes through a repeat stage, a freeze stage and a pan gain. Decisions fall at chunk
 * boundaries: startNextChunk updates three Switch objects, and renderSample then crossfades from
 * their previous to their current values. prepare must come before run, since it sizes the rings
 * and builds the pattern table that settingsFor points into.
 */
#include "engine/modes/BlendProcessor_Relay.h"
#include "engine/DspGuards.h"
#include "engine/FilterBlocks.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr juce::int64 kRelaySeed = 0x5E1EC7ED;
    // Bounds both the time dial and the ring size; the two must agree for the furthest read to
    // stay inside the recorded history.
    constexpr float kMaxTimeMs = 100.0f;

    // Nearest integer, halves away from zero.
    int nearest (float x) noexcept
    {
        return (int) std::lround (x);
    }
}

// The dials of one run call, converted to samples and ranges and held constant for that call. A
// new chunk length or pattern still takes effect only at the next chunk boundary.
struct RelayFamily::Settings
{
    const std::string* steps = nullptr;
    bool randomMode = false;
    int chunkLength = 1;
    float freezeChance = 0.0f;
    int maxFreezeChunks = 1;
    int fadeLength = 0;
    float stereo = 0.0f;
    bool panning = false;
    bool twoSided = false;
    int channels = 0;
};

// For repeat and freeze the value is a distance in chunks, with 0 meaning live; for pan it is a
// side, -1 or 1. With a fadeLength of 0 no fade is started and the new value applies at once.
// Boundaries wait for running fades, so previous has fully faded out before it is overwritten.
void RelayFamily::Switch::update (int value, bool chunkLengthChanged, int fadeLength) noexcept
{
    // A new chunk length moves every read position, so a running repeat or freeze fades over too.
    if (value == current && ! (chunkLengthChanged && (value > 0 || current > 0)))
        return;
    previous = current;
    current = value;
    if (fadeLength > 0)
        remaining = length = fadeLength;
}

// Runs from 0 up to one step short of 1: a length of 4 gives 0, 0.25, 0.5, 0.75. It divides by
// length, so callers ask only while a fade is running.
float RelayFamily::Switch::progress() const noexcept
{
    // In floating point: as integers the ratio is 0 for every sample but the first, cutting the fade.
    return 1.0f - (float) remaining / (float) length;
}

void RelayFamily::Switch::advance() noexcept
{
    if (remaining > 0)
        --remaining;
}

void RelayFamily::prepare (int numChannels, double sampleRate, int maxBlockSize)
{
    maxChunkLength = std::max (1, (int) std::ceil (kMaxTimeMs * sampleRate / 1000.0));
    // The furthest read is kMaxChunksBack chunks of the maximum length behind the write position.
    // A ring no longer than that would wrap such a read onto newer samples.
    ringLength = maxChunkLength * kMaxChunksBack + std::max (maxBlockSize, 1) + 4;
    rings.assign ((size_t) std::max (numChannels, 0), std::vector<float> ((size_t) ringLength, 0.0f));
    reset();
    // The fixed seed makes the random choices repeat after each prepare. reset does not reseed, so
    // after a reset the sequence simply continues.
    random.setSeed (kRelaySeed);
    relayPatternCount(); // builds the pattern table here, never on the audio thread
    stale.setStale();
}

void RelayFamily::reset()
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    started = false;
    step = sampleInChunk = chunksSeen = chunkLength = prevChunkLength = 0;
    repeat = freeze = pan = Switch {};
}

void RelayFamily::markStale()
{
    stale.markStale ([this] { reset(); });
}

// The first chunk always plays live, as there is no history to repeat yet. Setting both pan values
// to the same side starts the sound there without a glide.
void RelayFamily::startFirstChunk (const Settings& s)
{
    chunkLength = prevChunkLength = s.chunkLength;
    started = true;
    step = 0;
    chunksSeen = 0;
    repeat = freeze = pan = Switch {};
    if (s.panning)
        pan.current = pan.previous = random.nextBool() ? 1 : -1;
    sampleInChunk = 0;
}

void RelayFamily::startNextChunk (const Settings& s)
{
    // The random draws come in a fixed order: repeat coin, freeze chance, freeze distance, pan side.
    const bool lengthChanged = s.chunkLength != chunkLength;
    prevChunkLength = chunkLength;
    chunkLength = s.chunkLength;
    // Counts the chunks of history available, so that neither repeat nor freeze reaches back
    // before the first chunk.
    chunksSeen = std::min (chunksSeen + 1, kMaxChunksBack);

    // A run of repeats reaches one chunk further back each time, so it keeps replaying the same chunk.
    const int reach = std::min ({ repeat.current + 1, chunksSeen, kMaxChunksBack });
    bool repeats;
    if (s.randomMode)
    {
        repeats = random.nextBool();
    }
    else
    {
        // The modulo uses the current pattern's size, so the index stays valid even when a shorter
        // pattern was selected since the last boundary.
        step = (step + 1) % (int) s.steps->size();
        repeats = (*s.steps)[(size_t) step] == '2';
    }
    repeat.update (repeats ? reach : 0, lengthChanged, s.fadeLength);

    int frozen = 0;
    // nextFloat stays below 1, so a chance of 100 % hits each time. The distance runs from 1 to
    // the smaller of chunksSeen and maxFreezeChunks.
    if (s.freezeChance > 0.0f && random.nextFloat() < s.freezeChance && chunksSeen >= 1)
        frozen = 1 + random.nextInt (std::min (chunksSeen, s.maxFreezeChunks));
    freeze.update (frozen, lengthChanged, s.fadeLength);

    // A side is not a read position, so a changed chunk length must not restart the pan glide;
    // hence the false.
    if (s.panning)
        pan.update (random.nextBool() ? 1 : -1, false, s.fadeLength);

    sampleInChunk = 0;
}

// writeIndex already holds the current sample, so the distance is counted from now. With a ring of
// 20000, writeIndex 100 and one chunk of 4800, the offset is -4700 and slot 15300 is read.
float RelayFamily::readBack (const std::vector<float>& ring, int chunksBack, int length) const noexcept
{
    // Kept non-negative before the modulo: C++ keeps the sign of a negative dividend.
    const int offset = (writeIndex - chunksBack * length) % ringLength;
    return ring[(size_t) (offset < 0 ? offset + ringLength : offset)];
}

// A stage above 0 reads the recorded input and ignores live. Since live is the repeat output for
// the freeze stage, an active freeze replaces the repeat rather than freezing its result.
float RelayFamily::renderStage (const std::vector<float>& ring, const Switch& stage, float live,
                                float newGain, float oldGain) const noexcept
{
    const float now = stage.current > 0 ? readBack (ring, stage.current, chunkLength) : live;
    if (! stage.fading())
        return now;
    // The outgoing side keeps the previous chunk length, so its read distance does not jump in the
    // middle of the fade.
    const float before = stage.previous > 0 ? readBack (ring, stage.previous, prevChunkLength) : live;
    return newGain * now + oldGain * before;
}

RelayFamily::Settings RelayFamily::settingsFor (const RelayParams& params, double sampleRate, int outChannels) const noexcept
{
    const auto& patterns = relayPatterns();
    Settings s;
    s.steps = &patterns[(size_t) juce::jlimit (0, (int) patterns.size() - 1, params.pattern)].steps;
    s.randomMode = params.random;
    // Never longer than the history prepared for, even when called at a higher rate than prepared.
    s.chunkLength = juce::jlimit (1, maxChunkLength,
                                  nearest ((float) sampleRate * guard::clampFinite (params.relayTime, 1.0f, kMaxTimeMs) * 0.001f));
    s.freezeChance = guard::clampFinite (params.relayFreeze, 0.0f, 100.0f) / 100.0f;
    // The freeze dial sets both how often and how far back: at 50 % the reach is about half of
    // kMaxChunksBack. The minimum of 1 keeps the range passed to nextInt positive.
    s.maxFreezeChunks = juce::jlimit (1, kMaxChunksBack, nearest ((float) kMaxChunksBack * s.freezeChance));
    // At most half a chunk, so a fade started at a boundary ends before the next one is due.
    s.fadeLength = nearest ((float) (s.chunkLength / 2) * guard::clampFinite (params.relayCrossfade, 0.0f, 100.0f) * 0.01f);
    s.stereo = guard::clampFinite (params.relayStereo * 0.01f, 0.0f, 1.0f);
    s.twoSided = outChannels >= 2;
    s.panning = s.stereo > 0.0f && s.twoSided;
    // Also the bound for the fixed-size input and output arrays in run; output channels beyond it
    // are not written.
    s.channels = std::min (outChannels, kMaxChannels);
    return s;
}

void RelayFamily::renderSample (const Settings& s, const float* inputs, float* const* outputs, int i)
{
    // Equal-power crossfades: new gain sin, old gain cos of the angle.
    const float halfPi = juce::MathConstants<float>::halfPi;
    const float repeatAngle = repeat.fading() ? repeat.progress() * halfPi : 0.0f;
    const float freezeAngle = freeze.fading() ? freeze.progress() * halfPi : 0.0f;
    const float repeatNew = std::sin (repeatAngle), repeatOld = std::cos (repeatAngle);
    const float freezeNew = std::sin (freezeAngle), freezeOld = std::cos (freezeAngle);

    // The side away from the pan is turned down; pan changes glide.
    float sideGain[2] = { 1.0f, 1.0f };
    if (s.twoSided)
    {
        const float side = pan.fading() ? (float) pan.previous + (float) (pan.current - pan.previous) * pan.progress()
                                         : (float) pan.current;
        // Only one side is turned down: a q of 0.6 gives gains of 0.4 and 1, a q of -0.6 gives 1
        // and 0.4.
        const float q = side * s.stereo;
        sideGain[0] = q > 0.0f ? 1.0f - q : 1.0f;
        sideGain[1] = q < 0.0f ? 1.0f + q : 1.0f;
    }

    for (int c = 0; c < s.channels; ++c)
    {
        auto& ring = rings[(size_t) c];
        // The sample must be stored before the stages read, because their distances are measured
        // from this slot.
        ring[(size_t) writeIndex] = inputs[c];
        const float y = renderStage (ring, repeat, inputs[c], repeatNew, repeatOld);
        const float z = renderStage (ring, freeze, y, freezeNew, freezeOld);
        outputs[c][i] = c < 2 ? z * sideGain[c] : z;
    }
}

// Only the channel count of b is checked; its samples are not used. When a check fails, out is
// left as it was.
void RelayFamily::run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out,
                       int numSamples, double sampleRate, const RelayParams& params)
{
    // Each channel writes its own ring: more channels than prepared would share one and corrupt it.
    if (out.getNumChannels() < 1 || a.getNumChannels() < 1 || b.getNumChannels() < 1 || ringLength < 1
        || out.getNumChannels() > (int) rings.size() || numSamples > std::min (a.getNumSamples(), out.getNumSamples()))
        return;
    stale.runStarting ([this] { reset(); });

    const auto s = settingsFor (params, sampleRate, out.getNumChannels());
    // startNextChunk takes a modulo by the number of steps, so an empty pattern must stop here.
    if (s.steps->empty())
        return;
    float* outputs[kMaxChannels] {};
    for (int c = 0; c < s.channels; ++c)
        outputs[c] = out.getWritePointer (c);

    for (int i = 0; i < numSamples; ++i)
    {
        const bool busy = repeat.fading() || freeze.fading() || pan.fading();
        if (! started)
            startFirstChunk (s);
        else if (sampleInChunk >= chunkLength && ! busy)
            startNextChunk (s); // a boundary waits while any crossfade runs

        // Read every input channel before writing: out may be the very memory of a.
        float inputs[kMaxChannels];
        // When a has fewer channels than out, its last channel feeds the remaining outputs.
        for (int c = 0; c < s.channels; ++c)
            inputs[c] = guard::finiteOrZero (a.getSample (std::min (c, a.getNumChannels() - 1), i));
        renderSample (s, inputs, outputs, i);

        // Advanced once per sample, after all channels have been rendered, because the rings share
        // this position.
        writeIndex = (writeIndex + 1) % ringLength;
        repeat.advance();
        freeze.advance();
        pan.advance();
        ++sampleInChunk;
    }
}

namespace
{
    // In each string '2' marks a chunk that repeats and '1' one that plays live.
    // RelayParams::pattern is an index into this order, so moving an entry changes what an
    // existing index selects.
    constexpr const char* kRelayStepsOrdered[] = {
        "12", "1212122", "121212122", "112121212", "1121212", "11212", "11211212", "11121212", "111211212", "111212112",
        "111121212", "111212122", "112112212", "111212212", "112121122", "112112122", "111221212", "11212212", "11212122", "11221212",
        "112122", "112212", "1112122", "1112212", "1121122", "11112122", "11121122", "11122112", "11112212", "111112122",
        "111211122", "111121122", "111112212", "111122112", "111121112", "111111212", "111112112", "11112112", "11111212", "1112112",
        "1111212", "111212", "112", "1112", "11112", "111112", "1111112", "11111112", "111111112", "111111122",
        "1111122", "11111222", "1111222", "111112222", "111122222", "1112222", "11122222", "1122222", "112222222", "122222222",
        "12222222", "1222222", "122222", "12222", "122212222", "122122222", "121222222", "12122222", "12212222", "1212222",
        "1221222", "1222", "11222", "11122", "111211222", "111122122", "111122212", "111222112", "111221122", "111121222",
        "11121222", "11211222", "11122122", "11122212", "111221222", "112112222", "111212222", "111222122", "112211222", "111222212",
        "112222212", "112122222", "112212222", "112222122", "112221222", "11222122", "11221222", "11222212", "11212222", "1122212",
        "1122122", "1121222", "112121222", "112122212", "112221212", "112212212", "112212122", "112122122", "121221222", "121212222",
        "121222122", "12122122", "12121222", "121222", "122", "12122",
    };

    // Spaces the steps out for display, so "112" is shown as "1 1 2", and keeps the compact form
    // for playback. Each string needs at least one character, as steps[0] is taken
    // unconditionally.
    std::vector<RelayPattern> buildRelayPatterns()
    {
        std::vector<RelayPattern> patterns;
        patterns.reserve (std::size (kRelayStepsOrdered));
        for (const char* steps : kRelayStepsOrdered)
        {
            std::string display (1, steps[0]);
            for (const char* c = steps + 1; *c != 0; ++c)
            {
                display += ' ';
                display += *c;
            }
            patterns.push_back ({ display, steps });
        }
        return patterns;
    }
}

// Built on the first call and unchanged afterwards, so the steps pointer held in Settings stays
// valid.
const std::vector<RelayPattern>& relayPatterns()
{
    static const std::vector<RelayPattern> patterns = buildRelayPatterns();
    return patterns;
}

int relayPatternCount()
{
    return (int) relayPatterns().size();
}

// Rounds without limiting to the table: the result can be negative or past the last pattern, and
// settingsFor clamps the index it receives. Under the default rounding mode halves go to the even
// number, so 2.5 gives 2, whereas nearest would give 3.
int relayPatternIndexFor (float pulse) noexcept
{
    if (! std::isfinite (pulse))
        return 0;
    // Bounded first, so that no value can overflow the conversion.
    const float bound = (float) relayPatternCount() + 1.0f;
    return (int) std::nearbyint (std::clamp (pulse, -bound, bound));
}
