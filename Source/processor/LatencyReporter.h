#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Tells the host the processor's latency, never from the audio thread: the framework's report takes
// the processor's listener lock and the plug-in wrapper posts a message, so the audio thread only
// works out the latency of its own block. A change made on the message thread (the mode menu, a
// dial, a preset, host state) is reported at once; one the message thread does not see being made
// (host automation, a step edit widening a modulator's reach) within a tick of the timer, which
// compares the latency the settings call for with the one reported.
class LatencyReporter : private juce::Timer,
                        private juce::AudioProcessorValueTreeState::Listener
{
public:
    // latencyNow: the latency the current settings call for, from lock-free reads only.
    // watchedIds: the parameters whose change may change it.
    LatencyReporter (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                     juce::StringArray watchedIds, std::function<int()> latencyNow);
    ~LatencyReporter() override;

    // Tells the host what the settings call for now, unless reports are held. Any thread but the
    // audio thread (prepareToPlay reports too: many hosts read the latency only when they activate).
    void reportNow();

    // Held while a preset or host state sets many parameters one by one, so the host never hears
    // of a latency that belongs to half of it; the last release reports once.
    void holdReports() noexcept;
    void releaseReports();

private:
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void reportIfOnMessageThread();

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const juce::StringArray watched;
    const std::function<int()> latencyNow;
    std::atomic<int> holds { 0 };

    JUCE_DECLARE_NON_COPYABLE (LatencyReporter)
};
