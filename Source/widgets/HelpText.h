#pragma once

#include <juce_core/juce_core.h>

// The help lines the info bar shows after a control's name and value, from the embedded help.json.
// Keys: a parameter id (a per-modulator dial uses the first modulator's id), "action." followed by
// the name of a control without a parameter, or "mode." followed by a mode's display name.
namespace HelpText
{
    // The line of a key (matched exactly, case included); empty for an empty or unknown key.
    juce::String lookup (juce::StringRef key);
}
