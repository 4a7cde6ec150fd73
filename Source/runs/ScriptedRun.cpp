#include "runs/ScriptedRun.h"

#include "editor/PluginEditor.h"

ScriptedRun::ScriptedRun (KorvanePluginEditor& editorToDrive, juce::String notStandalone, juce::String stopped)
    : editor (editorToDrive), notStandaloneMessage (std::move (notStandalone)), stoppedMessage (std::move (stopped))
{
}

ScriptedRun::~ScriptedRun()
{
    stopTimer();
}

void ScriptedRun::start()
{
    if (editor.processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        refuse (notStandaloneMessage);
        return;
    }

    juce::String error;
    if (! plan (error))
    {
        refuse (error);
        return;
    }
    lastMessage.clear();
}

void ScriptedRun::refuse (const juce::String& message)
{
    lastMessage = message;
    editor.showMessage (message);
}
