#include "processor/SourceLoader.h"

#include "engine/DspGuards.h"
#include "engine/Resampler.h"
#include "processor/SampleFiles.h"

#include <new>
#include <system_error>
#include <utility>

using StandalonePlayer::LoadOutcome;

struct SourceLoader::Job
{
    int source;
    StandalonePlayer::Origin origin;
    bool newSample;
    double rate;
    std::uint64_t requests, rateChanges;
};

// What a job made: a converted source, or why not (the end of a sentence about the sample), or
// nothing when it was abandoned.
struct SourceLoader::Result
{
    StandalonePlayer::Playback converted;
    std::shared_ptr<const SampleOverview> overview;
    double originRate = 0.0;
    juce::String why;
    bool abandoned = false;
};

SourceLoader::SourceLoader (juce::AudioFormatManager& formatsToRead, double deviceRate, Handover handoverToPlayer, Complaint complaintToUser,
                            ThreadStarter threadStarter)
    : formats (formatsToRead), handover (std::move (handoverToPlayer)), complaint (std::move (complaintToUser)),
      startThread (std::move (threadStarter)), rate (deviceRate)
{
}

std::thread SourceLoader::startStandardThread (std::function<void()> work)
{
    return std::thread (std::move (work));
}

SourceLoader::~SourceLoader()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void SourceLoader::request (int source, StandalonePlayer::Origin origin, Answer answer)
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

void SourceLoader::setRate (double deviceRate)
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

double SourceLoader::originRate (int source) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return slots[(size_t) source].originRate;
}

bool SourceLoader::threadRuns()
{
    try
    {
        if (! thread.joinable())
            thread = startThread ([this] { run(); });
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void SourceLoader::wakeForWork()
{
    working = true;
    wake.notify_one();
}

// New samples first, then sources still converted for another rate (unless that rate failed).
std::optional<SourceLoader::Job> SourceLoader::nextJob() const
{
    for (int s = 0; s < (int) slots.size(); ++s)
        if (const auto& slot = slots[(size_t) s]; slot.wanted.has_value())
            return Job { s, slot.wanted->origin, true, rate, slot.requests.load(), rateChanges.load() };
    for (int s = 0; s < (int) slots.size(); ++s)
        if (const auto& slot = slots[(size_t) s]; ! slot.playing.isEmpty() && slot.playingRate != rate && slot.failedRate != rate)
            return Job { s, slot.playing, false, rate, slot.requests.load(), rateChanges.load() };
    return {};
}

void SourceLoader::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        std::optional<Job> job;
        wake.wait (lock, [this, &job] { return stopping || (job = nextJob()).has_value(); });
        if (stopping)
            return;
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
}

bool SourceLoader::stillWanted (const Job& job) const noexcept
{
    return ! stopping.load() && slots[(size_t) job.source].requests.load() == job.requests && rateChanges.load() == job.rateChanges;
}

SourceLoader::Result SourceLoader::convert (const Job& job) const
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
        const auto reader = SampleFiles::open (formats, job.origin.file, keepGoing, refused.why);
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

SourceLoader::Result SourceLoader::convertRecording (const Job& job, const Resampler::Reader& read, int length, int channels,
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

void SourceLoader::settle (const Job& job, Result& result)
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
void SourceLoader::answerRequest (const Job& job, Result& result, Slot& slot)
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

void SourceLoader::takeConverted (const Job& job, Result& result, Slot& slot)
{
    handover (job.source, result.converted, job.newSample);
    slot.playingRate = job.rate;
    slot.originRate = result.originRate;
    slot.failedRate = 0.0;
}

void SourceLoader::followRate (const Job& job, Result& result, Slot& slot)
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
