/*
 * Defines pthread_mutex_lock, write, fsync and fdatasync in the test program itself, so calls that
 * resolve to these symbols arrive here first. Each checks the thread's armed flag and its own
 * return address, raises that thread's counter if both fit, then forwards the arguments and hands
 * back the result. Counters and flag are per thread, so arming, the measured work and the reading
 * belong on one thread; the caller range is shared by all threads.
 */
#include "BlockingCallCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    thread_local bool armed = false;
    thread_local long locks = 0;
    thread_local long written = 0;
    thread_local long synced = 0;

    std::atomic<std::uintptr_t> callersBegin { 0 };
    std::atomic<std::uintptr_t> callersEnd { UINTPTR_MAX };

    // Whether an armed thread's call, made from the given return address, counts.
    inline bool counts (const void* caller) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (caller);
        return armed && address >= callersBegin.load (std::memory_order_relaxed)
                     && address < callersEnd.load (std::memory_order_relaxed);
    }

    // The definition this program's interposer hides (the C library's, or a sanitizer's interceptor,
    // which must still see every call). Looked up on first use: a lock can be taken before main.
    template <typename Function>
    Function next (std::atomic<Function>& cached, const char* name) noexcept
    {
        // Threads racing through the first lookup find the same symbol and store the same pointer,
        // so no mutex is needed; taking one would re-enter the interposer.
        auto f = cached.load (std::memory_order_acquire);
        if (f == nullptr)
        {
            // RTLD_NEXT searches after this object; a default lookup could return the interposer
            // itself and recurse without end.
            f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
            if (f == nullptr)
                std::abort();
            cached.store (f, std::memory_order_release);
        }
        return f;
    }

    using LockFunction = int (*) (pthread_mutex_t*);
    using WriteFunction = ssize_t (*) (int, const void*, size_t);
    using SyncFunction = int (*) (int);
    std::atomic<LockFunction> nextLock { nullptr };
    std::atomic<WriteFunction> nextWrite { nullptr };
    std::atomic<SyncFunction> nextFsync { nullptr }, nextFdatasync { nullptr };
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // The return address has to be read here, in the interposer's own frame, to point into the
        // code that asked for the lock.
        if (counts (__builtin_return_address (0)))
            ++locks;
        return next (nextLock, "pthread_mutex_lock") (mutex);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        // Counted before forwarding, so a failed write counts too, and by call, not by bytes.
        if (counts (__builtin_return_address (0)))
            ++written;
        return next (nextWrite, "write") (fd, data, size);
    }

    int fsync (int fd)
    {
        if (counts (__builtin_return_address (0)))
            ++synced;
        return next (nextFsync, "fsync") (fd);
    }

    int fdatasync (int fd)
    {
        if (counts (__builtin_return_address (0)))
            ++synced;
        return next (nextFdatasync, "fdatasync") (fd);
    }
}

namespace blockingcalls
{
    void arm() noexcept
    {
        locks = 0;
        written = 0;
        synced = 0;
        armed = true;
    }

    // The counts stay readable until this thread arms again.
    void disarm() noexcept { armed = false; }

    long mutexLocks() noexcept { return locks; }

    long writes() noexcept { return written; }

    long diskSyncs() noexcept { return synced; }

    void countOnlyCallersWithin (const void* begin, const void* end) noexcept
    {
        callersBegin.store (reinterpret_cast<std::uintptr_t> (begin), std::memory_order_relaxed);
        callersEnd.store (reinterpret_cast<std::uintptr_t> (end), std::memory_order_relaxed);
    }

    void countEveryCaller() noexcept { countOnlyCallersWithin (nullptr, reinterpret_cast<const void*> (UINTPTR_MAX)); }
}
