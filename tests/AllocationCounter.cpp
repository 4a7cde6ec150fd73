#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Per thread, so framework threads running beside a test never disturb its count.
    thread_local bool armed = false;
    thread_local long counted = 0;

    inline void note() noexcept
    {
        if (armed)
            ++counted;
    }
}

namespace allocations
{
    void arm() noexcept
    {
        counted = 0;
        armed = true;
    }

    void disarm() noexcept { armed = false; }

    long count() noexcept { return counted; }
}

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)

// A sanitizer owns the heap: the allocations are counted through its hook instead of by replacing
// the allocation functions, which would take the heap from under it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t) { note(); }
    void onFree (const volatile void*) {}
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree);
}

#else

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
    void* allocate (std::size_t size)
    {
        note();
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        note();
        if (void* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        note();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t al) { return allocateAligned (size, al); }
void* operator new[] (std::size_t size, std::align_val_t al) { return allocateAligned (size, al); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    note();
    return __libc_memalign ((std::size_t) al, size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    note();
    return __libc_memalign ((std::size_t) al, size == 0 ? 1 : size);
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }

#endif
