#include "processor/SourceLoader.h"

#include "engine/DspGuards.h"
#include "engine/Resampler.h"
#include "processor/SampleFiles.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

using StandalonePlayer::LoadOutcome;

namespace
{
    std::atomic<int> threadsRunning { 0 };
}

// What the loading thread works with, shared by the loader and its thread, so that a thread let go
// at the loader's end keeps it for as long as it runs. What reaches the loader's owner (the
// handover, the complaint, the answers) is taken out of it at that end, under its lock.
class SourceLoader::Work : public std::enable_shared_from_this<Work>
{
public:
    Work (std::shared_ptr<juce::AudioFormatManager> formatsToRead, double deviceRate, Handover handoverToPlayer,
          Complaint complaintToUser, ThreadStarter threadStarter)
        : formats (std::move (formatsToRead)), handover (std::move (handoverToPlayer)), complaint (std::move (complaintToUser)),
          startThread (std::move (threadStarter)), rate (deviceRate)
    {
    }

    void request (int source, StandalonePlayer::Origin origin, Answer answer);
    void setRate (double deviceRate);
    bool busy() const noexcept { return working.load(); }
    double originRate (int source) const;
    void end();

private:
    struct Job
    {
        int source;
        StandalonePlayer::Origin origin;
        bool newSample;
        double rate;
        std::uint64_t requests, rateChanges;
    };

    // What a job made: a converted source, or why not (the end of a sentence about the sample), or
    // nothing when it was abandoned.
    struct Result
    {
        StandalonePlayer::Playback converted;
        std::shared_ptr<const SampleOverview> overview;
        double originRate = 0.0;
        juce::String why;
        bool abandoned = false;
    };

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

    // Everything through which the thread reaches the loader's owner.
    struct Callbacks
    {
        Handover handover;
        Complaint complaint;
        std::array<std::optional<Slot::Wanted>, 2> wanted;
    };

    // The thread's whole life, through which it co-owns the work.
    static void runUntilTheEnd (std::shared_ptr<Work> owner);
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
    // Under the lock, at the end: the callbacks leave, to be destroyed on the loader's side.
    Callbacks takeCallbacks();
    // Whether the thread has left its work within the loader's wait.
    bool threadEndsInTime();

    const std::shared_ptr<juce::AudioFormatManager> formats;
    Handover handover;
    Complaint complaint;
    const ThreadStarter startThread;
    // Made once, so that running out of memory can be said without any.
    const juce::String outOfMemory { StandalonePlayer::kNeedsMoreMemory };
    mutable std::mutex mutex;
    std::condition_variable wake, ended;
    std::array<Slot, 2> slots;
    double rate;
    std::atomic<std::uint64_t> rateChanges { 0 };
    std::atomic<bool> stopping { false }, working { false };
    bool runEnded = false;
    std::thread thread;
};

//==============================================================================
SourceLoader::SourceLoader (std::shared_ptr<juce::AudioFormatManager> formats, double deviceRate, Handover handover,
                            Complaint complaint, ThreadStarter startThread)
    : work (std::make_shared<Work> (std::move (formats), deviceRate, std::move (handover), std::move (complaint), std::move (startThread)))
{
}

SourceLoader::~SourceLoader()
{
    work->end();
}

std::thread SourceLoader::startStandardThread (std::function<void()> threadWork)
{
    return std::thread (std::move (threadWork));
}

void SourceLoader::request (int source, StandalonePlayer::Origin origin, Answer answer)
{
    work->request (source, std::move (origin), std::move (answer));
}

void SourceLoader::setRate (double deviceRate)
{
    work->setRate (deviceRate);
}

bool SourceLoader::busy() const noexcept
{
    return work->busy();
}

double SourceLoader::originRate (int source) const
{
    return work->originRate (source);
}

int SourceLoader::runningThreads() noexcept
{
    return threadsRunning.load();
}

//==============================================================================
void SourceLoader::Work::end()
{
    Callbacks released;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        released = takeCallbacks();
    }
    wake.notify_all();
    if (! thread.joinable())
        return;
    if (threadEndsInTime())
        thread.join();
    else
        thread.detach();
}

SourceLoader::Work::Callbacks SourceLoader::Work::takeCallbacks()
{
    Callbacks taken { std::exchange (handover, nullptr), std::exchange (complaint, nullptr), {} };
    for (size_t s = 0; s < slots.size(); ++s)
        taken.wanted[s] = std::exchange (slots[s].wanted, std::nullopt);
    return taken;
}

