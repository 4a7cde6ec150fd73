// The clip capture at the very end of the block road, and the hand-off of a capture between its
// owner (the screenshot runner) and the audio thread.

#include "processor/ClipAudioCapture.h"

#include <thread>

void KorvaneAudioProcessor::ClipAudioCapture::store (const juce::AudioBuffer<float>& block, juce::int64 clockAfterBlock) noexcept
{
    const int n = block.getNumSamples();
    const int capacity = buffer.getNumSamples();
    if (n <= 0 || written >= capacity || clockAfterBlock == lastClock)
        return;
    lastClock = clockAfterBlock;

    // Where in this block the clip's next sample lies; a clip that should have begun earlier
    // continues with the block's first sample.
    const juce::int64 wanted = startSample + written - (clockAfterBlock - n);
    if (wanted >= n)
        return;
    const int offset = (int) std::max<juce::int64> (wanted, 0);
    const int count = std::min (capacity - written, n - offset);

    const bool silent = block.getNumChannels() == 0 || block.hasBeenCleared();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (silent)
            buffer.clear (c, written, count);
        else
            buffer.copyFrom (c, written, block, std::min (c, block.getNumChannels() - 1), offset, count);
    }
    written += count;
}

void KorvaneAudioProcessor::captureClipAudio (ClipAudioCapture& capture, const juce::AudioBuffer<float>& output) noexcept
{
    capture.store (output, playedSamples.load (std::memory_order_relaxed));
}

// The audio thread raises clipCaptureInUse before it loads the pointer and lowers it when done
// (finishBlock); the owner clears the pointer before it looks at the flag. All four accesses are
// sequentially consistent, so a block that still saw the capture is always waited for.
void KorvaneAudioProcessor::publishClipCapture (ClipAudioCapture* capture) noexcept
{
    clipCapture.store (capture, std::memory_order_seq_cst);
}

KorvaneAudioProcessor::ClipAudioCapture* KorvaneAudioProcessor::withdrawClipCapture() noexcept
{
    auto* capture = clipCapture.exchange (nullptr, std::memory_order_seq_cst);
    while (clipCaptureInUse.load (std::memory_order_seq_cst))
        std::this_thread::yield();
    return capture;
}
