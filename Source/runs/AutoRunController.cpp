#include "runs/AutoRunController.h"

#include "editor/PluginEditor.h"
#include "runs/RunFiles.h"

namespace
{
    constexpr int ticksPerSecond = 20;
    constexpr int settleTicks = 30;        // 1.5 s for the window to settle
    constexpr int goTimeoutTicks = 2400;   // 120 s
    // A run is watched by its clock, the audio played for it, which a busy machine slows but never
    // stops: a run whose clock stands still this long has stalled (no audio plays), and one whose
    // clock has passed its plan by a minute is not ending.
    constexpr int stallTicks = 2400;       // 120 s
    constexpr double overrunSeconds = 60.0;
    constexpr int drainTicks = 30;
    constexpr const char* closedBeforeStart = "auto-run: the program closed before the run started";

    juce::String environment (const char* name, const juce::String& fallback = {})
    {
        return juce::SystemStats::getEnvironmentVariable (name, fallback).trim();
    }

    // A relative path is taken from the working folder, as a shell would.
    juce::File fileFromEnvironment (const char* name)
    {
        const auto path = environment (name);
        return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

AutoRunController::AutoRunController (KorvanePluginEditor& editorToDrive)
    : editor (editorToDrive)
{
}

AutoRunController::~AutoRunController()
{
    stopTimer();
    switch (stage)
    {
        case settle:
        case waitForGo: writeEnd ("error", closedBeforeStart); break;
        case watch:
        case drain: endWithTheWindow(); break;
        case off: break;
    }
}

// The run ends through its own end, as a stopped one does (a clip it was recording is cut short and
// deleted), and that end is written while the program still runs: a program driving this one then
// never waits for a status that cannot come. Only the status is written; the program is quitting.
void AutoRunController::endWithTheWindow()
{
    if (tool->running)
        tool->stop ({}, true);
    writeEnd (tool->runError.isEmpty() ? "done" : "error", tool->runError);
}

//==============================================================================
void AutoRunController::begin()
{
    const auto mode = environment ("BRIMVALE_AUTORUN");
    if (mode.equalsIgnoreCase ("demo"))
        tool = &editor.demoController;
    else if (mode.equalsIgnoreCase ("screenshots"))
        tool = &editor.shotController;
    else
        return;

    toolName = mode.toLowerCase();
    statusFile = fileFromEnvironment ("BRIMVALE_AUTORUN_STATUS");
    goFile = fileFromEnvironment ("BRIMVALE_AUTORUN_GO");
    quitWhenDone = environment ("BRIMVALE_AUTORUN_QUIT", "1") != "0";

    const auto script = environment ("BRIMVALE_AUTORUN_SCRIPT");
    if (script.isNotEmpty() && tool == &editor.demoController && ! editor.selectDemoScript (script))
    {
        writeStatus ("error", "unknown demo script \"" + script + "\"");
        tool = nullptr;
        return;
    }

    if (editor.processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        writeStatus ("error", "auto-run works in the desktop standalone only");
        tool = nullptr;
        return;
    }

    // The window keeps its size while another program reads the view's place on the screen.
    editor.setResizable (true, false);
    stage = settle;
    ticksLeft = settleTicks;
    startTimerHz (ticksPerSecond);
}

void AutoRunController::timerCallback()
{
    switch (stage)
    {
        case settle:
            if (countDown())
                armRun();
            break;
        case waitForGo:
            if (goFile == juce::File() || goFile.existsAsFile())
                startRun();
            else if (countDown())
                fail ("auto-run: timed out waiting for the go signal");
            break;
        case watch:
            watchRun();
            break;
        case drain:
            if (countDown())
                finish();
            break;
        default:
            break;
    }
}

bool AutoRunController::countDown()
{
    return ticksLeft-- <= 1;
}

void AutoRunController::armRun()
{
    juce::String error;
    const double planned = tool->estimateSeconds (error);
    if (! (planned > 0.0))
        return fail (error.isNotEmpty() ? error : "auto-run: nothing to do");

    seconds = planned;
    writeStatus ("armed", {});
    stage = waitForGo;
    ticksLeft = goTimeoutTicks;
}

void AutoRunController::startRun()
{
    tool->start();
    if (! tool->running)
        return fail (tool->lastMessage.isNotEmpty() ? tool->lastMessage : "auto-run: the tool refused to start");

    played = 0;
    writeStatus ("running", {});
    stage = watch;
    ticksLeft = stallTicks;
    clockAtLastTick = tool->clockSeconds();
}

// A run that ended because an output could not be written is an error, never "done"; a run the
// user stopped still ends in "done". However long a slow machine makes it, a run whose clock moves
// on is let run to its end; each whole second its clock passes goes into the status.
void AutoRunController::watchRun()
{
    if (! tool->running)
    {
        if (tool->runError.isNotEmpty())
            return fail (tool->runError);
        stage = drain;
        ticksLeft = drainTicks;
        return;
    }
    const double clock = tool->clockSeconds();
    if (clock > seconds + overrunSeconds)
        return fail ("auto-run: the tool overran its estimate");
    if (clock <= clockAtLastTick)
    {
        if (countDown())
            fail ("auto-run: the run stalled: no audio played for two minutes");
        return;
    }
    clockAtLastTick = clock;
    ticksLeft = stallTicks;
    if (const auto whole = (int) clock; whole > played)
    {
        played = whole;
        writeStatus ("running", {});
    }
}

//==============================================================================
void AutoRunController::fail (const juce::String& message)
{
    writeEnd ("error", message);
    editor.showMessage (message);
    requestQuit();
}

void AutoRunController::finish()
{
    writeEnd ("done", {});
    requestQuit();
}

void AutoRunController::writeEnd (const juce::String& state, const juce::String& message)
{
    stopTimer();
    stage = off;
    writeStatus (state, message);
}

// Asks the application to quit as it does when the system asks it to.
void AutoRunController::requestQuit()
{
    if (! quitWhenDone)
        return;
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

// Replaced whole at each write, through a temporary file beside it, so a reader never meets half a
// file; a write that fails (a missing folder) leaves it as it was.
void AutoRunController::writeStatus (const juce::String& state, const juce::String& message)
{
    if (statusFile == juce::File())
        return;
    const auto text = juce::JSON::toString (statusOf (state, message), false, 15);
    RunFiles::replaceWithBytes (statusFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Members in a fixed order; the planned length and the geometry once armed, the tour's title for a tour.
juce::var AutoRunController::statusOf (const juce::String& state, const juce::String& message) const
{
    auto status = std::make_unique<juce::DynamicObject>();
    status->setProperty ("state", state);
    status->setProperty ("tool", toolName);
    if (message.isNotEmpty())
        status->setProperty ("message", message);
    if (seconds > 0.0)
    {
        const auto canvas = editor.blendComponent.getScreenBounds();
        status->setProperty ("seconds", seconds);
        if (state == "running")
            status->setProperty ("played", played);
        status->setProperty ("width", editor.getWidth());
        status->setProperty ("height", editor.getHeight());
        status->setProperty ("canvasX", canvas.getX());
        status->setProperty ("canvasY", canvas.getY());
        status->setProperty ("canvasW", canvas.getWidth());
        status->setProperty ("canvasH", canvas.getHeight());
        if (tool == &editor.demoController)
            status->setProperty ("script", editor.demoController.scriptTitle);
    }
    return juce::var (status.release());
}
