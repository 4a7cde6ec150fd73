#include "SpawnedProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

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
    if (program.isEmpty())
        return;

    std::vector<std::string> arguments, variables;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    for (const auto& key : environment.getAllKeys())
        variables.push_back ((key + "=" + environment[key]).toStdString());
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, standardOutput.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, standardError.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn (&pid, program.toRawUTF8(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
}

SpawnedProcess::~SpawnedProcess()
{
    stop (SIGTERM);
}

void SpawnedProcess::reap (int status)
{
    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    pid = -1;
}

bool SpawnedProcess::isRunning()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid (pid, &status, WNOHANG) == pid)
        reap (status);
    return pid > 0;
}

std::optional<int> SpawnedProcess::waitForExit (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);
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
        SpawnedProcess process (command, environment, output, errors);
        if (const auto code = process.waitForExit (timeoutMilliseconds))
            result = Finished { *code, output.loadFileAsString() };
    }
    output.deleteFile();
    errors.deleteFile();
    return result;
}

juce::String SpawnedProcess::findProgram (const juce::String& name)
{
    juce::StringPairArray path;
    path.set ("PATH", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"));
    return resolve (name, path);
}
