#pragma once

#include "processor/PluginProcessor.h"

// The processed output of a screenshot clip, filled by the audio thread while the clip records.
// The screenshot runner owns it: sizes and clears `buffer`, sets `startSample`, `written` = 0 and
// `lastClock` = -1, then publishes it through the processor (publishClipCapture) and takes it back
// (withdrawClipCapture) before it reads or frees it.
struct KorvaneAudioProcessor::ClipAudioCapture
{
    juce::AudioBuffer<float> buffer;   // capacity: its channels and length
    juce::int64 startSample = 0;       // player clock at the clip's first sample
    int written = 0;                   // samples stored so far
    juce::int64 lastClock = -1;        // player clock after the last block stored

    // Audio thread: stores the part of a block that belongs to the clip. `clockAfterBlock` is the
    // player clock once the block has played, so the block holds clock samples
    // clockAfterBlock - n .. clockAfterBlock - 1.
    void store (const juce::AudioBuffer<float>& block, juce::int64 clockAfterBlock) noexcept;
};
