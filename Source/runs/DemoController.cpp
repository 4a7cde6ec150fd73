/*
 * Plays a tour written in JSON: planning turns the script into a list of checked steps, and
 * playing walks that list against a clock in beats. Names and numbers are resolved while planning,
 * so a mistake in the script is reported before the tour starts. During a run each tick moves the
 * current step's ramps and, once the step's last beat is reached, applies the next step or stops
 * the run. A successful plan must come first, as the first step is applied without a check that
 * there is one. The processor's tourMasterActive flag is on for the length of a run.
 */
#include "runs/DemoController.h"

#include "BinaryData.h"
#include "editor/PluginEditor.h"
#include "processor/StoredText.h"
#include "runs/RunFiles.h"

#include <cmath>

namespace
{
    constexpr int scriptSearchLevels = 10;
    constexpr const char* scriptPrefix = "demo_script_";
    constexpr double shortestBars = 0.25, longestBars = 256.0;
    constexpr juce::int64 largestScriptBytes = 1 << 20; // a tour of 256 long steps takes some 50 KB

    // A script's text as a JSON value: void when it is no JSON.
    juce::var scriptValue (const DemoController::Script& script)
    {
        // A void value has no members and is no object, so titles fall back to the id and plan
        // reports the script as one it could not parse.
        return storedText::readJson (script.json).value_or (juce::var());
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    void giveTitles (std::vector<DemoController::Script>& scripts)
    {
        for (auto& script : scripts)
        {
            script.title = scriptValue (script).getProperty ("name", {}).toString().trim();
            if (script.title.isEmpty())
                script.title = script.id;
        }
    }

    std::vector<DemoController::Script> scriptsInResourcesAbove (const juce::File& program)
    {
        std::vector<DemoController::Script> scripts;
        for (const auto& folder : RunFiles::foldersAbove (program, scriptSearchLevels))
        {
            // The first folder that holds any script supplies the whole list; scripts of different
            // folders are not mixed.
            auto files = folder.getChildFile ("Resources").findChildFiles (juce::File::findFiles, false, juce::String (scriptPrefix) + "*.json");
            if (files.isEmpty())
                continue;
            // The order matters: plan plays the first script when none is selected, and the order
            // in which a folder is searched is not fixed.
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
            // A file too large or not in UTF-8 is listed with no text, and fails when planned.
            for (const auto& file : files)
                scripts.push_back ({ file.getFileNameWithoutExtension(), {},
                                     storedText::fileText (file, largestScriptBytes).value_or (juce::String()) });
            break;
        }
        return scripts;
    }

    std::vector<DemoController::Script> embeddedScripts()
    {
        std::vector<DemoController::Script> scripts;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            // The two name tables of BinaryData run in parallel, so one index gives both the
            // original file name and the name that getNamedResource wants.
            const juce::String fileName (BinaryData::originalFilenames[i]);
            if (! fileName.startsWith (scriptPrefix))
                continue;
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            // The id is the file name without its extension, as for scripts on disk, so an id
            // selects the same tour from either source.
            scripts.push_back ({ fileName.upToLastOccurrenceOf (".", false, false), {}, juce::String::fromUTF8 (data, size) });
        }
        return scripts;
    }
}

DemoController::DemoController (KorvanePluginEditor& editorToDrive)
    : ScriptedRun (editorToDrive, "Demo mode runs in the desktop standalone only.", "Demo stopped.")
{
}

DemoController::~DemoController()
{
    // The processor outlives its editor, so a flag left on here would keep the loudness stage
    // working after the tour is gone.
    editor.processorRef.tourMasterActive.store (false);
}

//==============================================================================
std::vector<DemoController::Script> DemoController::availableScripts()
{
    return availableScripts (RunFiles::runningProgram());
}

std::vector<DemoController::Script> DemoController::availableScripts (const juce::File& program)
{
    auto scripts = scriptsInResourcesAbove (program);
    // Embedded scripts are a fallback only: a single script file on disk hides all of them.
    if (scripts.empty())
        scripts = embeddedScripts();
    giveTitles (scripts);
    return scripts;
}

