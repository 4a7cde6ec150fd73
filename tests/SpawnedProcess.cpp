/*
 * Starts a program by fork and execve, then follows it through its pid until its wait status has
 * been collected. The constructor prepares the path, arguments and environment before forking.
 * Afterwards isRunning, waitForExit and stop share pid and exitStatus, and whichever waitpid call
 * collects the child passes its status to reap. That sets pid to -1, so no later call signals a
 * number the system may have given to another process.
 */
#include "SpawnedProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    // Null-terminated pointers into strings that outlive the call.
    std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        return pointers;
    }

    juce::String resolve (const juce::String& program, const juce::StringPairArray& environment)
    {
        // A path with a slash is not checked here; if it cannot be run, execve fails in the child,
        // which exits with 127.
        if (program.containsChar ('/'))
            return program;
        for (const auto& folder : juce::StringArray::fromTokens (environment["PATH"], ":", {}))
            if (const auto candidate = juce::File (folder).getChildFile (program); candidate.existsAsFile())
                return candidate.getFullPathName();
        return {};
    }
}

SpawnedProcess::SpawnedProcess (const juce::StringArray& command, const juce::StringPairArray& environment,
                                const juce::File& standardOutput, const juce::File& standardError)
{
    const auto program = resolve (command[0], environment);
    // A name not found in PATH leaves pid at -1 and exitStatus empty, so started() is false.
    if (program.isEmpty())
        return;

    // Built before the fork, since the child may not allocate. Both vectors must stay unchanged
    // once pointersTo has taken addresses into their strings.
    std::vector<std::string> arguments, variables;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    for (const auto& key : environment.getAllKeys())
        variables.push_back ((key + "=" + environment[key]).toStdString());
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (variables);
    const auto path = program.toStdString();

    // O_CLOEXEC closes these descriptors at exec, while the copies dup2 makes on 0, 1 and 2 stay
    // open for the program.
    const auto in = open ("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto out = open (standardOutput.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto err = open (standardError.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto parent = getpid();
    if (in >= 0 && out >= 0 && err >= 0)
    {
        pid = fork();
        if (pid == 0)
        {
            // Only async-signal-safe calls from here to exec. The program dies with the thread that
            // started it (the test's), however that ends, so no server outlives a crashed test.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died before prctl took effect, no death signal would come; a changed
            // parent id reveals that case.
            if (getppid() != parent || dup2 (in, 0) < 0 || dup2 (out, 1) < 0 || dup2 (err, 2) < 0)
                _exit (127);
            execve (path.c_str(), argv.data(), envp.data());
            _exit (127);
        }
    }
    for (const auto fd : { in, out, err })
        if (fd >= 0)
            close (fd);
}

SpawnedProcess::~SpawnedProcess()
{
    stop (SIGTERM);
}

void SpawnedProcess::reap (int status)
{
    // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 128 + 15 = 143.
    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    pid = -1;
}

bool SpawnedProcess::isRunning()
{
    if (pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so pid stays as it is.
    if (waitpid (pid, &status, WNOHANG) == pid)
        reap (status);
    return pid > 0;
}

std::optional<int> SpawnedProcess::waitForExit (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);
    // One last look catches a program that ended as the time ran out.
    isRunning();
    return exitStatus;
}

void SpawnedProcess::stop (int signal, int graceMilliseconds)
{
    if (! isRunning())
        return;
    ::kill (pid, signal);
    if (waitForExit (graceMilliseconds))
        return;
    ::kill (pid, SIGKILL);
    // This wait can block without a limit because SIGKILL cannot be caught or ignored; it also
    // keeps the child from staying a zombie.
    int status = 0;
    if (waitpid (pid, &status, 0) == pid)
        reap (status);
}

std::optional<SpawnedProcess::Finished> SpawnedProcess::run (const juce::StringArray& command, const juce::StringPairArray& environment,
                                                             const juce::File& scratchFolder, int timeoutMilliseconds)
{
    const auto output = scratchFolder.getNonexistentChildFile ("command", ".out");
    const auto errors = scratchFolder.getNonexistentChildFile ("command", ".err");
    std::optional<Finished> result;
    {
        // The inner scope ends the process before its files are deleted: on a timeout, the
        // destructor stops it here.
        SpawnedProcess process (command, environment, output, errors);
        if (const auto code = process.waitForExit (timeoutMilliseconds))
            result = Finished { *code, output.loadFileAsString() };
    }
    output.deleteFile();
    errors.deleteFile();
    return result;
}

juce::StringPairArray SpawnedProcess::currentEnvironment()
{
    juce::StringPairArray variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const auto variable = juce::String::fromUTF8 (*entry);
        // Splitting at the first "=" keeps later ones in the value: "A=b=c" gives A and "b=c".
        variables.set (variable.upToFirstOccurrenceOf ("=", false, false), variable.fromFirstOccurrenceOf ("=", false, false));
    }
    return variables;
}

juce::String SpawnedProcess::findProgram (const juce::String& name)
{
    return resolve (name, currentEnvironment());
}
