// The heap measure that bounds the replayed fuzz inputs: it sees what threads other than the
// measuring one hold, and what was freed before the peak does not count again.

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
    constexpr long long megabyte = 1 << 20;
    void* volatile kept = nullptr; // where the compiler cannot see that a block goes unused

    void allocateAndFree (long long bytes)
    {
        kept = std::malloc ((std::size_t) bytes);
        std::free (kept);
    }
}

TEST (PeakHeapGrowth, IsTheMostHeldAtOnceByAnyThread)
{
    const allocations::PeakHeapGrowth heap;
    std::thread ([] { allocateAndFree (8 * megabyte); }).join();
    allocateAndFree (megabyte);
    allocateAndFree (megabyte);
    EXPECT_GE (heap.bytes(), 8 * megabyte);
    EXPECT_LT (heap.bytes(), 9 * megabyte);
}
