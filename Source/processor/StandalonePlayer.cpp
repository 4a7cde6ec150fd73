// The standalone player: two sources loaded from files, played dry or through the blend engine,
// looped or once, and the player clock that drives the modulators at the standalone tempo and
// the scripted runs' musical clock. The audio thread is the only writer of the play position and
// the clock; other threads ask it to rewind them.

#include "processor/PluginProcessor.h"

#include "processor/BlockLevels.h"
#include "processor/SampleFiles.h"

#include <cmath>
#include <future>
#include <new>

namespace
{
    double usableTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) ? std::clamp (bpm, 20.0, 300.0) : 120.0;
    }

    // Copies `count` source samples from `from` to `to`; output channel c plays source channel
    // min(c, last), and a source without channels plays silence.
    void copyRun (const juce::AudioBuffer<float>& source, int from, juce::AudioBuffer<float>& target, int to, int count) noexcept
    {
        for (int c = 0; c < target.getNumChannels(); ++c)
        {
            if (source.getNumChannels() == 0)
                target.clear (c, to, count);
            else
                target.copyFrom (c, to, source, std::min (c, source.getNumChannels() - 1), from, count);
        }
    }

    // Fills the whole target from the source's position `start` on. With `loop` the source wraps
    // to its start; without it, everything past its end is silence. Returns where the source
    // continues: its length once the end was reached without looping.
    int fillFromSource (const juce::AudioBuffer<float>& source, int length, int start, juce::AudioBuffer<float>& target, bool loop) noexcept
    {
        const int count = target.getNumSamples();
        int cursor = start, filled = 0;
        while (filled < count && (cursor < length || loop))
        {
            if (cursor >= length)
                cursor = 0;
            const int run = std::min (length - cursor, count - filled);
            copyRun (source, cursor, target, filled, run);
            filled += run;
            cursor += run;
        }
        if (filled < count)
            for (int c = 0; c < target.getNumChannels(); ++c)
                target.clear (c, filled, count - filled);
        return loop && cursor >= length ? 0 : cursor;
    }
}

//==============================================================================
void KorvaneAudioProcessor::preparePlayer (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    audioDeviceOpen.store (true);
    // Blended playback hands the engine a copy of source 1; the audio thread never sizes it.
    const int channels = std::max ({ getTotalNumInputChannels(), getTotalNumOutputChannels(), 1 });
    scratchBuffer.setSize (channels, std::max (maximumExpectedSamplesPerBlock, 1));

    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || sampleRate == playerRate)
        return;
    // Position and clock keep their place in time; prepareToPlay never runs while a block does, so
    // they are written here directly. The sources are converted again on the loading thread and
    // are silent, holding their place, until their new copies are in: played at the old rate they
    // would sound at the wrong pitch and speed.
    const double ratio = sampleRate / playerRate;
    playPosition.store ((int) std::llround (playPosition.load() * ratio));
    playedSamples.store (std::llround ((double) playedSamples.load() * ratio));
    playerRate = sampleRate;
    sourceLoader->setRate (sampleRate);
}

void KorvaneAudioProcessor::releaseResources()
{
    audioDeviceOpen.store (false);
}

bool KorvaneAudioProcessor::isAudioDeviceOpen() const noexcept
{
    return audioDeviceOpen.load();
}

void KorvaneAudioProcessor::loadSourceFile (int source, const juce::File& file, StandalonePlayer::LoadCallback done)
{
    if (source != 1 && source != 2)
        return;
    startLoading (source - 1, { file, nullptr, 0.0 }, [done = std::move (done)] (const StandalonePlayer::LoadOutcome& outcome)
    {
        if (done)
            juce::MessageManager::callAsync ([done, outcome] { done (outcome); });
    });
}

void KorvaneAudioProcessor::startLoading (int index, StandalonePlayer::Origin origin, StandalonePlayer::LoadCallback answer)
{
    try
    {
        sourceLoader->request (index, origin, answer);
    }
    catch (const std::bad_alloc&)
    {
        answer ({ StandalonePlayer::LoadOutcome::Kind::refused, origin.refusal (StandalonePlayer::kNeedsMoreMemory), {} });
    }
}

