#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The texts a musician reads for parameter values, and the values typed texts stand for. One set of
// rules serves the host (every parameter's own text and text-to-value), the dials and the info bar,
// so an automation lane, a dial and its info line always agree. Values are in the parameter's own
// units; ranges, steps, skews and defaults stay with the parameter layout, which clamps and snaps
// what a typed text gives.
namespace ParameterText
{
    // How a value is written. Which parameter writes which way is one table in ParameterText.cpp;
    // a float parameter it does not name is a percentage.
    enum class Kind
    {
        Percent,            // "37%" (whole numbers are cut toward zero throughout)
        PercentSpaced,      // "100 %"
        SignedPercentOrOff, // "+35%", "-12%", "Off" while the whole number is 0
        Number,             // "8", no unit
        Milliseconds,       // "250 ms"
        Hertz,              // "8000 Hz"
        MillisecondsFixed1, // "5.0 ms"
        DecibelsFixed1,     // "-3.5 dB"
        DecibelsFullScale,  // "-0.3 dBFS"
        HertzFixed1,        // "2.5 Hz"
        SemitonesFixed1,    // "7.0 st"
        RateOrParked,       // "0.15 Hz", "parked" at or below 0
        ModulatorRate,      // "0.125 Hz" below 0.2, else "0.50 Hz"
        DelayOrOff,         // "12.50 ms", "Off" at or below 0
        Carrier,            // "99.5 Hz" below 100, else "250 Hz"
        PowerOfTwo,         // "128" for 7: spectral resolutions
        Bins,               // "8 bins" for 3
        NoteName,           // "A2" for note number 45
        PitchPerRepeat,     // "+12 st per repeat"
        RelayPattern,       // the Hail pattern's steps "1 2 1 1", or "Random"
        ModeName,           // the name of the mode a "mode" value plays
        Switch,             // "On", "Off"
        SyncSwitch          // "Sync", "Free"
    };

    Kind kindFor (const juce::String& paramId);

    // A non-finite value reads as 0.
    juce::String textFor (Kind kind, double value);

    // Accepts what textFor writes and a plain number in the parameter's units ("250" for 250 ms),
    // with other units of the same quantity where a unit is written ("8 kHz", "0.25 s"). A Pulse text
    // with blanks names a pattern by its steps; a plain number there is the pattern's index.
    // Nothing for a text it cannot read, or a unit of another quantity. What it gives is always
    // finite: a number past every range (any count of digits, any octave) stays past the range's
    // end, where the parameter takes the nearest legal value.
    std::optional<double> valueFor (Kind kind, const juce::String& text);

    // The same, keyed by parameter id: what the host shows and what the dials show and accept.
    juce::String valueText (const juce::String& paramId, double value);
    std::optional<double> valueForText (const juce::String& paramId, const juce::String& text);

    // The info bar's line for a dial: the caption, ": " and the value text ("Delay: 375 ms"); the
    // caller gives the caption ("Output Volume" for the Vol dial, "Clip Ceiling" for Clip). Hail's
    // Pulse names no pattern there: "Pulse", or "Pulse: Random".
    juce::String dialLine (const juce::String& paramId, const juce::String& caption, double value);

    // The choice a typed text names, case and surrounding blanks ignored.
    std::optional<int> choiceIndexFor (const juce::StringArray& choices, const juce::String& text);
}
