#pragma once

// Counts heap allocations made by the current thread while a counter is armed. The test program
// replaces the global operator new family and interposes malloc, calloc and realloc (the
// framework's buffers allocate through malloc), so every way into the heap is seen.

namespace allocations
{
    void arm() noexcept;
    void disarm() noexcept;
    long count() noexcept;

    // Arms for its lifetime; allocations() is the number seen since construction.
    class ScopedCounter
    {
    public:
        ScopedCounter() noexcept { arm(); }
        ~ScopedCounter() { disarm(); }
        ScopedCounter (const ScopedCounter&) = delete;
        ScopedCounter& operator= (const ScopedCounter&) = delete;

        long allocations() const noexcept { return count(); }
    };
}
