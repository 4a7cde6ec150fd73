#pragma once

// Counts, per thread and while armed, the calls that can block a real-time thread without touching
// the heap: mutex locks taken (pthread_mutex_lock, which the framework's CriticalSection and
// std::mutex use) and write() system calls (how the framework posts a message to the message
// thread on Linux); and the forced writes to disk (fsync, fdatasync), which hold up any thread,
// the message thread too, until the disk has the data. The test program interposes them and
// forwards to the next definition, the C library's or a sanitizer's, so their behaviour is unchanged.

namespace blockingcalls
{
    void arm() noexcept;
    void disarm() noexcept;
    long mutexLocks() noexcept;
    long writes() noexcept;
    long diskSyncs() noexcept;

    // From now on counts only the calls made by code in [begin, end), for example one loaded
    // library's, leaving out those of the program that loaded it; until countEveryCaller().
    void countOnlyCallersWithin (const void* begin, const void* end) noexcept;
    void countEveryCaller() noexcept;
}
