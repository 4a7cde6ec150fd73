#pragma once

#include "runs/ScriptedRun.h"

#include <vector>

// The tour player: plays a demonstration tour from a tour script in the desktop standalone.
class DemoController : public ScriptedRun
{
public:
    struct Script
    {
        juce::String id;    // the script's file name without extension
        juce::String title; // the script's "name", else the id
        juce::String json;
    };

    explicit DemoController (KorvanePluginEditor& editor);

    // The tour scripts embedded in the program, in resource order (the demo menu's order).
    static std::vector<Script> availableScripts();

    // The tour to play; empty means the first.
    juce::String selectedScriptId;

protected:
    bool plan (juce::String& error) override;
};
