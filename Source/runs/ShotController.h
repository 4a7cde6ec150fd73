#pragma once

#include "runs/ScriptedRun.h"

// The screenshot runner: writes stills and one clip of the view in the desktop standalone.
class ShotController : public ScriptedRun
{
public:
    explicit ShotController (KorvanePluginEditor& editor);

protected:
    bool plan (juce::String& error) override;
};