juce::Result KorvaneAudioProcessor::setAudio1Buffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return setSource (0, buffer, sampleRate);
}

juce::Result KorvaneAudioProcessor::setAudio2Buffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return setSource (1, buffer, sampleRate);
}

juce::Result KorvaneAudioProcessor::setSource (int index, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    StandalonePlayer::Origin origin;
    if (buffer.getNumSamples() > 0)
        if (const auto why = SampleFiles::whyUnplayable (sampleRate, buffer.getNumSamples()); why.isNotEmpty())
            return juce::Result::fail (origin.refusal (why));

    std::promise<StandalonePlayer::LoadOutcome> answered;
    auto outcome = answered.get_future();
    try
    {
        auto audio = std::make_shared<juce::AudioBuffer<float>> (std::min (buffer.getNumChannels(), SampleFiles::kMostChannels),
                                                                 buffer.getNumSamples());
        for (int c = 0; c < audio->getNumChannels(); ++c)
            audio->copyFrom (c, 0, buffer, c, 0, buffer.getNumSamples());
        origin = { {}, std::move (audio), sampleRate };
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail (origin.refusal (StandalonePlayer::kNeedsMoreMemory));
    }
    startLoading (index, std::move (origin), [&answered] (const StandalonePlayer::LoadOutcome& o) { answered.set_value (o); });

    const auto result = outcome.get();
    if (result.kind == StandalonePlayer::LoadOutcome::Kind::loaded)
        return juce::Result::ok();
    return juce::Result::fail (result.why.isNotEmpty() ? result.why : "A later sample took the place of this one.");
}

// Loading thread. The swap is all the lock guards: the copy the player had is freed after it, here.
void KorvaneAudioProcessor::takeConverted (int index, StandalonePlayer::Playback& converted, bool newSample) noexcept
{
    const juce::SpinLock::ScopedLockType lock (sourceLock);
    std::swap (playback[(size_t) index], converted);
    sourceLengths[(size_t) index].store (playback[(size_t) index].audio.getNumSamples());
    // Posted under the lock, so the first block that plays a new sample also rewinds to its start.
    if (newSample)
    {
        positionRewind.post();
        if (index == 0)
            clockRewind.post();
    }
}

// Loading thread: a message for the info bar, delivered on the message thread while the processor lives.
void KorvaneAudioProcessor::tellUser (const juce::String& message)
{
    juce::MessageManager::callAsync ([processor = selfReference, message]
    {
        if (auto* p = processor.get(); p != nullptr && p->onStatusMessage)
            p->onStatusMessage (message);
    });
}

bool KorvaneAudioProcessor::isLoadingSources() const noexcept
{
    return sourceLoader->busy();
}

void KorvaneAudioProcessor::setPlayMode (PlayMode mode) noexcept
{
    // Posted before the mode is stored: a block that sees the new mode also sees the rewind.
    if (mode != playMode.load())
    {
        positionRewind.post();
        clockRewind.post();
    }
    playMode.store (mode);
}

int KorvaneAudioProcessor::getBlendedLength() const noexcept
{
    return getSourceLength (1);
}

int KorvaneAudioProcessor::getSourceLength (int source) const noexcept
{
    return source == 1 || source == 2 ? sourceLengths[(size_t) source - 1].load() : 0;
}

double KorvaneAudioProcessor::getSourceFileSampleRate (int source) const
{
    return source == 1 || source == 2 ? sourceLoader->originRate (source - 1) : 0.0;
}

int KorvaneAudioProcessor::getStandaloneCycleLengthSamples (int modulator) const noexcept
{
    return (int) modulators.standaloneCycleSamples (modulator, usableTempo (standaloneBpm.load()), engineSampleRate);
}

juce::int64 KorvaneAudioProcessor::playerClock() const noexcept
{
    return clockRewind.pending() ? 0 : playedSamples.load();
}

int KorvaneAudioProcessor::playerPosition() const noexcept
{
    return positionRewind.pending() ? 0 : playPosition.load();
}

//==============================================================================
// Audio thread.

