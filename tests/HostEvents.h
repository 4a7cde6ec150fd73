#pragma once

// Counts what a host hears from a processor: parameter changes, gestures, and latency changes, with
// those told from a thread other than the message thread (where a host may not take them). Listens
// to any processor: the plug-in's own, or the built plug-in loaded in a host.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

struct HostEvents : juce::AudioProcessorListener
{
    std::atomic<int> parameterChanges { 0 }, gesturesBegun { 0 }, gesturesEnded { 0 };
    std::atomic<int> latencyChanges { 0 }, latencyChangesOffTheMessageThread { 0 };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        ++latencyChanges;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++latencyChangesOffTheMessageThread;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }
};
