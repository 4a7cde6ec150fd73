#include "runs/ShotController.h"

ShotController::ShotController (KorvanePluginEditor& editorToDrive)
    : ScriptedRun (editorToDrive, "Screenshots run in the desktop standalone only", "Screenshots cancelled")
{
}

bool ShotController::plan (juce::String& error)
{
    error = "Screenshots are not part of this build.";
    return false;
}
