#include "runs/ScriptedRun.h"

#include "editor/PluginEditor.h"
#include "runs/RunFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int clockHz = 60;
    constexpr double fallbackRate = 44100.0;
    constexpr const char* busyMessage = "Another run is in progress: press Stop to end it first.";
    constexpr const char* dryLine = "Dry signal, no processing.";
}

ScriptedRun::ScriptedRun (KorvanePluginEditor& editorToDrive, juce::String notStandalone, juce::String stopped)
    : programFile (RunFiles::runningProgram()),
      editor (editorToDrive),
      notStandaloneMessage (std::move (notStandalone)),
      stoppedMessage (std::move (stopped))
{
}

ScriptedRun::~ScriptedRun()
{
    stopTimer();
}

//==============================================================================
void ScriptedRun::start()
{
    lastMessage.clear();
    if (! inStandalone())
        return refuse (notStandaloneMessage);
    // A second start would begin this run again, or run two at once, without the first one's
    // clean-up (the screenshot run would never give the user's theme back).
    if (anyRunInProgress())
        return refuse (busyMessage);

    juce::String error;
    if (! plan (error))
        return refuse (error);

    stopTransport();
    editor.processorRef.loopEnabled.store (true);
    editor.loopButton.setToggleState (true, juce::dontSendNotification);
    editor.tabs.setCurrentTabIndex (0, true);

    clockBase = 0.0;
    lastBeats = 0.0;
    pendingBase = -1.0;
    runError.clear();
    runStarting();
    // The first actions can fail (an output that cannot be opened): the run then never starts.
    if (runError.isNotEmpty())
    {
        lastMessage = runError;
        return;
    }
    // A sample loaded by runStarting begins at beat 0, where the clock begins anyway.
    pendingBase = -1.0;

    running = true;
    // The player starts once that sample is in, so the run's first beat plays it.
    transportStarted = ! editor.processorRef.isLoadingSources();
    if (transportStarted)
        startTransport();
    startTimerHz (clockHz);
}

void ScriptedRun::stop (const juce::String& message, bool stopPlayer)
{
    stopTimer();
    running = false;
    if (stopPlayer)
        stopTransport();
    runStopped();
    if (message.isNotEmpty())
        editor.showMessage (message);
}

void ScriptedRun::failRun (const juce::String& message)
{
    runError = message;
    stop (message, true);
}

double ScriptedRun::estimateSeconds (juce::String& error)
{
    // A plan reads the run's inputs, which only the standalone has.
    if (! inStandalone())
    {
        error = notStandaloneMessage;
        return -1.0;
    }
    // Planning replaces the schedule of a run that is playing it.
    if (running)
    {
        error = busyMessage;
        return -1.0;
    }
    return plan (error) ? planSeconds() : -1.0;
}

juce::int64 ScriptedRun::clockSampleFor (double beat) const
{
    return std::llround ((beat - clockBase) * editor.processorRef.getSampleRate() * 60.0 / bpm());
}

bool ScriptedRun::inStandalone() const
{
    return editor.processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void ScriptedRun::refuse (const juce::String& message)
{
    lastMessage = message;
    editor.showMessage (message);
}

bool ScriptedRun::anyRunInProgress() const
{
    return editor.demoController.running || editor.shotController.running;
}

//==============================================================================
void ScriptedRun::timerCallback()
{
    // While the player reads a sample the run loaded, the run waits: the clock holds, and once the
    // sample plays it goes on from the beat the sample was loaded for.
    if (editor.processorRef.isLoadingSources())
        return;
    if (! transportStarted)
    {
        transportStarted = true;
        startTransport();
    }
    if (editor.processorRef.playMode.load() != KorvaneAudioProcessor::Blended)
    {
        stopTimer();
        running = false;
        runStopped();
        if (stoppedMessage.isNotEmpty())
            editor.showMessage (stoppedMessage);
        return;
    }
    tick (advanceClock());
}

// The player's count restarts when the play mode changes and when a new source 1 is loaded; the
// clock then goes on from the beat that loadSample named, or else from where it stood.
double ScriptedRun::advanceClock()
{
    const double beats = playedBeats();
    if (lastBeats > beats)
    {
        clockBase = pendingBase >= 0.0 ? pendingBase : clockBase + lastBeats;
        pendingBase = -1.0;
    }
    lastBeats = beats;
    return clockBase + beats;
}

// A count that restarted since the last tick is not counted until that tick has moved the base.
double ScriptedRun::clockSeconds() const
{
    return secondsForBeats (clockBase + std::max (lastBeats, playedBeats()));
}

double ScriptedRun::playedBeats() const
{
    const double deviceRate = editor.processorRef.getSampleRate();
    const double rate = deviceRate > 0.0 ? deviceRate : fallbackRate;
    return (double) editor.processorRef.playerClock() / rate * bpm() / 60.0;
}

//==============================================================================
void ScriptedRun::stopTransport()
{
    editor.processorRef.setPlayMode (KorvaneAudioProcessor::Stopped);
    editor.playButton.setButtonText ("Play");
}

void ScriptedRun::startTransport()
{
    editor.processorRef.setPlayMode (KorvaneAudioProcessor::Blended);
    editor.playButton.setButtonText ("Stop");
}

void ScriptedRun::loadPreset (int index)
{
    auto& combo = editor.blendComponent.presetBar->presetCombo;
    if (combo.getSelectedId() != index + 1)
        combo.setSelectedId (index + 1, juce::sendNotificationSync);
    else if (combo.onChange)
        combo.onChange();
}

void ScriptedRun::loadDry()
{
    auto mix = std::make_unique<juce::DynamicObject>();
    mix->setProperty ("morph", 0);
    auto state = std::make_unique<juce::DynamicObject>();
    state->setProperty ("mix", juce::var (mix.release()));
    editor.processorRef.applyPresetState (juce::var (state.release()));

    auto& bar = *editor.blendComponent.presetBar;
    bar.presetCombo.setSelectedId (0, juce::dontSendNotification);
    bar.currentPresetId.clear();
    bar.updateSaveButtonLabel();
    editor.blendComponent.showInfoMessage (dryLine, 0);
}

bool ScriptedRun::loadSample (const juce::String& name, double atBeat)
{
    pendingBase = atBeat;
    return editor.audioTab1.loadSampleByName (name);
}

bool ScriptedRun::hasSample (const juce::String& name) const
{
    return editor.audioTab1.hasSample (name);
}
