#pragma once

// Counts heap allocations and frees made by the current thread while a counter is armed, and
// measures the peak of the heap all threads hold while a measure lasts. In a plain build the test
// program replaces the global operator new and delete family and interposes malloc, calloc,
// realloc, the aligned forms and free (the framework's buffers allocate through malloc), so every
// way into the heap is seen. Under a sanitizer, whose runtime owns the heap, the runtime reports
// the same events through its allocation hooks.

// Under a sanitizer the runtime's hooks count; otherwise this program's replacements do.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRIMVALE_ALLOCATIONS_THROUGH_SANITIZER_HOOKS 1
#else
 #define BRIMVALE_ALLOCATIONS_THROUGH_SANITIZER_HOOKS 0
#endif

namespace allocations
{
    void arm() noexcept;
    void disarm() noexcept;
    long count() noexcept;
    long frees() noexcept;

    // Arms for its lifetime; allocations() and frees() are the numbers seen since construction.
    class ScopedCounter
    {
    public:
        ScopedCounter() noexcept { arm(); }
        ~ScopedCounter() { disarm(); }
        ScopedCounter (const ScopedCounter&) = delete;
        ScopedCounter& operator= (const ScopedCounter&) = delete;

        long allocations() const noexcept { return count(); }
        long frees() const noexcept { return allocations::frees(); }
    };

    // The most heap that all threads together held at once during its lifetime beyond what they
    // held at its construction, in bytes as the allocator sizes its blocks: what a piece of work
    // needs at its peak, work it hands to other threads included. One at a time.
    class PeakHeapGrowth
    {
    public:
        PeakHeapGrowth() noexcept;
        ~PeakHeapGrowth();
        PeakHeapGrowth (const PeakHeapGrowth&) = delete;
        PeakHeapGrowth& operator= (const PeakHeapGrowth&) = delete;

        long long bytes() const noexcept;
    };
}
