/*
 * Builds the command line that restarts this executable in a role and, in the child, recognises it
 * and dispatches through a table of names.
 */
#include "ChildRoles.h"

#include <cstdio>

namespace
{
    const char* const kRoleFlag = "--child-role";

    struct Role
    {
        const char* name;
        int (*run) (const juce::StringArray& arguments);
    };

    const Role kRoles[] = {
        { "preset-writer", childroles::savePresetsTagged },
    };
}

juce::StringArray childroles::commandFor (const juce::String& role, const juce::StringArray& arguments)
{
    juce::StringArray command { juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName(),
                                kRoleFlag, role };
    command.addArray (arguments);
    return command;
}

std::optional<int> childroles::runIfAsked (int argc, char** argv)
{
    // A flag without a role name also yields nothing. With "program --child-role preset-writer x",
    // argv[2] picks the role and only x is passed on.
    if (argc < 3 || juce::String (argv[1]) != kRoleFlag)
        return {};
    juce::StringArray arguments;
    for (int i = 3; i < argc; ++i)
        arguments.add (argv[i]);
    for (const auto& role : kRoles)
        if (juce::String (argv[2]) == role.name)
            return role.run (arguments);
    // An unknown role still returns a code, so the caller does not take it for a normal test run.
    std::fprintf (stderr, "no child role named %s\n", argv[2]);
    return 2;
}
