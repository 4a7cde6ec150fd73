#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvanePluginEditor;

// Base of the runners that drive the desktop standalone the way a user would. A run exists only in
// the desktop standalone; elsewhere start() only shows the runner's refusal.
class ScriptedRun : private juce::Timer
{
public:
    ScriptedRun (KorvanePluginEditor& editor, juce::String notStandaloneMessage, juce::String stoppedMessage);
    ~ScriptedRun() override;

    void start();

    bool running = false;
    // Why the last start refused; empty after a start that ran.
    juce::String lastMessage;

protected:
    // Builds the run; on failure fills the text the user sees and returns false.
    virtual bool plan (juce::String& error) = 0;

    KorvanePluginEditor& editor;
    const juce::String notStandaloneMessage, stoppedMessage;

private:
    void timerCallback() override {}
    void refuse (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE (ScriptedRun)
};