bool SourceLoader::Work::threadEndsInTime()
{
    std::unique_lock<std::mutex> lock (mutex);
    return ended.wait_for (lock, kMostWaitForThread, [this] { return runEnded; });
}

void SourceLoader::Work::request (int source, StandalonePlayer::Origin origin, Answer answer)
{
    // Everything the request needs is made before anything changes.
    const auto outOfMemoryRefusal = origin.refusal (outOfMemory);
    Slot::Wanted wanted { std::move (origin), std::move (answer), { LoadOutcome::Kind::refused, outOfMemoryRefusal, {} } };

    const std::lock_guard<std::mutex> lock (mutex);
    if (! threadRuns())
    {
        wanted.answer ({ LoadOutcome::Kind::refused, wanted.origin.refusal ("could not be read: no thread could be started for it"), {} });
        return;
    }
    auto& slot = slots[(size_t) source];
    if (slot.wanted.has_value())
        slot.wanted->answer ({ LoadOutcome::Kind::replaced, {}, {} });
    slot.wanted = std::move (wanted);
    ++slot.requests;
    wakeForWork();
}

void SourceLoader::Work::setRate (double deviceRate)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (deviceRate == rate)
        return;
    rate = deviceRate;
    ++rateChanges;
    // Every source came in through a request, which started the thread, and the thread runs until
    // the loader goes: a new rate never starts it, so no failure to start reaches the device's prepare.
    if (nextJob().has_value())
        wakeForWork();
}

double SourceLoader::Work::originRate (int source) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return slots[(size_t) source].originRate;
}

bool SourceLoader::Work::threadRuns()
{
    if (thread.joinable())
        return true;
    // Counted from before it starts until it has let go of the work, so no part of its run goes uncounted.
    ++threadsRunning;
    try
    {
        thread = startThread ([owner = shared_from_this()]() mutable { runUntilTheEnd (std::move (owner)); });
        return true;
    }
    catch (const std::system_error&)
    {
        --threadsRunning;
        return false;
    }
    catch (...)
    {
        --threadsRunning;
        throw;
    }
}

void SourceLoader::Work::runUntilTheEnd (std::shared_ptr<Work> owner)
{
    owner->run();
    // The work may end here, when the loader has let this thread go; nothing of it is touched after.
    owner.reset();
    --threadsRunning;
}

void SourceLoader::Work::wakeForWork()
{
    working = true;
    wake.notify_one();
}

// New samples first, then sources still converted for another rate (unless that rate failed).
std::optional<SourceLoader::Work::Job> SourceLoader::Work::nextJob() const
{
    for (int s = 0; s < (int) slots.size(); ++s)
        if (const auto& slot = slots[(size_t) s]; slot.wanted.has_value())
            return Job { s, slot.wanted->origin, true, rate, slot.requests.load(), rateChanges.load() };
    for (int s = 0; s < (int) slots.size(); ++s)
        if (const auto& slot = slots[(size_t) s]; ! slot.playing.isEmpty() && slot.playingRate != rate && slot.failedRate != rate)
            return Job { s, slot.playing, false, rate, slot.requests.load(), rateChanges.load() };
    return {};
}

void SourceLoader::Work::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        std::optional<Job> job;
        wake.wait (lock, [this, &job] { return stopping || (job = nextJob()).has_value(); });
        if (stopping)
            break;
        lock.unlock();
        auto result = convert (*job);
        lock.lock();
        // Done under the lock, so that whoever sees the loader idle also finds the source handed
        // over and its answer sent.
        try
        {
            settle (*job, result);
        }
        catch (const std::bad_alloc&)
        {
            // The player's answer or message found no memory to travel: the job is settled all the same.
        }
        working = nextJob().has_value();
    }
    runEnded = true;
    ended.notify_all();
}

bool SourceLoader::Work::stillWanted (const Job& job) const noexcept
{
    return ! stopping.load() && slots[(size_t) job.source].requests.load() == job.requests && rateChanges.load() == job.rateChanges;
}

