#include "runs/AutoRunController.h"

AutoRunController::AutoRunController (KorvanePluginEditor& editorToDrive)
    : editor (editorToDrive)
{
}

// No runner is known to this build yet, so no environment starts one.
void AutoRunController::begin()
{
    juce::ignoreUnused (editor);
}
