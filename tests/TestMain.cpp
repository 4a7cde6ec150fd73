#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "ChildRoles.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    // With no DISPLAY the framework connects to ":0", whatever runs there; tests that need windows
    // start their own server and point DISPLAY at it, the others must stay off every screen.
    setenv ("DISPLAY", ":65534", 0);
    // The framework's singletons (message manager, fonts) must exist for processors and components.
    juce::ScopedJuceInitialiser_GUI juce;
    if (const auto exitCode = childroles::runIfAsked (argc, argv))
        return *exitCode;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
