#pragma once

// Work a test hands to a copy of the test program started as a child process with
// "--child-role NAME ARGUMENTS...": the test main runs that role instead of the tests, so such a
// helper is no test of its own, and its exit code tells the parent test how it went.

#include <juce_core/juce_core.h>

#include <optional>

namespace childroles
{
    // The command that starts this test program in a role.
    juce::StringArray commandFor (const juce::String& role, const juce::StringArray& arguments);

    // Runs the role the command line names and gives its exit code; nothing when it names none.
    std::optional<int> runIfAsked (int argc, char** argv);

    // The roles, each defined beside the test that starts it.
    int savePresetsTagged (const juce::StringArray& arguments); // processor/PresetManagerTest.cpp
}
