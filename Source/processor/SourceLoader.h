#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/Resampler.h"
#include "processor/StandalonePlayer.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The standalone player's loading thread. It reads each source's sample (a file, or audio in
// memory), converts it to the device's rate a chunk at a time and hands the result to the player,
// away from the message and audio threads, so the player keeps its sample until the new one is
// in. A newer request for a source, or a new device rate, abandons the job in hand at its next
// chunk; a new rate converts every source again from its origin. No allocation failure leaves a
// request unanswered: it becomes a refusal. The thread starts with the first request and stops
// promptly when the loader is destroyed, even inside a file's reader, whose bytes stop coming.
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

    SourceLoader (juce::AudioFormatManager& formats, double deviceRate, Handover handover, Complaint complaint,
                  ThreadStarter startThread = startStandardThread);
    ~SourceLoader();

    static std::thread startStandardThread (std::function<void()> work);

    // Any thread. Makes `origin` the next sample of source 0 or 1; a request still waiting for
    // that source is answered as replaced. A request is refused when no thread can start for it.
    // Throws std::bad_alloc, having changed nothing, when there is no memory to take it.
    void request (int source, StandalonePlayer::Origin origin, Answer answer);
    // Any thread. Every source is converted for this rate from now on; they are silent until then.
    void setRate (double deviceRate);
    // Any thread: whether a source is being read or converted, or waits to be.
    bool busy() const noexcept { return working.load(); }
    // The own rate of the sample source 0 or 1 plays (0 when none).
    double originRate (int source) const;

private:
    struct Job;
    struct Result;
    struct Slot
    {
        StandalonePlayer::Origin playing;
        double playingRate = 0.0, originRate = 0.0;
        // A rate `playing` could not be converted to: not tried again until the rate changes.
        double failedRate = 0.0;
        struct Wanted
        {
            StandalonePlayer::Origin origin;
            Answer answer;
            // Made with the request, so that it is answered even when no memory is left for the reason.
            StandalonePlayer::LoadOutcome outOfMemory;
        };
        std::optional<Wanted> wanted;
        std::atomic<std::uint64_t> requests { 0 };
    };

    void run();
    std::optional<Job> nextJob() const;
    Result convert (const Job& job) const;
    Result convertRecording (const Job& job, const Resampler::Reader& read, int length, int channels, double originRate) const;
    // Whether nothing has made the job's result useless since it began: a newer request, a new rate, the end.
    bool stillWanted (const Job& job) const noexcept;
    void settle (const Job& job, Result& result);
    void answerRequest (const Job& job, Result& result, Slot& slot);
    void followRate (const Job& job, Result& result, Slot& slot);
    // The converted copy goes to the player, and the slot records the rates it was made for.
    void takeConverted (const Job& job, Result& result, Slot& slot);
    // Whether the thread runs, started now if it was not.
    bool threadRuns();
    void wakeForWork();

    juce::AudioFormatManager& formats;
    const Handover handover;
    const Complaint complaint;
    const ThreadStarter startThread;
    // Made once, so that running out of memory can be said without any.
    const juce::String outOfMemory { StandalonePlayer::kNeedsMoreMemory };
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::array<Slot, 2> slots;
    double rate;
    std::atomic<std::uint64_t> rateChanges { 0 };
    std::atomic<bool> stopping { false }, working { false };
    std::thread thread;
};