//==============================================================================
bool DemoController::plan (juce::String& error)
{
    // The scripts are read again for each plan, so a file edited on disk counts from the next plan
    // on.
    const auto scripts = availableScripts (programFile);
    if (scripts.empty())
    {
        error = "Demo: no tour scripts found.";
        return false;
    }
    auto script = scripts.begin();
    if (selectedScriptId.isNotEmpty())
    {
        script = std::find_if (scripts.begin(), scripts.end(), [this] (const Script& s) { return s.id == selectedScriptId; });
        if (script == scripts.end())
        {
            error = "Demo: unknown tour script " + quoted (selectedScriptId) + ".";
            return false;
        }
    }

    // Set before the text is parsed, because the error messages below and inScript name this file.
    scriptFile = script->id + ".json";
    scriptTitle = script->title;
    const auto root = scriptValue (*script);
    // Refuses both text that is no JSON and JSON whose top level is not an object, such as a bare
    // array of steps.
    if (root.getDynamicObject() == nullptr)
    {
        error = "Demo: could not parse " + scriptFile + ".";
        return false;
    }
    const auto* entries = root.getProperty ("steps", {}).getArray();
    if (entries == nullptr || entries->isEmpty())
    {
        error = "Demo: no steps in " + scriptFile + ".";
        return false;
    }

    // Steps of an earlier plan go first. A bad entry ends the loop with the list part filled, so
    // the steps count only when plan returns true.
    steps.clear();
    for (const auto& entry : *entries)
    {
        Step step;
        if (! parseStep (entry, step, error))
            return false;
        steps.push_back (std::move (step));
    }
    return true;
}

juce::String DemoController::inScript() const
{
    return " in " + scriptFile + ".";
}

bool DemoController::parseStep (const juce::var& entry, Step& step, juce::String& error) const
{
    if (! parsePreset (entry.getProperty ("preset", {}).toString().trim(), step, error))
        return false;

    step.sample = entry.getProperty ("sample", {}).toString().trim();
    if (step.sample.isNotEmpty() && ! hasSample (step.sample))
    {
        error = "Demo: unknown sample " + quoted (step.sample) + inScript();
        return false;
    }

    double number = 0.0;
    if (entry.hasProperty ("mix"))
    {
        if (! readNumber (entry["mix"], "mix", number, error))
            return false;
        // Held to 0 to 100, so a given mix is never negative: -5 becomes 0. applyStep relies on
        // this, as it takes a negative mix to mean that none was given.
        step.mix = (float) juce::jlimit (0.0, 100.0, number);
    }
    if (entry.hasProperty ("fade_to"))
    {
        if (! readNumber (entry["fade_to"], "fade_to", number, error))
            return false;
        // The 0 is a placeholder: the ride starts from the current value, which is known only when
        // the step is applied.
        step.rides.push_back ({ &mixParameter(), 0.0f, (float) juce::jlimit (0.0, 100.0, number), true, true });
    }
    if (entry.hasProperty ("modify") && ! parseRides (entry["modify"], step, error))
        return false;

    step.bars = 4.0;
    if (entry.hasProperty ("bars"))
    {
        if (! readNumber (entry["bars"], "bars", number, error))
            return false;
        // The lower limit gives each step some length: 0 bars becomes 0.25.
        step.bars = juce::jlimit (shortestBars, longestBars, number);
    }
    return true;
}

// "Dry" in any letter case; else the first preset of the list (factory presets first) whose name
// matches ignoring case; empty: no preset change.
bool DemoController::parsePreset (const juce::String& preset, Step& step, juce::String& error) const
{
    if (preset.equalsIgnoreCase ("Dry"))
    {
        step.dry = true;
        return true;
    }
    if (preset.isEmpty())
        return true;

    const auto& presets = editor.processorRef.presetManager.allPresets;
    const auto found = std::find_if (presets.begin(), presets.end(), [&] (const auto& p) { return p.name.equalsIgnoreCase (preset); });
    if (found == presets.end())
    {
        error = "Demo: unknown preset " + quoted (preset) + inScript();
        return false;
    }
    // The place in allPresets as the list stands while planning; the name is kept beside it for
    // the message shown when the step begins.
    step.presetIndex = (int) (found - presets.begin());
    step.presetName = found->name;
    return true;
}

// A number too large for the program (1e999 reads as infinity) would ride its parameter as NaN.
bool DemoController::readNumber (const juce::var& value, const char* member, double& number, juce::String& error) const
{
    number = (double) value;
    if (std::isfinite (number))
        return true;
    error = "Demo: " + quoted (member) + " wants a finite number" + inScript();
    return false;
}

