#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/StandalonePlayer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The standalone player's loading thread. It reads each source's sample (a file, or audio in
// memory), converts it to the device's rate a chunk at a time and hands the result to the player,
// away from the message and audio threads, so the player keeps its sample until the new one is
// in. A newer request for a source, or a new device rate, abandons the job in hand at its next
// chunk; a new rate converts every source again from its origin. No allocation failure leaves a
// request unanswered: it becomes a refusal. The thread starts with the first request and stops
// promptly when the loader is destroyed, even inside a file's reader, whose bytes stop coming.
// A reader that ignores that and never returns does not hold the loader's end: see ~SourceLoader.
class SourceLoader
{
public:
    // Puts a converted source (0 or 1) into the player, on the loading thread; `newSample` is
    // false when it is the same sample converted for a new device rate. It may swap `converted`
    // with what the player had; the loader frees that.
    using Handover = std::function<void (int source, StandalonePlayer::Playback& converted, bool newSample)>;
    // Tells the user, from the loading thread, that a source could not follow a new device rate.
    using Complaint = std::function<void (const juce::String& message)>;
    // Told once how a request ended, on the loading thread (or on the caller's, when the thread
    // cannot start). It must not call back into the loader.
    using Answer = StandalonePlayer::LoadCallback;
    // Starts the loading thread running `work`; throws std::system_error when no thread can start.
    using ThreadStarter = std::function<std::thread (std::function<void()> work)>;

    // The longest the loader's end waits for its thread.
    static constexpr std::chrono::seconds kMostWaitForThread { 1 };

    // The thread reads with `formats`, which it shares: they stay while it runs.
    SourceLoader (std::shared_ptr<juce::AudioFormatManager> formats, double deviceRate, Handover handover, Complaint complaint,
                  ThreadStarter startThread = startStandardThread);
    // Stops the thread and waits for it, at most kMostWaitForThread. A thread still inside a reader
    // then is let go to end by itself: it keeps what it works with (the formats, the sources'
    // origins) alive, and it never calls the handover, the complaint or an answer again, nor
    // touches anything else of its owner. Requests still waiting are never answered.
    ~SourceLoader();

    static std::thread startStandardThread (std::function<void()> work);

    // Any thread. Makes `origin` the next sample of source 0 or 1; a request still waiting for
    // that source is answered as replaced. A request is refused when no thread can start for it.
    // Throws std::bad_alloc, having changed nothing, when there is no memory to take it.
    void request (int source, StandalonePlayer::Origin origin, Answer answer);
    // Any thread. Every source is converted for this rate from now on; they are silent until then.
    void setRate (double deviceRate);
    // Any thread: whether a source is being read or converted, or waits to be.
    bool busy() const noexcept;
    // The own rate of the sample source 0 or 1 plays (0 when none).
    double originRate (int source) const;

    // The loading threads of this process that are still running, those let go by loaders
    // already destroyed among them.
    static int runningThreads() noexcept;

private:
    class Work;
    const std::shared_ptr<Work> work;
};
