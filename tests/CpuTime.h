#pragma once

// The processor time a piece of work takes on the calling thread, which a busy machine hardly
// stretches, where it stretches the wall time many times over. Tests bound a cost by it only to
// catch a hang or a cost that grows faster than its input, and with a wide margin.

#include <ctime>

namespace cputime
{
    // How many times a Release build's time sanitizer builds, and builds without optimisation, take
    // (the thread sanitizer most): a bound set for a Release build is scaled by it.
#if defined(__SANITIZE_THREAD__)
    constexpr double buildSlowdown = 50.0;
#elif defined(__SANITIZE_ADDRESS__) || ! defined(__OPTIMIZE__)
    constexpr double buildSlowdown = 15.0;
#else
    constexpr double buildSlowdown = 1.0;
#endif

    inline double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    template <typename Work>
    double secondsOf (Work&& work)
    {
        const double start = threadSeconds();
        work();
        return threadSeconds() - start;
    }
}