SourceLoader::Work::Result SourceLoader::Work::convert (const Job& job) const
{
    const auto keepGoing = [this, &job] { return stillWanted (job); };
    try
    {
        if (job.origin.audio != nullptr)
        {
            const auto& audio = *job.origin.audio;
            const auto read = [&audio] (int start, int count, juce::AudioBuffer<float>& into)
            {
                for (int c = 0; c < into.getNumChannels(); ++c)
                    into.copyFrom (c, 0, audio, c, start, count);
                return true;
            };
            return convertRecording (job, read, audio.getNumSamples(), std::min (audio.getNumChannels(), SampleFiles::kMostChannels),
                                     job.origin.audioRate);
        }

        Result refused;
        const auto reader = SampleFiles::open (*formats, job.origin.file, keepGoing, refused.why);
        if (reader == nullptr)
        {
            refused.abandoned = ! stillWanted (job);
            return refused;
        }
        // A reader may report success on a damaged file without writing every sample it was asked
        // for: what it leaves is silence, never what the memory held before.
        const auto read = [&reader] (int start, int count, juce::AudioBuffer<float>& into)
        {
            into.clear();
            return reader->read (into.getArrayOfWritePointers(), into.getNumChannels(), start, count);
        };
        return convertRecording (job, read, (int) reader->lengthInSamples,
                                 std::min ((int) reader->numChannels, SampleFiles::kMostChannels), reader->sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        Result refused;
        refused.why = outOfMemory;
        return refused;
    }
}

SourceLoader::Work::Result SourceLoader::Work::convertRecording (const Job& job, const Resampler::Reader& read, int length, int channels,
                                                     double originRate) const
{
    Result result;
    result.originRate = originRate;
    result.converted.rate = job.rate;
    if (length > 0 && Resampler::convertedLength (length, originRate, job.rate) == 0)
    {
        result.why = "cannot be converted to the device's sample rate";
        return result;
    }
    if (! Resampler::convert (read, length, channels, originRate, result.converted.audio, job.rate, [this, &job] { return stillWanted (job); }))
    {
        result.abandoned = ! stillWanted (job);
        result.why = "could not be read to the end";
        return result;
    }
    // Garbage in a file of float samples never reaches the audio thread.
    for (int c = 0; c < result.converted.audio.getNumChannels(); ++c)
        guard::zeroNonFinite (result.converted.audio.getWritePointer (c), result.converted.audio.getNumSamples());
    if (job.newSample)
        result.overview = std::make_shared<const SampleOverview> (SampleOverview::of (result.converted.audio));
    return result;
}

void SourceLoader::Work::settle (const Job& job, Result& result)
{
    // A newer request or rate makes the next job, and the end makes none; this one's result is let go.
    if (result.abandoned || ! stillWanted (job))
        return;
    auto& slot = slots[(size_t) job.source];
    if (job.newSample)
        answerRequest (job, result, slot);
    else
        followRate (job, result, slot);
}

// The answer is made before the request is taken out, and the one made with the request stands in
// when there is no memory for the reason: every request is answered, once.
void SourceLoader::Work::answerRequest (const Job& job, Result& result, Slot& slot)
{
    LoadOutcome outcome { LoadOutcome::Kind::loaded, {}, std::move (result.overview) };
    if (result.why.isNotEmpty())
    {
        try
        {
            outcome = { LoadOutcome::Kind::refused, job.origin.refusal (result.why), {} };
        }
        catch (const std::bad_alloc&)
        {
            outcome = slot.wanted->outOfMemory;
        }
    }
    else
    {
        takeConverted (job, result, slot);
        slot.playing = job.origin;
    }

    const auto answer = std::move (slot.wanted->answer);
    slot.wanted.reset();
    answer (outcome);
}

void SourceLoader::Work::takeConverted (const Job& job, Result& result, Slot& slot)
{
    handover (job.source, result.converted, job.newSample);
    slot.playingRate = job.rate;
    slot.originRate = result.originRate;
    slot.failedRate = 0.0;
}

void SourceLoader::Work::followRate (const Job& job, Result& result, Slot& slot)
{
    if (result.why.isEmpty())
    {
        takeConverted (job, result, slot);
        return;
    }
    // Marked before the user is told, so that a message that fails for want of memory does not
    // bring the same conversion round again.
    slot.failedRate = job.rate;
    complaint (job.origin.name() + " could not follow the device's new sample rate (it " + result.why
               + ") and stays silent until it is loaded again.");
}
