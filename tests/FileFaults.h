#pragma once

// Faults of the file system a test can bring about without special rights or mounts: files that
// stop growing, as on a full disk, and a folder that refuses new entries.

#include <juce_core/juce_core.h>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace filefaults
{
    // Files of this process stop growing at `bytes`, as on a full disk: a write beyond fails with
    // the system's "File too large" instead of raising the signal the limit would send.
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            const rlimit limit { bytes, previous.rlim_max };
            setrlimit (RLIMIT_FSIZE, &limit);
        }
        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // The folder refuses to make, rename or remove entries (its write bits are off) while this
    // lives, for the calling thread even when the tests run as root: root passes over permissions
    // only through a capability, which every thread holds for itself, so this thread lays it down
    // and takes it up again afterwards.
    class ScopedReadOnlyFolder
    {
    public:
        explicit ScopedReadOnlyFolder (const juce::File& folderToLock)
            : folder (folderToLock)
        {
            struct stat info {};
            ::stat (path(), &info);
            previousMode = info.st_mode & 07777;
            ::chmod (path(), previousMode & ~(mode_t) (S_IWUSR | S_IWGRP | S_IWOTH));

            overrideDropped = capabilities (SYS_capget, held) && (held[0].effective & overrideBit) != 0;
            if (overrideDropped)
            {
                Capabilities lowered { held[0], held[1] };
                lowered[0].effective &= ~overrideBit;
                capabilities (SYS_capset, lowered);
            }
        }

        ~ScopedReadOnlyFolder()
        {
            if (overrideDropped)
                capabilities (SYS_capset, held);
            ::chmod (path(), previousMode);
        }

        ScopedReadOnlyFolder (const ScopedReadOnlyFolder&) = delete;
        ScopedReadOnlyFolder& operator= (const ScopedReadOnlyFolder&) = delete;

    private:
        using Capabilities = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];
        static_assert (CAP_DAC_OVERRIDE < 32, "the override lives in the first word");
        static constexpr __u32 overrideBit = 1u << CAP_DAC_OVERRIDE;

        static bool capabilities (long call, Capabilities& data)
        {
            __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
            return ::syscall (call, &header, data) == 0;
        }

        const char* path() const { return folder.getFullPathName().toRawUTF8(); }

        const juce::File folder;
        mode_t previousMode = 0755;
        Capabilities held {};
        bool overrideDropped = false;
    };
}
