#pragma once

#include "runs/ScriptedRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The tour player: plays a demonstration tour in the desktop standalone. A tour script (JSON) lists
// steps, each of which may load a sample, a preset or the dry state, set the Mix, and ride
// parameters from one value to another over the step's length in bars. While a tour plays the
// processor's tour flag is set, so its output passes the tour loudness stage.
//
// Tours come from "demo_script_*.json" files in the first "Resources" folder above the program
// that holds any, else from the two scripts embedded in the program. A script is read again at
// every start, so an edited file plays at once.
class DemoController : public ScriptedRun
{
public:
    struct Script
    {
        juce::String id;    // the script's file name without extension
        juce::String title; // the script's "name", trimmed; else the id
        juce::String json;  // the whole script text
    };

    // One parameter ride: set at the step's start, and when it ramps, moved in a straight line to
    // `to`, which it reaches at the step's end.
    struct Ride
    {
        juce::RangedAudioParameter* parameter = nullptr; // the processor's; it outlives the tour
        float from = 0.0f, to = 0.0f;                   // in the parameter's own units, within its range
        bool fromCurrent = false;                       // start from the value the step found
        bool ramp = false;
    };

    struct Step
    {
        int presetIndex = -1;  // into the combined preset list; -1: no preset change
        juce::String presetName; // as the preset list spells it
        bool dry = false;
        float mix = -1.0f;     // 0..100 at the step's start; -1: not given
        std::vector<Ride> rides;
        juce::String sample;   // file name without extension; empty: none
        double bars = 4.0;     // 0.25..256
    };

    explicit DemoController (KorvanePluginEditor& editor);
    // Clears the tour flag, so no tour outlives a window closed during it.
    ~DemoController() override;

    // The tours that can be played, in the demo menu's order, found above `program`.
    static std::vector<Script> availableScripts();
    static std::vector<Script> availableScripts (const juce::File& program);

    // Sets a parameter from a value in its own units (snapped to its steps, kept in its range),
    // telling the host; and reads it back in those units.
    static void setParamValue (juce::RangedAudioParameter& parameter, float value);
    static float paramValue (const juce::RangedAudioParameter& parameter);

    bool plan (juce::String& error) override;
    double planSeconds() const override;
    void tick (double beats) override;

    const std::vector<Step>& plannedSteps() const noexcept { return steps; }

    // The tour to play (written by the editor's demo menu); empty: the first.
    juce::String selectedScriptId;
    // The planned script's file name, which the error texts name, and its title.
    juce::String scriptFile, scriptTitle;

protected:
    void runStarting() override;
    void runStopped() override;

private:
    bool parseStep (const juce::var& entry, Step& step, juce::String& error) const;
    bool parsePreset (const juce::String& preset, Step& step, juce::String& error) const;
    bool parseRides (const juce::var& modify, Step& step, juce::String& error) const;
    bool parseRide (const juce::var& entry, Ride& ride, juce::String& error) const;
    bool readNumber (const juce::var& value, const char* member, double& number, juce::String& error) const;
    juce::Array<juce::RangedAudioParameter*> parametersNamed (const juce::String& name) const;
    juce::String inScript() const;

    void applyStep (size_t index);
    void showStepLine (const Step& step);
    void advanceRides (double beats);
    juce::RangedAudioParameter& mixParameter() const;

    std::vector<Step> steps;
    size_t nextStep = 0;
    double stepsEndBeat = 0.0;   // where the steps applied so far end: the next step's start
    std::vector<Ride> rides;     // the current step's ramps still moving
    double stepStartBeat = 0.0, stepEndBeat = -1.0;
};
