#pragma once

// A program a test starts with an environment of its own and its output in files. It is stopped
// and reaped when the object goes, and killed by the system if the test's thread dies first, so no
// test leaves a process behind.

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

class SpawnedProcess
{
public:
    // Starts `command` (program and arguments; the program is looked up in the environment's PATH
    // when it has no slash) with exactly `environment`, its output going to the two files. A
    // program that cannot be run ends at once with exit code 127.
    SpawnedProcess (const juce::StringArray& command, const juce::StringPairArray& environment,
                    const juce::File& standardOutput, const juce::File& standardError);
    ~SpawnedProcess();

    bool started() const noexcept { return pid > 0 || exitStatus.has_value(); }
    // The running program's process id; 0 once it has ended or when it never started.
    pid_t processId() const noexcept { return std::max (pid, (pid_t) 0); }
    bool isRunning();
    // The exit code once the program has ended within the time (128 + the signal when a signal
    // ended it); nothing when it still runs.
    std::optional<int> waitForExit (int milliseconds);
    // Asks the program to end with `signal`, and kills it when it has not ended within the grace time.
    void stop (int signal, int graceMilliseconds = 3000);

    // Runs a short command to its end and returns its exit code and standard output; nothing when
    // it could not start or did not end within the time (it is then killed).
    struct Finished { int exitCode; juce::String output; };
    static std::optional<Finished> run (const juce::StringArray& command, const juce::StringPairArray& environment,
                                        const juce::File& scratchFolder, int timeoutMilliseconds = 30000);

    // The environment of this process.
    static juce::StringPairArray currentEnvironment();
    // The program's full path from the PATH of this process; empty when it is not installed.
    static juce::String findProgram (const juce::String& name);

private:
    void reap (int status);

    pid_t pid = -1;
    std::optional<int> exitStatus;

    JUCE_DECLARE_NON_COPYABLE (SpawnedProcess)
};
