#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// What a stretch of work did on the processing thread: heap allocations and frees, mutex locks
// taken and write() calls (each message posted to the message thread is one).
struct RealtimeCounts
{
    long allocations = 0, frees = 0, mutexLocks = 0, writes = 0;
};

// A host's audio thread. The test's thread, the message thread, hands it one job at a time and
// dispatches messages until the job is done, so the plug-in sees a processing thread beside a
// running message thread, as in a host. Counting is armed on the processing thread only, and only
// inside counted jobs.
class ProcessingThread
{
public:
    ProcessingThread();
    ~ProcessingThread();
    ProcessingThread (const ProcessingThread&) = delete;
    ProcessingThread& operator= (const ProcessingThread&) = delete;

    // Runs work on the processing thread, uncounted; returns when it is done.
    void run (const std::function<void()>& work);

    // Runs work on the processing thread with every counter armed; returns what they saw.
    RealtimeCounts count (const std::function<void()>& work);

private:
    void hand (const std::function<void()>& work, bool countIt);
    void serve();

    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
    bool counted = false, stopping = false;
    RealtimeCounts lastCounts;
    std::thread thread;
};