bool DemoController::parseRides (const juce::var& modify, Step& step, juce::String& error) const
{
    const auto* entries = modify.getArray();
    if (entries == nullptr)
    {
        error = "Demo: \"modify\" wants [name, value] or [name, from, to]" + inScript();
        return false;
    }
    // The first item tells the two forms apart: ["Mix", 40] is one ride, [["Mix", 40], ["Mix", 40,
    // 80]] is a list of two. An empty array counts as one ride, which parseRide then refuses for
    // want of items.
    const bool listOfRides = ! entries->isEmpty() && entries->getReference (0).isArray();
    for (const auto& entry : listOfRides ? *entries : juce::Array<juce::var> { modify })
    {
        Ride ride;
        if (! parseRide (entry, ride, error))
            return false;
        step.rides.push_back (ride);
    }
    return true;
}

bool DemoController::parseRide (const juce::var& entry, Ride& ride, juce::String& error) const
{
    const auto* items = entry.getArray();
    // With two items, item 1 is also the last, so [name, value] gives equal ends; with three, the
    // ends are items 1 and 2. The size is tested first because these lines run before the shape is
    // checked.
    const double from = items != nullptr && items->size() > 1 ? (double) items->getReference (1) : 0.0;
    const double to = items != nullptr && items->size() > 1 ? (double) items->getLast() : 0.0;
    if (items == nullptr || items->size() < 2 || items->size() > 3 || ! std::isfinite (from) || ! std::isfinite (to))
    {
        error = "Demo: \"modify\" wants [name, value] or [name, from, to]" + inScript();
        return false;
    }

    const auto name = items->getReference (0).toString().trim();
    const auto candidates = parametersNamed (name);
    if (candidates.isEmpty())
    {
        error = "Demo: unknown parameter " + quoted (name) + inScript();
        return false;
    }
    // A short name shared by several parameters is refused rather than resolved by order, and the
    // message lists the full host names to choose from.
    if (candidates.size() > 1)
    {
        juce::StringArray hostNames;
        for (auto* candidate : candidates)
            hostNames.add (candidate->getName (256));
        error = "Demo: " + quoted (name) + " names " + hostNames.joinIntoString (", ") + ", pick one" + inScript();
        return false;
    }

    // Both ends inside the parameter's range, so the ride moves over all of its length.
    ride.parameter = candidates.getFirst();
    const auto& range = ride.parameter->getNormalisableRange();
    // Limited as doubles and only then narrowed, so a value like 1e300 lands on the end of the
    // range instead of overflowing a float.
    ride.from = (float) juce::jlimit ((double) range.start, (double) range.end, from);
    ride.to = (float) juce::jlimit ((double) range.start, (double) range.end, to);
    // Three items make a ramp over the step; two set the value once, at the step's start.
    ride.ramp = items->size() == 3;
    return true;
}

// Exact matches (the id, or the whole host name) win over names that are only the part of a host
// name after its last " - ".
juce::Array<juce::RangedAudioParameter*> DemoController::parametersNamed (const juce::String& name) const
{
    juce::Array<juce::RangedAudioParameter*> exact, partial;
    for (auto* parameter : editor.processorRef.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto hostName = ranged->getName (256);
        // For a parameter the host sees as "Filter - Cutoff", the whole name is an exact match and
        // "Cutoff" a partial one.
        if (ranged->getParameterID().equalsIgnoreCase (name) || hostName.equalsIgnoreCase (name))
            exact.add (ranged);
        else if (hostName.fromLastOccurrenceOf (" - ", false, false).trim().equalsIgnoreCase (name))
            partial.add (ranged);
    }
    return exact.isEmpty() ? partial : exact;
}

double DemoController::planSeconds() const
{
    // Steps of 4 and 8 bars make 12 bars, the same total that stepsEndBeat reaches when the last
    // step has been applied.
    double bars = 0.0;
    for (const auto& step : steps)
        bars += step.bars;
    return secondsForBeats (bars * beatsPerBar);
}

