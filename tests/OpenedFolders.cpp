/*
 * Defining opendir here puts it ahead of the C library's for the program's own lookups. It notes
 * the path in the calling thread's innermost recorder, if one lives, then forwards the call.
 */
#include "OpenedFolders.h"

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>

namespace
{
    thread_local std::vector<std::string>* recording = nullptr;

    using OpenDirFunction = DIR* (*) (const char*);
    std::atomic<OpenDirFunction> nextOpenDir { nullptr };
}

openedfolders::ScopedRecorder::ScopedRecorder() : previous (recording)
{
    recording = &opened;
}

openedfolders::ScopedRecorder::~ScopedRecorder()
{
    // Nested recorders must end in reverse order on their own thread, since each puts back the
    // pointer it found.
    recording = previous;
}

extern "C" DIR* opendir (const char* name)
{
    if (recording != nullptr && name != nullptr)
        recording->emplace_back (name);

    // Threads racing through the first call look up the same address, so a repeated store changes
    // nothing.
    auto next = nextOpenDir.load (std::memory_order_acquire);
    if (next == nullptr)
    {
        next = reinterpret_cast<OpenDirFunction> (dlsym (RTLD_NEXT, "opendir"));
        if (next == nullptr)
            std::abort();
        nextOpenDir.store (next, std::memory_order_release);
    }
    return next (name);
}
