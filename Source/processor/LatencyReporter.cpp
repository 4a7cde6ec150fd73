/*
 * Keeps the latency known to the host in step with the settings, recomputing it through a
 * callback. Parameter changes made on the message thread report at once, and a timer picks up the
 * rest. A count of holds suppresses both paths.
 */
#include "processor/LatencyReporter.h"

namespace
{
    // How often a change the message thread did not see being made is looked for.
    constexpr int kPollMilliseconds = 50;
}

LatencyReporter::LatencyReporter (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& tree,
                                  juce::StringArray watchedIds, std::function<int()> latencyForSettings)
    : processor (owner), parameters (tree), watched (std::move (watchedIds)), latencyNow (std::move (latencyForSettings))
{
    for (const auto& id : watched)
        parameters.addParameterListener (id, this);
    startTimer (kPollMilliseconds);
}

LatencyReporter::~LatencyReporter()
{
    stopTimer();
    for (const auto& id : watched)
        parameters.removeParameterListener (id, this);
}

void LatencyReporter::reportNow()
{
    // A report skipped here is not queued; the next one computes the latency afresh.
    if (holds.load() == 0)
        processor.setLatencySamples (latencyNow());
}

void LatencyReporter::reportIfOnMessageThread()
{
    // On the audio thread (host automation) the timer reports instead.
    if (juce::MessageManager::existsAndIsCurrentThread())
        reportNow();
}

void LatencyReporter::timerCallback()
{
    reportNow();
}

void LatencyReporter::parameterChanged (const juce::String&, float)
{
    reportIfOnMessageThread();
}

void LatencyReporter::holdReports() noexcept
{
    ++holds;
}

void LatencyReporter::releaseReports()
{
    // Holds nest, so only the last release reports. Each release needs an earlier hold, as a
    // negative count would also block reports.
    if (--holds == 0)
        reportIfOnMessageThread();
}
