#pragma once

// Counts heap allocations made by the current thread while a counter is alive, so a test can show
// that real-time code allocates nothing. The global allocation functions live in AllocationCounter.cpp.

class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    int count() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    int startCount;
};
