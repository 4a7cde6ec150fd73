// The standalone player: two sources loaded from files, played dry or through the blend engine,
// looped or once, and the player clock that drives the modulators at the standalone tempo and
// the scripted runs' musical clock. The audio thread is the only writer of the play position and
// the clock; other threads ask it to rewind them.

#include "processor/PluginProcessor.h"

#include "engine/Resampler.h"
#include "processor/BlockLevels.h"
#include "processor/SampleFiles.h"

#include <cmath>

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

    const std::lock_guard<std::mutex> files (sourceFilesMutex);
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || sampleRate == playbackRate)
        return;

    // The sources follow the device's new rate; position and clock keep their place in time.
    // prepareToPlay never runs while a block does, so they are written here directly.
    const double ratio = sampleRate / playbackRate;
    for (int i = 0; i < (int) sourceFiles.size(); ++i)
    {
        juce::AudioBuffer<float> playback;
        Resampler::convert (sourceFiles[(size_t) i].buffer, sourceFiles[(size_t) i].sampleRate, playback, sampleRate);
        const juce::SpinLock::ScopedLockType lock (sourceLock);
        std::swap (playbackBuffer (i), playback);
    }
    playPosition.store ((int) std::llround (playPosition.load() * ratio));
    playedSamples.store (std::llround ((double) playedSamples.load() * ratio));
    playbackRate = sampleRate;
}

void KorvaneAudioProcessor::releaseResources()
{
    audioDeviceOpen.store (false);
}

bool KorvaneAudioProcessor::isAudioDeviceOpen() const noexcept
{
    return audioDeviceOpen.load();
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
    if (buffer.getNumSamples() > 0)
    {
        if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
            return juce::Result::fail ("The sample has no usable sample rate and was not loaded.");
        if (buffer.getNumSamples() / sampleRate > SampleFiles::kMaxSeconds)
            return juce::Result::fail ("The sample is longer than 10 minutes, the most the player takes, and was not loaded.");
    }

    StandalonePlayer::SourceFile file;
    file.buffer.makeCopyOf (buffer);
    file.sampleRate = sampleRate;

    // Converted here, off the audio thread; the spin lock is held only to swap the buffers in.
    const std::lock_guard<std::mutex> files (sourceFilesMutex);
    juce::AudioBuffer<float> playback;
    Resampler::convert (file.buffer, sampleRate, playback, playbackRate);
    {
        const juce::SpinLock::ScopedLockType lock (sourceLock);
        std::swap (playbackBuffer (index), playback);
        // Posted under the lock, so the first block that plays the new source also rewinds to its start.
        positionRewind.post();
        if (index == 0)
            clockRewind.post();
    }
    std::swap (sourceFiles[(size_t) index], file);
    return juce::Result::ok();
}

juce::AudioBuffer<float>& KorvaneAudioProcessor::playbackBuffer (int index) noexcept
{
    return index == 0 ? audio1Buffer : audio2Buffer;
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
    return audio1Buffer.getNumSamples();
}

double KorvaneAudioProcessor::getSourceFileSampleRate (int source) const
{
    const std::lock_guard<std::mutex> files (sourceFilesMutex);
    return source == 1 || source == 2 ? sourceFiles[(size_t) source - 1].sampleRate : 0.0;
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

    const juce::AudioBuffer<float>* source = mode == Audio2 ? &audio2Buffer
                                           : mode == Blended || mode == Audio1 ? &audio1Buffer
                                                                               : nullptr;
    const int length = source != nullptr ? source->getNumSamples() : 0;
    // An empty source keeps the player silent, not stopped.
    if (length == 0)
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

bool KorvaneAudioProcessor::renderDry (juce::AudioBuffer<float>& block, PlayMode mode, int start, int length, bool loop) noexcept
{
    const int next = fillFromSource (playbackBuffer (mode == Audio2 ? 1 : 0), length, start, block, loop);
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
    playPosition.store (fillFromSource (audio1Buffer, length, start, input, loop));
    const juce::int64 clock = playedSamples.load();
    playedSamples.store (clock + n);
    inputLevel.store (peakOf (input), std::memory_order_relaxed);
    audio2Level.store (0.0f, std::memory_order_relaxed);

    // Read before the clock moves, as the plug-in road does: a preset applied meanwhile waits whole.
    const auto generation = settingsGeneration.load();
    const double tempo = usableTempo (standaloneBpm.load());
    const auto modulatorClock = modulators.advanceStandalone (clock, tempo, engineSampleRate, n);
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
