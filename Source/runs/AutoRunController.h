#pragma once

#include <juce_core/juce_core.h>

class KorvanePluginEditor;

// Starts a runner unattended from the environment and reports through a status file.
class AutoRunController
{
public:
    explicit AutoRunController (KorvanePluginEditor& editor);

    // Reads the auto-run environment once and returns at once; the editor calls it last.
    void begin();

private:
    KorvanePluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (AutoRunController)
};
