/*
 * Converts parameter values to the text a user reads and typed text back to values, both driven by
 * one table. An id leads through kindsById to a Kind, and the Kind is the index of its Style row,
 * which holds the notation, the unit and the word, if it has one, that replaces the number.
 * Writing tests for the word first and otherwise joins sign, number and unit. Reading tries words
 * and names first, then a number with a unit of the same quantity, and gives nothing for other
 * text. Limiting a value to the parameter's range is left to the caller.
 */
#include "processor/ParameterText.h"
#include "processor/ParameterLayout.h"
#include "engine/BlendParams.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ParameterText
{
namespace
{
    // How the number of a text is written.
    enum class Notation
    {
        Whole,              // cut toward zero
        Fixed1,
        Fixed2,
        Fixed1BelowHundred, // one decimal below 100, whole from there
        RateDigits,         // three decimals below 0.2, two from there
        PowerOfTwo,         // 2 to the whole number
        NoteName,
        RelayPattern,
        ModeName,
        Switch
    };

    // The quantity a unit measures: a typed text may use any unit of the same quantity.
    enum class Quantity { None, Percent, Time, Frequency, Level, Pitch, Count };

    // When a word takes the place of the number.
    enum class WordRule { Never, WholeIsZero, AtOrBelowZero };

    struct Style
    {
        // Read only by the compile-time check of the row order; lookups go by index.
        Kind kind;
        Notation notation;
        // Includes its own leading space where one is wanted, because textFor joins number and
        // unit as they are; scaleOfUnit trims it before comparing.
        const char* unit;  // written after the number
        Quantity quantity;
        bool plusSign;     // "+" before a positive whole number
        // Null in rows without a word. A row whose rule is not Never must have one, since textFor
        // then returns it without a check.
        const char* word;  // the word for zero (a switch's "off" word)
        WordRule wordRule;
        // Must be set for the Switch notation, which writes it and also compares typed text with
        // it.
        const char* onWord = nullptr;
    };

    using N = Notation;
    using Q = Quantity;
    using W = WordRule;

    // One row per kind, in the order of Kind.
    constexpr Style kStyles[] = {
        { Kind::Percent,            N::Whole,              "%",              Q::Percent,   false, nullptr,  W::Never },
        { Kind::PercentSpaced,      N::Whole,              " %",             Q::Percent,   false, nullptr,  W::Never },
        { Kind::SignedPercentOrOff, N::Whole,              "%",              Q::Percent,   true,  "Off",    W::WholeIsZero },
        { Kind::Number,             N::Whole,              "",               Q::None,      false, nullptr,  W::Never },
        { Kind::Milliseconds,       N::Whole,              " ms",            Q::Time,      false, nullptr,  W::Never },
        { Kind::Hertz,              N::Whole,              " Hz",            Q::Frequency, false, nullptr,  W::Never },
        { Kind::MillisecondsFixed1, N::Fixed1,             " ms",            Q::Time,      false, nullptr,  W::Never },
        { Kind::DecibelsFixed1,     N::Fixed1,             " dB",            Q::Level,     false, nullptr,  W::Never },
        { Kind::DecibelsFullScale,  N::Fixed1,             " dBFS",          Q::Level,     false, nullptr,  W::Never },
        { Kind::HertzFixed1,        N::Fixed1,             " Hz",            Q::Frequency, false, nullptr,  W::Never },
        { Kind::SemitonesFixed1,    N::Fixed1,             " st",            Q::Pitch,     false, nullptr,  W::Never },
        { Kind::RateOrParked,       N::Fixed2,             " Hz",            Q::Frequency, false, "parked", W::AtOrBelowZero },
        { Kind::ModulatorRate,      N::RateDigits,         " Hz",            Q::Frequency, false, nullptr,  W::Never },
        { Kind::DelayOrOff,         N::Fixed2,             " ms",            Q::Time,      false, "Off",    W::AtOrBelowZero },
        { Kind::Carrier,            N::Fixed1BelowHundred, " Hz",            Q::Frequency, false, nullptr,  W::Never },
        { Kind::PowerOfTwo,         N::PowerOfTwo,         "",               Q::None,      false, nullptr,  W::Never },
        { Kind::Bins,               N::PowerOfTwo,         " bins",          Q::Count,     false, nullptr,  W::Never },
        { Kind::NoteName,           N::NoteName,           "",               Q::None,      false, nullptr,  W::Never },
        { Kind::PitchPerRepeat,     N::Whole,              " st per repeat", Q::Pitch,     true,  nullptr,  W::Never },
        { Kind::RelayPattern,       N::RelayPattern,       "",               Q::None,      false, nullptr,  W::Never },
        { Kind::ModeName,           N::ModeName,           "",               Q::None,      false, nullptr,  W::Never },
        { Kind::Switch,             N::Switch,             "",               Q::None,      false, "Off",    W::Never, "On" },
        { Kind::SyncSwitch,         N::Switch,             "",               Q::None,      false, "Free",   W::Never, "Sync" },
    };

    // Runs at compile time. The loop catches a row out of place, and the count catches rows
    // missing at the end, which the loop would not notice. SyncSwitch has to stay the last kind,
    // or the count must name the new last one.
    constexpr bool stylesFollowKinds()
    {
        for (size_t i = 0; i < std::size (kStyles); ++i)
            if ((size_t) kStyles[i].kind != i)
                return false;
        return std::size (kStyles) == (size_t) Kind::SyncSwitch + 1;
    }
    static_assert (stylesFollowKinds(), "one style per kind, in the order of Kind");

    const Style& styleOf (Kind kind) { return kStyles[(size_t) kind]; }

    // Which parameter writes which way; every float parameter not named here is a percentage.
    struct KindOfParameter { const char* id; Kind kind; };

    // Choices other than the mode need no row, as their text comes from their entries. An id
    // listed twice would keep its first kind, because the map is filled with emplace.
    constexpr KindOfParameter kKindOfParameter[] = {
        { ParamIDs::mode, Kind::ModeName },
        { ParamIDs::modsEnabled, Kind::Switch },
        { ParamIDs::fxLowCut, Kind::Hertz },
        { ParamIDs::fxHiCut, Kind::Hertz },
        { ParamIDs::acdCutoff, Kind::Hertz },
        { ParamIDs::crsRate, Kind::Hertz },
        { ParamIDs::fsCrossover, Kind::Hertz },
        { ParamIDs::lphLow, Kind::Hertz },
        { ParamIDs::lphHigh, Kind::Hertz },
        { ParamIDs::dynamics, Kind::SignedPercentOrOff },
        { ParamIDs::dynRelease, Kind::Milliseconds },
        { ParamIDs::dlyTime, Kind::Milliseconds },
        { ParamIDs::hlxTime, Kind::Milliseconds },
        { ParamIDs::acdDecay, Kind::Milliseconds },
        { ParamIDs::psDelay, Kind::Milliseconds },
        { ParamIDs::biDelay, Kind::Milliseconds },
        { ParamIDs::relayTime, Kind::Milliseconds },
        { ParamIDs::starsDecay, Kind::Milliseconds },
        { ParamIDs::granSize, Kind::Milliseconds },
        { ParamIDs::outputVolDb, Kind::DecibelsFixed1 },
        { ParamIDs::hfEmphasis, Kind::DecibelsFixed1 },
        { ParamIDs::clipCeilingDb, Kind::DecibelsFullScale },
        { ParamIDs::relayCrossfade, Kind::PercentSpaced },
        { ParamIDs::crsBits, Kind::Number },
        { ParamIDs::scrubScale, Kind::Number },
        { ParamIDs::vocAttack, Kind::MillisecondsFixed1 },
        { ParamIDs::vocRelease, Kind::MillisecondsFixed1 },
        { ParamIDs::scAttack, Kind::MillisecondsFixed1 },
        { ParamIDs::scRelease, Kind::MillisecondsFixed1 },
        { ParamIDs::probHold, Kind::MillisecondsFixed1 },
        { ParamIDs::probCrossfade, Kind::MillisecondsFixed1 },
        { ParamIDs::wsWindow, Kind::MillisecondsFixed1 },
        { ParamIDs::fsLFORate, Kind::HertzFixed1 },
        { ParamIDs::granPitch, Kind::SemitonesFixed1 },
        { ParamIDs::bpfRate1, Kind::RateOrParked },
        { ParamIDs::bpfRate2, Kind::RateOrParked },
        { ParamIDs::bpfRate3, Kind::RateOrParked },
        { ParamIDs::mathDelay, Kind::DelayOrOff },
        { ParamIDs::amLFORate, Kind::Carrier },
        { ParamIDs::resolution, Kind::PowerOfTwo },
        { ParamIDs::biChunk, Kind::Bins },
        { ParamIDs::rsnPitch, Kind::NoteName },
        { ParamIDs::hlxPitch, Kind::PitchPerRepeat },
        { ParamIDs::relayPulse, Kind::RelayPattern },
    };

    // The same for the twelve ids of a per-modulator parameter.
    struct KindOfModulatorParameter { const ParamIDs::ModulatorIds& ids; Kind kind; };

    const KindOfModulatorParameter kKindOfModulatorParameter[] = {
        { ParamIDs::seqEnabledFor, Kind::Switch },
        { ParamIDs::modSyncFor, Kind::SyncSwitch },
        { ParamIDs::modRateFor, Kind::ModulatorRate },
    };

    // The map is built on the first call and not changed after. The language lets one thread
    // initialise a function's static while others wait, so calls from several threads read the
    // same finished map.
    const std::map<juce::String, Kind>& kindsById()
    {
        static const auto kinds = []
        {
            std::map<juce::String, Kind> table;
            for (const auto& row : kKindOfParameter)
                table.emplace (row.id, row.kind);
            for (const auto& row : kKindOfModulatorParameter)
                for (const char* id : row.ids)
                    table.emplace (id, row.kind);
            return table;
        }();
        return kinds;
    }

    //==============================================================================
    // Writing.

    // Cut toward zero, forgiving the error a float carries: a stored 8000 may read back as 7999.9995.
    int wholeOf (double value)
    {
        // One part in 100000, and at least 0.00001. For 7999.9995 it is 0.08, so 8000.0795 is cut
        // to 8000, while 7999.5 becomes 7999.58 and is cut to 7999.
        const double tolerance = 1.0e-5 * std::max (1.0, std::abs (value));
        // copysign pushes the value away from zero, so -0.999999 gives -1 just as 0.999999 gives
        // 1. The limit comes before the cast because converting a double outside int's range is
        // undefined.
        return (int) std::trunc (juce::jlimit (-1.0e9, 1.0e9, value + std::copysign (tolerance, value)));
    }

    // With one decimal the limit is 0.05: -0.04 is written "0.0" and -0.06 "-0.1".
    juce::String fixed (double value, int decimals)
    {
        // A value that rounds to zero is written without a minus sign.
        if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
            value = 0.0;
        return juce::String (value, decimals);
    }

    constexpr const char* kNoteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    juce::String noteName (double value)
    {
        // Negative values are raised to 0, which keeps the remainder below a valid index. 45 has
        // remainder 9 and octave 45 / 12 - 1 = 2, so it is "A2"; 60 is "C4" and 0 is "C-1".
        const int note = std::max (0, wholeOf (value));
        return juce::String (kNoteNames[note % 12]) + juce::String (note / 12 - 1);
    }

    juce::String relayPatternText (double value)
    {
        const int index = relayPatternIndexFor ((float) value);
        if (index >= relayPatternCount())
            return "Random";
        return relayPatterns()[(size_t) std::max (0, index)].display;
    }

    // Leaves the plus sign and the unit to textFor. The switch lists every notation and has no
    // default, so a compiler that warns about unhandled enum values can point here when one is
    // added.
    juce::String numberText (const Style& style, double value)
    {
        switch (style.notation)
        {
            case N::Whole:              return juce::String (wholeOf (value));
            case N::Fixed1:             return fixed (value, 1);
            case N::Fixed2:             return fixed (value, 2);
            // The choice is made before rounding: 55.5 gives "55.5", 220 gives "220", and 99.96,
            // still below 100, gives "100.0".
            case N::Fixed1BelowHundred: return value < 100.0 ? fixed (value, 1) : juce::String (wholeOf (value));
            case N::RateDigits:         return fixed (value, value < 0.2 ? 3 : 2);
            // The exponent is held to 0..30 so that the result fits an int: 7 gives 128.
            case N::PowerOfTwo:         return juce::String (1 << juce::jlimit (0, 30, wholeOf (value)));
            case N::NoteName:           return noteName (value);
            case N::RelayPattern:       return relayPatternText (value);
            case N::ModeName:           return registryEntryForModeValue ((float) value).name;
            case N::Switch:             return value >= 0.5 ? style.onWord : style.word;
        }
        return {};
    }

    // The rules differ near zero: with WholeIsZero a dynamics of 0.4 already reads Off, while with
    // AtOrBelowZero a rate of 0.01 still shows its number. The switches use Never, as their two
    // words come from numberText.
    bool writesWord (const Style& style, double value)
    {
        switch (style.wordRule)
        {
            case W::Never:         return false;
            case W::WholeIsZero:   return wholeOf (value) == 0;
            case W::AtOrBelowZero: return value <= 0.0;
        }
        return false;
    }

    //==============================================================================
    // Reading.

    struct UnitWord { Quantity quantity; const char* word; double scale; };

    // scale turns the typed unit into the one the parameter stores: "1.5 kHz" is 1500 and "0.5 s"
    // is 500 ms. Words are compared whole, so "ms" is not taken for "s" and the order within a
    // quantity does not matter.
    constexpr UnitWord kUnitWords[] = {
        { Q::Percent, "%", 1 },
        { Q::Time, "ms", 1 }, { Q::Time, "s", 1000 },
        { Q::Frequency, "Hz", 1 }, { Q::Frequency, "kHz", 1000 }, { Q::Frequency, "k", 1000 },
        { Q::Level, "dB", 1 }, { Q::Level, "dBFS", 1 },
        { Q::Pitch, "st", 1 }, { Q::Pitch, "semitones", 1 },
        { Q::Count, "bins", 1 },
    };

    // What a unit written after a number multiplies it by; nothing for a unit of another quantity.
    std::optional<double> scaleOfUnit (const Style& style, const juce::String& unit)
    {
        // A bare number counts as being in the parameter's own unit. The row's unit is tested
        // apart from the table because "st per repeat" is not in it; plain "st" is accepted below,
        // through the quantity.
        if (unit.isEmpty() || unit.equalsIgnoreCase (juce::String (style.unit).trim()))
            return 1.0;
        for (const auto& u : kUnitWords)
            if (u.quantity == style.quantity && unit.equalsIgnoreCase (u.word))
                return u.scale;
        return {};
    }

    struct Reading
    {
        double number;
        juce::String rest;
    };

    // More whole digits than any range needs, in any unit: such a number reads as this largest one,
    // so a text of any length stays a finite value that lands on the end of the parameter's range.
    constexpr int kLongestWholePart = 12;
    // Twelve whole digits stay just below this, so an overlong number never reads as smaller than
    // an accepted one. Times the largest scale, 1000, it is 1e15, far from overflowing a double.
    constexpr double kBeyondEveryRange = 1.0e12;

    // A leading decimal number with an optional sign, and what follows it. Never reads "nan", "inf"
    // or an exponent.
    std::optional<Reading> readNumber (const juce::String& text)
    {
        int end = text.startsWithChar ('+') || text.startsWithChar ('-') ? 1 : 0;
        const int digitsStart = end;
        bool point = false;
        // Stops at the first character that cannot continue the number, such as a second point, a
        // comma or an "e". What is left counts as a unit, so "1e3" is 1 with the rest "e3", which
        // scaleOfUnit refuses, rather than 1 or 1000.
        for (; end < text.length(); ++end)
        {
            const auto c = text[end];
            if (c == '.' && ! point)
                point = true;
            else if (! juce::CharacterFunctions::isDigit (c))
                break;
        }
        const auto number = text.substring (0, end);
        const auto digits = number.substring (digitsStart);
        // Refuses a lone sign or point, but lets ".5" through.
        if (! digits.containsAnyOf ("0123456789"))
            return {};
        const auto rest = text.substring (end).trim();
        // Leading zeros do not count, so "0000000000000005" is still 5.
        if (digits.upToFirstOccurrenceOf (".", false, false).trimCharactersAtStart ("0").length() > kLongestWholePart)
            return Reading { text.startsWithChar ('-') ? -kBeyondEveryRange : kBeyondEveryRange, rest };
        return Reading { number.getDoubleValue(), rest };
    }

    std::optional<double> switchValueFor (const Style& style, const juce::String& text)
    {
        // The row's own word and the general ones both work, so a sync switch accepts "Free" and
        // "off" alike. Other numbers, such as "2", give nothing.
        for (const char* word : { style.onWord, "on", "yes", "true", "1" })
            if (text.equalsIgnoreCase (word))
                return 1.0;
        for (const char* word : { style.word, "off", "no", "false", "0" })
            if (text.equalsIgnoreCase (word))
                return 0.0;
        return {};
    }

    std::optional<double> modeIndexFor (const juce::String& text)
    {
        for (size_t i = 0; i < kBlendModeRegistry.size(); ++i)
            if (text.equalsIgnoreCase (kBlendModeRegistry[i].name))
                return (double) i;
        return {};
    }

    // "Random", or a pattern's steps with blanks between them. Nothing for any other text, which
    // may still be a plain index.
    std::optional<double> relayIndexFor (const juce::String& text)
    {
        if (text.equalsIgnoreCase ("Random"))
            return (double) relayPatternCount();
        if (! text.containsAnyOf (" \t"))
            return {};
        const auto steps = text.removeCharacters (" \t").toStdString();
        const auto& patterns = relayPatterns();
        for (size_t i = 0; i < patterns.size(); ++i)
            if (patterns[i].steps == steps)
                return (double) i;
        return {};
    }

    // "A2", "C#4", "Db3": the note number, octave 4 starting at 60.
    std::optional<double> noteNumberFor (const juce::String& text)
    {
        // Semitones above C, indexed by the letter's distance from A, so C is at index 2 with the
        // value 0.
        constexpr int kPitchClasses[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
        const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
        if (letter < 'A' || letter > 'G')
            return {};
        int note = kPitchClasses[letter - 'A'];
        auto octave = text.substring (1);
        // One accidental at most is read, and a flat is a small b. "Bb2" is 11 - 1 + 36 = 46, and
        // "Cb4" is -1 + 60 = 59, the B just below.
        if (octave.startsWithChar ('#') || octave.startsWithChar ('b'))
        {
            note += octave[0] == '#' ? 1 : -1;
            octave = octave.substring (1);
        }
        // One minus is set aside for the digit test, so "C-1" passes and gives 0. The test leaves
        // only digits, which is why the optional from readNumber can be used below without a
        // check.
        const auto octaveDigits = octave.startsWithChar ('-') ? octave.substring (1) : octave;
        if (octaveDigits.isEmpty() || ! octaveDigits.containsOnly ("0123456789"))
            return {};
        // Any octave, however far out, is a finite note number: the parameter takes the nearest.
        return note + 12.0 * (readNumber (octave)->number + 1.0);
    }

    // Texts that are words or names rather than a number and a unit.
    std::optional<double> namedValueFor (const Style& style, const juce::String& text)
    {
        // An empty result lets valueFor go on to plain numbers: "45" is no note name but is still
        // read as note 45.
        switch (style.notation)
        {
            case N::Switch:       return switchValueFor (style, text);
            case N::ModeName:     return modeIndexFor (text);
            case N::RelayPattern: return relayIndexFor (text);
            case N::NoteName:     return noteNumberFor (text);
            case N::Whole: case N::Fixed1: case N::Fixed2: case N::Fixed1BelowHundred:
            case N::RateDigits: case N::PowerOfTwo: break;
        }
        // Reached by the number notations: "off" gives 0 for dynamics and "parked" gives 0 for a
        // bpf rate.
        if (style.word != nullptr && text.equalsIgnoreCase (style.word))
            return 0.0;
        return {};
    }

    std::optional<double> numberValueFor (const Style& style, const juce::String& text)
    {
        const auto reading = readNumber (text);
        if (! reading)
            return {};
        const auto scale = scaleOfUnit (style, reading->rest);
        if (! scale)
            return {};
        const double value = reading->number * *scale;
        if (style.notation != N::PowerOfTwo)
            return value;
        // A size: the nearest power of two.
        if (value <= 0.0)
            return {};
        // The parameter holds the exponent, so "128" gives 7, and "100" gives 7 too, as its log2
        // is 6.64. Zero and below have no real logarithm and are refused above.
        return std::round (std::log2 (value));
    }
}

// An id that is not in the map, even a misspelt one, is taken as a percentage and raises no error.
Kind kindFor (const juce::String& paramId)
{
    const auto& kinds = kindsById();
    const auto found = kinds.find (paramId);
    return found != kinds.end() ? found->second : Kind::Percent;
}

juce::String textFor (Kind kind, double value)
{
    if (! std::isfinite (value))
        value = 0.0;
    const auto& style = styleOf (kind);
    if (writesWord (style, value))
        return style.word;
    // The sign goes by the whole number that is shown: a pitch of 12 gives "+12 st per repeat" and
    // 0.4 gives "0 st per repeat". A minus sign comes with the number itself.
    const juce::String sign = style.plusSign && wholeOf (value) > 0 ? "+" : "";
    return sign + numberText (style, value) + style.unit;
}

std::optional<double> valueFor (Kind kind, const juce::String& text)
{
    const auto& style = styleOf (kind);
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};
    if (const auto named = namedValueFor (style, trimmed))
        return named;
    // For these the names are the whole vocabulary, so "3" is not taken as mode index 3.
    if (style.notation == N::Switch || style.notation == N::ModeName)
        return {};
    return numberValueFor (style, trimmed);
}

juce::String valueText (const juce::String& paramId, double value)
{
    return textFor (kindFor (paramId), value);
}

std::optional<double> valueForText (const juce::String& paramId, const juce::String& text)
{
    return valueFor (kindFor (paramId), text);
}

juce::String dialLine (const juce::String& paramId, const juce::String& caption, double value)
{
    const auto kind = kindFor (paramId);
    // True for a relay setting that is one of the patterns, where the line is the caption alone.
    // The top setting does get its text, "Pulse: Random" for a caption "Pulse", and other dials
    // give lines such as "Drive: 50%".
    const bool namesNoPattern = kind == Kind::RelayPattern
                                && relayPatternIndexFor ((float) value) < relayPatternCount();
    return namesNoPattern ? caption : caption + ": " + textFor (kind, value);
}

std::optional<int> choiceIndexFor (const juce::StringArray& choices, const juce::String& text)
{
    // The true ignores case. indexOf gives -1 for no match, which becomes an empty optional so
    // that a caller can put in its default with value_or.
    const int index = choices.indexOf (text.trim(), true);
    return index >= 0 ? std::optional<int> (index) : std::nullopt;
}
}
