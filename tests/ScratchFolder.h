#pragma once

// A private folder for the tests that run one of the build's generator programs into it.

#include <juce_core/juce_core.h>

namespace testfolders
{
    // A fresh folder of its own under the temporary directory, removed with everything in it. The
    // name is unique, so two folders made before either exists (or two test runs) never share one.
    struct ScratchFolder
    {
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("brimvale-scratch-" + juce::Uuid().toString());
        ~ScratchFolder() { folder.deleteRecursively(); }
    };

    // Runs a program to its end: true when it started and exited with 0. No time limit of its own:
    // a sanitizer build on a busy machine takes minutes, and ctest's timeout catches a hang.
    inline bool runToCompletion (const juce::StringArray& command)
    {
        juce::ChildProcess program;
        return program.start (command) && program.waitForProcessToFinish (-1) && program.getExitCode() == 0;
    }
}