//==============================================================================
void DemoController::runStarting()
{
    // The state of an earlier run is reset before step 0 is applied, since applyStep starts a step
    // where stepsEndBeat stands.
    editor.processorRef.tourMasterActive.store (true);
    nextStep = 0;
    stepsEndBeat = 0.0;
    rides.clear();
    applyStep (0);
}

void DemoController::runStopped()
{
    editor.processorRef.tourMasterActive.store (false);
}

// The preset comes before the Mix and the rides, so a ride from the current value starts where the
// preset and "mix" left it, and a ride of a parameter the preset also sets wins.
void DemoController::applyStep (size_t index)
{
    const auto& step = steps[index];
    // A step starts at the planned end of the one before, not at the beat of the tick that noticed
    // it. If a step ends at beat 16 and the tick comes at 16.2, the next still starts at 16, so
    // lateness does not add up over the tour.
    const double start = stepsEndBeat;
    if (step.sample.isNotEmpty())
        loadSample (step.sample, start);
    if (step.dry)
    {
        loadDry();
    }
    else if (step.presetIndex >= 0)
    {
        loadPreset (step.presetIndex);
        showStepLine (step);
    }
    if (step.mix >= 0.0f)
        setParamValue (mixParameter(), step.mix);

    // The ramps of the step before must go, or they would be worked out again with this step's
    // beats.
    rides.clear();
    stepStartBeat = start;
    stepEndBeat = start + beatsPerBar * step.bars;
    // Each ride is copied, so the start value filled in here does not change the planned step.
    for (auto ride : step.rides)
    {
        // With "mix" at 20 and "fade_to" at 80, the current value read here is the 20 just set,
        // and the ramp runs from about 20 to 80.
        ride.from = ride.fromCurrent ? paramValue (*ride.parameter) : ride.from;
        setParamValue (*ride.parameter, ride.from);
        // A ride without a ramp is finished once its value is set, so ticks need not touch it.
        if (ride.ramp)
            rides.push_back (ride);
    }
    stepsEndBeat = stepEndBeat;
    nextStep = index + 1;
}

void DemoController::showStepLine (const Step& step)
{
    juce::String line;
    // An exact comparison is enough, as the limit in parseStep yields a plain 0. A negative mix
    // falls through to the last line, which names no Mix; a fraction is cut off, so 42.7 shows as
    // 42.
    if (step.mix == 0.0f)
        line = "Dry signal, no processing.";
    else if (step.mix > 0.0f)
        line = "Playing preset: " + quoted (step.presetName) + " at Mix " + juce::String ((int) step.mix) + ".";
    else
        line = "Playing preset: " + quoted (step.presetName) + ".";
    editor.blendComponent.showInfoMessage (line, 0);
}

void DemoController::tick (double beats)
{
    // The ramps move before the end of the step is tested, so a tick that comes late still brings
    // them to their end values.
    advanceRides (beats);
    if (beats < stepsEndBeat)
        return;
    // One tick applies at most one step. When a late tick has passed several, the following ticks
    // catch up one by one.
    if (nextStep < steps.size())
        applyStep (nextStep);
    else
        stop ({}, true);
}

// A step's ramps reach their end values before the next step takes over.
void DemoController::advanceRides (double beats)
{
    if (rides.empty())
        return;
    // In a step from beat 16 to 32, beat 24 gives 0.5, and a ride from 20 to 80 stands at 50. The
    // floor under the divisor rules out a division by zero.
    const auto t = (float) juce::jlimit (0.0, 1.0, (beats - stepStartBeat) / std::max (stepEndBeat - stepStartBeat, 0.000001));
    for (const auto& ride : rides)
        setParamValue (*ride.parameter, ride.from + (ride.to - ride.from) * t);
    // Once at their ends the ramps are dropped, so later ticks do not write the same values again.
    if (t >= 1.0f)
        rides.clear();
}

//==============================================================================
void DemoController::setParamValue (juce::RangedAudioParameter& parameter, float value)
{
    // The value is in the parameter's own units, while the host is told a place from 0 to 1; the
    // limit catches rounding at the ends of the range.
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (value)));
}

float DemoController::paramValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::RangedAudioParameter& DemoController::mixParameter() const
{
    // Dereferenced without a test, so the processor's parameter tree must hold a parameter with
    // this id. It is the one that "mix" and "fade_to" move.
    return *editor.processorRef.apvts.getParameter (ParamIDs::morph);
}
