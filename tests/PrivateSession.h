#pragma once

// A private session for the end-to-end tests that start the built standalone: a fresh home, a
// private runtime folder, one environment for every program they start, and a private PulseAudio
// server whose only output is a null sink paced in real time (ALSA's null device is not).

#include "SpawnedProcess.h"

#include <sys/stat.h>

#include <memory>

namespace e2e
{
    // The programs of `programs` that are not installed, and the ALSA plug-in that takes the
    // standalone's default device to PulseAudio when it is missing.
    inline juce::StringArray missingTools (const juce::StringArray& programs)
    {
        juce::StringArray missing;
        for (const auto& program : programs)
            if (SpawnedProcess::findProgram (program).isEmpty())
                missing.add (program);
        bool alsaReachesPulse = false;
        for (const auto& folder : juce::File ("/usr/lib").findChildFiles (juce::File::findDirectories, false))
            alsaReachesPulse = alsaReachesPulse || folder.getChildFile ("alsa-lib/libasound_module_pcm_pulse.so").existsAsFile();
        if (! alsaReachesPulse)
            missing.add ("the ALSA PulseAudio plug-in");
        return missing;
    }

    // The end of a log, for a failure message.
    inline juce::String tail (const juce::File& log)
    {
        return "\n--- " + log.getFileName() + " ---\n" + log.loadFileAsString().getLastCharacters (3000);
    }

    // A fresh home, a private runtime folder (mode 0700, as PulseAudio wants it) and the one
    // environment every program of the session gets.
    struct PrivateSession
    {
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("brimvale-e2e-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        const juce::File home = root.getChildFile ("home"), runtime = root.getChildFile ("runtime");
        juce::StringPairArray environment;

        explicit PrivateSession (const juce::String& display)
        {
            home.createDirectory();
            runtime.createDirectory();
            ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

            environment.set ("PATH", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"));
            environment.set ("HOME", home.getFullPathName());
            environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
            environment.set ("XDG_RUNTIME_DIR", runtime.getFullPathName());
            environment.set ("PULSE_SERVER", "unix:" + runtime.getChildFile ("pulse/native").getFullPathName());
            environment.set ("DISPLAY", display);
            environment.set ("LANG", "C.UTF-8");
            // A sanitizer build's options (its suppressions) reach the programs the session starts.
            for (auto* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
                if (const auto value = juce::SystemStats::getEnvironmentVariable (name, {}); value.isNotEmpty())
                    environment.set (name, value);
        }

        ~PrivateSession() { root.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return root.getChildFile (name); }

        std::optional<SpawnedProcess::Finished> run (const juce::StringArray& command) const
        {
            return SpawnedProcess::run (command, environment, root);
        }

        // Polls a command until its output satisfies `done`, for at most `milliseconds`.
        template <typename Done>
        juce::String waitForOutput (const juce::StringArray& command, int milliseconds, Done done) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
            do
            {
                if (const auto finished = run (command); finished && finished->exitCode == 0 && done (finished->output))
                    return finished->output;
                juce::Thread::sleep (100);
            } while (juce::Time::getMillisecondCounter() < deadline);
            return {};
        }

        // The id of the program's visible "Brimvale" window once it shows one within the time;
        // empty when none appears (xdotool finds it).
        juce::String windowOf (const SpawnedProcess& program, int milliseconds) const
        {
            return waitForOutput ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (program.processId()), "--name", "^Brimvale$" },
                                  milliseconds, [] (const juce::String& ids) { return ids.trim().isNotEmpty(); })
                .trim()
                .upToFirstOccurrenceOf ("\n", false, false);
        }

        // The session's PulseAudio server with its null sink "nullsink"; null when it did not come
        // up (its log is "pulse.log", errors only: as root it warns that it is not meant for root,
        // finds no D-Bus and no cookie, all harmless here).
        std::unique_ptr<SpawnedProcess> startNullSink() const
        {
            auto pulse = std::make_unique<SpawnedProcess> (
                juce::StringArray { "pulseaudio", "--daemonize=no", "-n", "--log-level=error", "--exit-idle-time=-1", "--load=module-native-protocol-unix",
                                    "--load=module-null-sink sink_name=nullsink", "--load=module-always-sink" },
                environment, file ("pulse.out"), file ("pulse.log"));
            if (waitForOutput ({ "pactl", "list", "short", "sinks" }, 30000,
                               [] (const juce::String& sinks) { return sinks.contains ("nullsink"); }).isEmpty())
                return nullptr;
            return pulse;
        }
    };
}
