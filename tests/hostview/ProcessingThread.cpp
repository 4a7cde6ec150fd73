#include "ProcessingThread.h"

#include "AllocationCounter.h"
#include "BlockingCallCounter.h"

#include <juce_events/juce_events.h>

ProcessingThread::ProcessingThread() : thread ([this] { serve(); }) {}

ProcessingThread::~ProcessingThread()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void ProcessingThread::run (const std::function<void()>& work) { hand (work, false); }

RealtimeCounts ProcessingThread::count (const std::function<void()>& work)
{
    hand (work, true);
    return lastCounts;
}

void ProcessingThread::hand (const std::function<void()>& work, bool countIt)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        job = &work;
        counted = countIt;
    }
    changed.notify_all();

    // The test's thread is the message thread, and like a host's it keeps dispatching while the
    // job runs: work that needs it (the framework's MessageManagerLock) can finish.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (job == nullptr)
                return;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

void ProcessingThread::serve()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        changed.wait (lock, [this] { return job != nullptr || stopping; });
        if (stopping)
            return;

        // The hand-over lock is released while the job runs: only the job's own calls are counted.
        const auto& work = *job;
        const bool countIt = counted;
        lock.unlock();
        if (countIt)
        {
            allocations::arm();
            blockingcalls::arm();
            work();
            blockingcalls::disarm();
            allocations::disarm();
            lastCounts = { allocations::count(), allocations::frees(), blockingcalls::mutexLocks(), blockingcalls::writes() };
        }
        else
        {
            work();
        }
        lock.lock();
        job = nullptr;
    }
}
