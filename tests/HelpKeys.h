#pragma once

#include "engine/BlendParams.h"
#include "ParameterHost.h"

#include <set>

// Every key the interface asks the help file for: each float parameter (the twelve copies of a
// per-modulator dial share the first one's id), "swing", every mode of the registry and the four
// retired ones, and the action keys of the controls that have no parameter.
namespace HelpKeys
{
    // The help key of a dial: a per-modulator dial uses the first modulator's id for all twelve copies.
    inline juce::String keyOf (const juce::String& paramId)
    {
        for (const auto* table : { &ParamIDs::modRateFor, &ParamIDs::smoothingFor, &ParamIDs::modDepthFor })
            for (const auto* id : *table)
                if (paramId == id)
                    return (*table)[0];
        return paramId;
    }

    inline std::set<juce::String> askedFor (juce::AudioProcessor& host)
    {
        std::set<juce::String> keys { "swing" };
        for (auto* parameter : host.getParameters())
            if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
                keys.insert (keyOf (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID));
        for (const auto& row : kBlendModeRegistry)
            keys.insert (juce::String ("mode.") + row.name);
        for (const auto* retired : { "Bin Interleave", "Loophole", "Frequency (FM)", "Amplitude (AM)" })
            keys.insert (juce::String ("mode.") + retired);
        for (const auto* action : { "modSync", "spice", "random", "randomizeModulator", "shape", "clearSteps", "flipSteps",
                                    "shiftLeft", "shiftRight", "modsOn", "modsOff", "modOn", "modOff", "length",
                                    "smoothLinear", "smoothCurved", "smoothRhythmic", "editModulator", "editMixModulator" })
            keys.insert (juce::String ("action.") + action);
        return keys;
    }

    // Keys whose line is deliberately empty.
    inline const std::set<juce::String> silent { "action.editModulator", "action.editMixModulator" };
}
