#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local int countingDepth = 0;
    thread_local int allocations = 0;

    void* allocateOrNull (std::size_t size) noexcept
    {
        if (countingDepth > 0)
            ++allocations;
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocate (std::size_t size)
    {
        if (void* p = allocateOrNull (size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

AllocationCounter::AllocationCounter() noexcept
    : startCount (allocations)
{
    ++countingDepth;
}

AllocationCounter::~AllocationCounter()
{
    --countingDepth;
}

int AllocationCounter::count() const noexcept
{
    return allocations - startCount;
}
