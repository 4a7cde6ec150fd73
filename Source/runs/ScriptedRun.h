#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvanePluginEditor;

// Base of the runners that drive the desktop standalone the way a user would: they stop and start
// the player, switch looping on, show the "Blend" tab, pick presets in the preset bar and load
// samples into the sample player, all on a musical clock taken from the player's count of played
// samples at a fixed 120 BPM. A runner supplies the plan, its length, its first actions, what each
// clock tick does and its clean-up. A run exists only in the desktop standalone, and only one run
// of the editor's runners at a time. Message thread only.
class ScriptedRun : public juce::Timer
{
public:
    ScriptedRun (KorvanePluginEditor& editor, juce::String notStandaloneMessage, juce::String stoppedMessage);
    ~ScriptedRun() override;

    // The fixed tempo of every run: a beat lasts 0.5 s, a bar of 4 beats 2 s.
    static constexpr double bpm() noexcept { return 120.0; }
    static constexpr double beatsPerBar = 4.0;
    static constexpr double secondsForBeats (double beats) noexcept { return beats * 60.0 / bpm(); }

    // Plans and starts a run; refuses, with a line in the info bar, outside the standalone, while
    // any run of the editor is in progress, or when the plan fails.
    void start();
    // Ends the run in progress: the timer stops, the player too when asked, runStopped runs and the
    // message (when not empty) goes to the info bar.
    void stop (const juce::String& message, bool stopPlayer);
    // The planned length in seconds without starting anything; -1 with the error filled when the
    // run cannot be planned now (outside the standalone, it never can).
    double estimateSeconds (juce::String& error);
    // The played-sample count at which the clock will read `beat` (0 before the device is prepared).
    juce::int64 clockSampleFor (double beat) const;
    // Where the run's clock stands, in seconds from the run's start: the audio played for it so far,
    // read afresh (a tick may not have read it yet). It stands still while nothing plays.
    double clockSeconds() const;

    // One clock step of the 60 Hz timer; ends the run when the player left the blended mode. Waits,
    // with the clock held, while the player loads a sample.
    void timerCallback() override;

    // Builds the run from its inputs; on failure fills the text the user sees and returns false.
    virtual bool plan (juce::String& error) = 0;
    virtual double planSeconds() const = 0;
    // One clock step with the clock value in beats.
    virtual void tick (double beats) = 0;

    bool running = false;
    // Why the last start refused; empty after a start that ran.
    juce::String lastMessage;
    // Why the last run ended in failure: an output it could not write, or one it had begun and lost
    // because the run was cut short (a clip). Empty when it finished or was stopped with nothing lost.
    juce::String runError;
    // The program the tour scripts and the output folders are looked for above.
    juce::File programFile;

protected:
    // The run's first actions, after the clock was reset and before the player starts.
    virtual void runStarting() = 0;
    // Called once whenever a run ends, however it ends.
    virtual void runStopped() {}

    // Applies entry `index` of the preset list through the preset bar, as a user pick would; the
    // preset already selected is applied again.
    void loadPreset (int index);
    // Applies the dry state, clears the preset bar and says so until the next line.
    void loadDry();
    // Loads a sample of the samples folder as source 1, counted by the clock from `atBeat` on (the
    // run waits while it loads); false when the folder lists no such name.
    bool loadSample (const juce::String& name, double atBeat);
    bool hasSample (const juce::String& name) const;
    // Ends the run as failed: the player stops and the reason is shown and kept in runError.
    void failRun (const juce::String& message);

    KorvanePluginEditor& editor;
    const juce::String notStandaloneMessage, stoppedMessage;

private:
    bool inStandalone() const;
    void refuse (const juce::String& message);
    bool anyRunInProgress() const;
    void stopTransport();
    void startTransport();
    double advanceClock();
    // Beats of the player's count since it last restarted.
    double playedBeats() const;

    double clockBase = 0.0;   // beat at which the current count of played samples began
    double lastBeats = 0.0;   // beats of that count at the previous tick
    double pendingBase = -1.0; // beat the next restart of the count is counted from; negative: none
    bool transportStarted = false; // false while the run waits for its first sample

    JUCE_DECLARE_NON_COPYABLE (ScriptedRun)
};
