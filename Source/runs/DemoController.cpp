#include "runs/DemoController.h"

#include "BinaryData.h"

DemoController::DemoController (KorvanePluginEditor& editorToDrive)
    : ScriptedRun (editorToDrive, "Demo mode runs in the desktop standalone only.", "Demo stopped.")
{
}

std::vector<DemoController::Script> DemoController::availableScripts()
{
    std::vector<Script> scripts;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        if (! fileName.matchesWildcard ("demo_script_*.json", false))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        if (data == nullptr || size <= 0)
            continue;

        Script script { fileName.upToLastOccurrenceOf (".", false, false), {}, juce::String::fromUTF8 (data, size) };
        script.title = juce::JSON::parse (script.json).getProperty ("name", {}).toString().trim();
        if (script.title.isEmpty())
            script.title = script.id;
        scripts.push_back (std::move (script));
    }
    return scripts;
}

bool DemoController::plan (juce::String& error)
{
    error = "Demo: the tour player is not part of this build.";
    return false;
}
