#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvanePluginEditor;
class ScriptedRun;

// Starts one of the editor's runners unattended when the desktop standalone opens, chosen by
// environment variables, so that another program can drive Brimvale: it lets the window settle,
// plans the run and reports "armed" in a JSON status file, waits for a go file when one is named,
// reports "running" with how far the run's clock has come, watches that clock (a run that stalls or
// goes on well past its plan fails), reports "done" or "error", and unless told otherwise asks the
// application to quit. When the window closes or the program quits first, the run ends
// there and its end is reported before the program exits.
//
//   BRIMVALE_AUTORUN         "demo" or "screenshots" (letter case ignored); anything else: off
//   BRIMVALE_AUTORUN_STATUS  the status file (none: no status is written)
//   BRIMVALE_AUTORUN_GO      the go file (none: the run starts once armed)
//   BRIMVALE_AUTORUN_QUIT    "0" keeps the application open afterwards
//   BRIMVALE_AUTORUN_SCRIPT  with "demo": the id of the tour to play
//
// Message thread only.
class AutoRunController : public juce::Timer
{
public:
    explicit AutoRunController (KorvanePluginEditor& editor);
    // The window is closing (the editor destroys its runners after this): a run still in progress
    // ends here, and an auto-run that has not reported its end yet reports it now.
    ~AutoRunController() override;

    // Reads the environment once and returns at once; the editor calls it last.
    void begin();

    // 20 Hz: settle, wait for the go signal, watch the run, drain.
    void timerCallback() override;

private:
    // off: no auto-run, or its end is reported (nothing more is written).
    enum Stage { settle = 0, waitForGo = 1, watch = 2, drain = 3, off = 4 };

    void writeStatus (const juce::String& state, const juce::String& message);
    juce::var statusOf (const juce::String& state, const juce::String& message) const;
    void fail (const juce::String& message);
    void finish();
    // Reports the auto-run's end, once: the timer stops and the stage is off.
    void writeEnd (const juce::String& state, const juce::String& message);
    void requestQuit();
    void endWithTheWindow();
    // Takes one tick of the current stage's countdown; true once the countdown has run out.
    bool countDown();

    void armRun();
    void startRun();
    void watchRun();

    KorvanePluginEditor& editor;
    ScriptedRun* tool = nullptr;
    juce::String toolName;
    Stage stage = off;
    juce::File statusFile, goFile;
    bool quitWhenDone = true;
    double seconds = 0.0;
    int ticksLeft = 0;
    double clockAtLastTick = 0.0;
    int played = 0; // whole seconds of the run's clock reported in the status

    JUCE_DECLARE_NON_COPYABLE (AutoRunController)
};
