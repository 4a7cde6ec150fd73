#include "processor/SourceLoader.h"

#include "engine/DspGuards.h"
#include "engine/Resampler.h"
#include "processor/SampleFiles.h"

#include <new>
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

SourceLoader::SourceLoader (juce::AudioFormatManager& formatsToRead, double deviceRate, Handover handoverToPlayer, Complaint complaintToUser)
    : formats (formatsToRead), handover (std::move (handoverToPlayer)), complaint (std::move (complaintToUser)), rate (deviceRate)
{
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
    const std::lock_guard<std::mutex> lock (mutex);
    startThread();
    auto& slot = slots[(size_t) source];
    if (slot.wanted.has_value())
        slot.wanted->answer ({ LoadOutcome::Kind::replaced, {}, {} });
    slot.wanted = Slot::Wanted { std::move (origin), std::move (answer) };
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
    if (nextJob().has_value())
    {
        startThread();
        wakeForWork();
    }
}

double SourceLoader::originRate (int source) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return slots[(size_t) source].originRate;
}

void SourceLoader::startThread()
{
    if (! thread.joinable())
        thread = std::thread ([this] { run(); });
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
            // No memory left even to send the answer; the next request finds the loader working.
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
        const auto read = [&reader] (int start, int count, juce::AudioBuffer<float>& into)
        {
            return reader->read (into.getArrayOfWritePointers(), into.getNumChannels(), start, count);
        };
        return convertRecording (job, read, (int) reader->lengthInSamples,
                                 std::min ((int) reader->numChannels, SampleFiles::kMostChannels), reader->sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        Result refused;
        refused.why = "needs more memory than is free";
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
    auto& slot = slots[(size_t) job.source];
    // A newer request or rate makes the next job; this one's result is let go.
    if (result.abandoned || slot.requests.load() != job.requests || rateChanges.load() != job.rateChanges)
        return;

    // Taken out before it is answered: an answer that fails for want of memory is not asked again.
    const auto answer = job.newSample ? std::exchange (slot.wanted, std::nullopt)->answer : Answer();
    if (result.why.isNotEmpty())
    {
        if (job.newSample)
        {
            answer ({ LoadOutcome::Kind::refused, job.origin.refusal (result.why), {} });
            return;
        }
        slot.failedRate = job.rate;
        complaint (job.origin.name() + " could not follow the device's new sample rate (it " + result.why
                   + ") and stays silent until it is loaded again.");
        return;
    }

    handover (job.source, result.converted, job.newSample);
    slot.playing = job.origin;
    slot.playingRate = job.rate;
    slot.originRate = result.originRate;
    slot.failedRate = 0.0;
    if (job.newSample)
        answer ({ LoadOutcome::Kind::loaded, {}, std::move (result.overview) });
}
