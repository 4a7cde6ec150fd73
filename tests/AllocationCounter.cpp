#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
    // Per thread, so framework threads running beside a test never disturb its count.
    thread_local bool armed = false;
    thread_local long allocated = 0;
    thread_local long freed = 0;

    // For all threads: work measured may hand allocations to threads of its own. Outside a measure
    // an allocation costs one relaxed load more.
    std::atomic<bool> measuring { false };
    std::atomic<long long> liveBytes { 0 };
    std::atomic<long long> peakLiveBytes { 0 };

    inline void noteAllocation() noexcept
    {
        if (armed)
            ++allocated;
    }

    inline void noteFree (const volatile void* p) noexcept
    {
        if (armed && p != nullptr)
            ++freed;
    }

    inline bool measuringHeap() noexcept { return measuring.load (std::memory_order_relaxed); }

    void noteLiveBytes (long long change) noexcept
    {
        const auto now = liveBytes.fetch_add (change, std::memory_order_relaxed) + change;
        auto highest = peakLiveBytes.load (std::memory_order_relaxed);
        while (now > highest && ! peakLiveBytes.compare_exchange_weak (highest, now, std::memory_order_relaxed))
        {
        }
    }
}

#if BRIMVALE_ALLOCATIONS_THROUGH_SANITIZER_HOOKS

// The sanitizer's runtime owns malloc and free: replacing either breaks it (the runtime sees frees
// of memory it never handed out). It reports every allocation and free, operator new and delete
// included, to hooks instead. GCC ships no header that declares the installer.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size (const volatile void*);

namespace
{
    void onAllocation (const volatile void*, std::size_t size)
    {
        noteAllocation();
        if (measuringHeap())
            noteLiveBytes ((long long) size);
    }

    // Called before the block is released, while the runtime still knows its size.
    void onFree (const volatile void* p)
    {
        noteFree (p);
        if (measuringHeap() && p != nullptr)
            noteLiveBytes (-(long long) __sanitizer_get_allocated_size (p));
    }

    // Installed before main, ahead of every test; a runtime that refuses would leave the counts at zero.
    const bool counting = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
}

#else

namespace
{
    constexpr bool counting = true;
}

// glibc's own entry points, so the replacements below can forward without recursing.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // A block's size as glibc made it, counted alike when it is allocated and when it is freed.
    long long measuredSize (void* p) noexcept
    {
        return measuringHeap() && p != nullptr ? (long long) malloc_usable_size (p) : 0;
    }

    void* measured (void* p) noexcept
    {
        if (const auto size = measuredSize (p))
            noteLiveBytes (size);
        return p;
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();
        if (void* p = measured (__libc_malloc (size == 0 ? 1 : size)))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        if (void* p = measured (__libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size)))
            return p;
        throw std::bad_alloc();
    }

    void* allocateNoThrow (std::size_t size) noexcept
    {
        noteAllocation();
        return measured (__libc_malloc (size == 0 ? 1 : size));
    }

    void* allocateAlignedNoThrow (std::size_t size, std::align_val_t alignment) noexcept
    {
        noteAllocation();
        return measured (__libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size));
    }

    void release (void* p) noexcept
    {
        noteFree (p);
        if (const auto size = measuredSize (p))
            noteLiveBytes (-size);
        __libc_free (p);
    }
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return measured (__libc_malloc (size));
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return measured (__libc_calloc (count, size));
    }

    // The old block is gone when a new one came back, or when the size asked for was 0.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        const auto before = measuredSize (p);
        void* result = __libc_realloc (p, size);
        if (result != nullptr || size == 0)
            noteLiveBytes (measuredSize (result) - before);
        return result;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return measured (__libc_memalign (alignment, size));
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        noteAllocation();
        *result = measured (__libc_memalign (alignment, size));
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* p) { release (p); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t al) { return allocateAligned (size, al); }
void* operator new[] (std::size_t size, std::align_val_t al) { return allocateAligned (size, al); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow (size, al); }
void* operator new[] (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow (size, al); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

#endif

namespace allocations
{
    void arm() noexcept
    {
        // Counting that cannot see the heap would let every no-allocation check pass unseen.
        if (! counting)
            std::abort();
        allocated = 0;
        freed = 0;
        armed = true;
    }

    void disarm() noexcept { armed = false; }

    long count() noexcept { return allocated; }

    long frees() noexcept { return freed; }

    PeakHeapGrowth::PeakHeapGrowth() noexcept
    {
        if (! counting)
            std::abort();
        liveBytes = 0;
        peakLiveBytes = 0;
        measuring = true;
    }

    PeakHeapGrowth::~PeakHeapGrowth() { measuring = false; }

    long long PeakHeapGrowth::bytes() const noexcept { return peakLiveBytes.load(); }
}
