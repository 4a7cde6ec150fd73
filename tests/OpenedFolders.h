#pragma once

// Records the folders the current thread opens to list them while a recorder lives: opendir(),
// through which the framework's file searches list a folder on Linux. The test program interposes
// opendir and forwards to the next definition (the C library's, or a sanitizer's), so its
// behaviour is unchanged.

#include <string>
#include <vector>

namespace openedfolders
{
    class ScopedRecorder
    {
    public:
        ScopedRecorder();
        ~ScopedRecorder();
        ScopedRecorder (const ScopedRecorder&) = delete;
        ScopedRecorder& operator= (const ScopedRecorder&) = delete;

        // Every folder opened so far, as the path it was opened by.
        const std::vector<std::string>& folders() const noexcept { return opened; }

    private:
        std::vector<std::string> opened;
        std::vector<std::string>* previous;
    };
}