bool KorvaneAudioProcessor::renderStandaloneBlock (juce::AudioBuffer<float>& block) noexcept
{
    const auto serveRewinds = [this]
    {
        positionRewind.serve ([this] { playPosition.store (0); });
        clockRewind.serve ([this] { playedSamples.store (0); });
    };

    const auto silence = [this, &block]
    {
        block.clear();
        inputLevel.store (0.0f, std::memory_order_relaxed);
        audio2Level.store (0.0f, std::memory_order_relaxed);
        return false;
    };

    // The mode is read before the rewinds, so a new mode is never played from the old position.
    const PlayMode mode = playMode.load();
    if (mode == Stopped)
    {
        serveRewinds();
        return silence();
    }

    const juce::SpinLock::ScopedTryLockType lock (sourceLock);
    if (! lock.isLocked())
    {
        // A source is being swapped in: this block is silent, but the player clock keeps real
        // time, so the modulators and a recording clip stay in step with the music.
        block.clear();
        if (mode == Blended)
            playedSamples.fetch_add (block.getNumSamples());
        return false;
    }
    serveRewinds();

    const auto* source = playbackFor (mode);
    const int length = source != nullptr ? source->audio.getNumSamples() : 0;
    // An empty source keeps the player silent, not stopped; one still converted for the device's
    // old rate is silent and holds its place until its new copy is in.
    if (length == 0 || source->rate != playerRate)
        return silence();

    const bool loop = loopEnabled.load();
    const int position = playPosition.load();
    if (position >= length && ! loop)
    {
        stopAtSourceEnd (mode, true);
        return silence();
    }
    const int start = position < length ? position : 0;
    return mode == Blended ? renderBlended (block, start, length, loop)
                           : renderDry (block, mode, start, length, loop);
}

const StandalonePlayer::Playback* KorvaneAudioProcessor::playbackFor (PlayMode mode) const noexcept
{
    return mode == Audio2 ? &playback[1] : mode == Blended || mode == Audio1 ? &playback[0] : nullptr;
}

bool KorvaneAudioProcessor::renderDry (juce::AudioBuffer<float>& block, PlayMode mode, int start, int length, bool loop) noexcept
{
    const int next = fillFromSource (playbackFor (mode)->audio, length, start, block, loop);
    const float level = peakOf (block);
    inputLevel.store (mode == Audio1 ? level : 0.0f, std::memory_order_relaxed);
    audio2Level.store (mode == Audio2 ? level : 0.0f, std::memory_order_relaxed);

    // Dry playback never runs through the engine and never moves the player clock.
    if (next >= length)
        stopAtSourceEnd (mode, false);
    else
        playPosition.store (next);
    return false;
}

bool KorvaneAudioProcessor::renderBlended (juce::AudioBuffer<float>& block, int start, int length, bool loop) noexcept
{
    const int n = block.getNumSamples();
    if (block.getNumChannels() > scratchBuffer.getNumChannels() || n > scratchBuffer.getNumSamples())
    {
        // Larger than any block the device promised: nothing to render it into without allocating.
        block.clear();
        inputLevel.store (0.0f, std::memory_order_relaxed);
        return false;
    }

    juce::AudioBuffer<float> input (scratchBuffer.getArrayOfWritePointers(), block.getNumChannels(), n);
    // Without looping the block plays the source's tail and then silence; the next block stops the player.
    playPosition.store (fillFromSource (playback[0].audio, length, start, input, loop));
    const juce::int64 clock = playedSamples.load();
    playedSamples.store (clock + n);
    inputLevel.store (peakOf (input), std::memory_order_relaxed);
    audio2Level.store (0.0f, std::memory_order_relaxed);

    // Read before the clock moves, as the plug-in road does: a preset applied meanwhile waits whole.
    const auto generation = settingsGeneration.load();
    const double tempo = usableTempo (standaloneBpm.load());
    const auto modulatorClock = modulators.advanceStandalone (clockSettings (generation), clock, tempo, engineSampleRate, n);
    processModulatedChunks (currentBlendMode(), input, block, modulatorClock, generation);
    return true;
}

void KorvaneAudioProcessor::stopAtSourceEnd (PlayMode mode, bool rewindClock) noexcept
{
    // Only the mode that ended stops: a mode the user chose meanwhile stays.
    auto expected = mode;
    playMode.compare_exchange_strong (expected, Stopped);
    playPosition.store (0);
    if (rewindClock)
        playedSamples.store (0);
}
