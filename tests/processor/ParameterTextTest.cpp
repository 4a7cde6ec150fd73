/*
 * Checks the text side of the plugin's parameters in both directions: real values written as text,
 * and typed text read back into values. Tables of cases are run through the ParameterText
 * functions and again through the host-facing parameters, so a formatter that is right but wired
 * up wrongly still fails. ParameterText works in real units, while the parameters take and return
 * positions from 0 to 1, which is why conversions sit between the two checks. The last test needs
 * a full processor, because it compares the text with the pattern the engine reads.
 */
#include <gtest/gtest.h>
#include "ParameterHost.h"
#include "ParameterTextGolden.h"
#include "processor/ParameterText.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    // GoogleTest builds a new fixture for each test, so values one test sets on the host's
    // parameters do not carry over into the next.
    struct ParameterTextTest : ::testing::Test
    {
        ParameterHost host;

        // Looks the parameter up by id and throws when there is none, so a mistyped id in a table
        // fails with its name in the message instead of a null dereference.
        juce::RangedAudioParameter& param (const juce::String& id)
        {
            auto* p = host.apvts.getParameter (id);
            if (p == nullptr)
                throw std::runtime_error (("no parameter " + id).toStdString());
            return *p;
        }
    };

    struct Line { const char* id; const char* caption; double value; const char* line; };

    // Info lines of the eight global dials and of the mode dials whose lines differ from the plain form.
    const Line kLines[] = {
        { "fxLowCut", "Low Cut", 20, "Low Cut: 20 Hz" }, { "heat", "Tube", 37.6, "Tube: 37%" },
        { "fxHiCut", "High Cut", 7999.9995, "High Cut: 8000 Hz" }, { "dynamics", "Dynamics", 0.9, "Dynamics: Off" },
        { "dynamics", "Dynamics", 35, "Dynamics: +35%" }, { "dynamics", "Dynamics", -12, "Dynamics: -12%" },
        { "dynRelease", "Release", 80, "Release: 80 ms" }, { "outputVolDb", "Output Volume", -3.46, "Output Volume: -3.5 dB" },
        { "clipCeilingDb", "Clip Ceiling", -0.3, "Clip Ceiling: -0.3 dBFS" }, { "morph", "Mix", 100, "Mix: 100%" },
        { "bpfRate1", "Rate 1", 0, "Rate 1: parked" }, { "bpfRate1", "Rate 1", 0.15, "Rate 1: 0.15 Hz" },
        { "lphLow", "Low", 699.9, "Low: 699 Hz" },
        { "relayPulse", "Pulse", 5, "Pulse" }, { "relayPulse", "Pulse", 115.4, "Pulse" },
        { "relayPulse", "Pulse", 115.6, "Pulse: Random" }, { "relayPulse", "Pulse", 116, "Pulse: Random" },
        { "resolution", "Resolution", 7, "Resolution: 128" }, { "biChunk", "Chunk", 0, "Chunk: 1 bins" },
        { "rsnPitch", "Pitch", 45, "Pitch: A2" }, { "hlxPitch", "Pitch", 12, "Pitch: +12 st per repeat" },
        { "mathDelay", "Delay", 0, "Delay: Off" }, { "amLFORate", "Carrier", 99.96, "Carrier: 100.0 Hz" },
        { "relayCrossfade", "Crossfade", 100, "Crossfade: 100 %" }, { "crsBits", "Bits", 8, "Bits: 8" },
        { "vocAttack", "Attack", 5, "Attack: 5.0 ms" }, { "granPitch", "Pitch", 7, "Pitch: 7.0 st" },
    };

    // One typed text and the real-unit value it should give; nullopt marks text that must be
    // refused rather than read as zero.
    struct Typed { const char* id; const char* text; std::optional<double> value; };

    // Units scale the number, so "0.25 s" gives 250 for a time held in milliseconds, and a unit of
    // the wrong kind is refused. Stepped sizes store the power of two: "128" gives 7, and "100"
    // also gives 7 as the nearest power. For the pulse, spaced digits name a pattern while a bare
    // number is an index, so "1 2" gives 0 but "12" gives 12.
    const Typed kTyped[] = {
        { "fxHiCut", "8000 Hz", 8000 }, { "fxHiCut", "8000", 8000 }, { "fxHiCut", "8.00 kHz", 8000 },
        { "fxHiCut", "8 kHz", 8000 }, { "fxHiCut", "8k", 8000 }, { "fxHiCut", "  8000 hz ", 8000 },
        { "fxHiCut", "8000 ms", std::nullopt },
        { "dlyTime", "250", 250 }, { "dlyTime", "250 ms", 250 }, { "dlyTime", "0.25 s", 250 }, { "dlyTime", "250 Hz", std::nullopt },
        { "heat", "37%", 37 }, { "heat", "37 %", 37 }, { "heat", "37", 37 }, { "heat", "+37", 37 },
        { "heat", "abc", std::nullopt }, { "heat", "", std::nullopt }, { "heat", "%", std::nullopt },
        { "heat", "nan", std::nullopt }, { "heat", "inf", std::nullopt }, { "heat", "-", std::nullopt },
        { "dynamics", "Off", 0 }, { "dynamics", "+35%", 35 }, { "dynamics", "-12%", -12 }, { "dynamics", "35", 35 },
        { "outputVolDb", "-3.5 dB", -3.5 }, { "outputVolDb", "-3.5", -3.5 }, { "clipCeilingDb", "-0.3 dBFS", -0.3 },
        { "clipCeilingDb", "-0.3 dB", -0.3 },
        { "granPitch", "7.0 st", 7 }, { "granPitch", "7 semitones", 7 }, { "hlxPitch", "+12 st per repeat", 12 },
        { "hlxPitch", "-7", -7 }, { "hlxPitch", "12 st", 12 },
        { "bpfRate1", "parked", 0 }, { "bpfRate1", "0.15 Hz", 0.15 }, { "bpfRate1", "0.15", 0.15 },
        { "modRate", "0.125 Hz", 0.125 }, { "modRate", "2", 2 },
        { "mathDelay", "Off", 0 }, { "mathDelay", "12.50 ms", 12.5 },
        { "amLFORate", "100.0 Hz", 100 }, { "amLFORate", "1.5 kHz", 1500 },
        { "resolution", "128", 7 }, { "resolution", "1", 0 }, { "resolution", "4096", 12 }, { "resolution", "100", 7 },
        { "resolution", "0", std::nullopt },
        { "biChunk", "8 bins", 3 }, { "biChunk", "8", 3 },
        { "rsnPitch", "A2", 45 }, { "rsnPitch", "C4", 60 }, { "rsnPitch", "c#4", 61 }, { "rsnPitch", "Db4", 61 },
        { "rsnPitch", "Bb2", 46 }, { "rsnPitch", "C-1", 0 }, { "rsnPitch", "45", 45 }, { "rsnPitch", "H2", std::nullopt },
        { "rsnPitch", "C", std::nullopt },
        { "relayPulse", "Random", 116 }, { "relayPulse", "random", 116 }, { "relayPulse", "1 2", 0 },
        { "relayPulse", "1 1 2 1 2", 5 }, { "relayPulse", "5", 5 }, { "relayPulse", "12", 12 },
        { "relayPulse", "1 2 9", std::nullopt },
        { "mode", "Cloud", 27 }, { "mode", "hail", 26 },
        { "modsEnabled", "On", 1 }, { "modsEnabled", "off", 0 }, { "modsEnabled", "yes", 1 },
        { "modSync", "Sync", 1 }, { "modSync", "free", 0 }, { "modSync4", "maybe", std::nullopt },
    };
}

TEST_F (ParameterTextTest, WritesEveryKindOfValue)
{
    for (const auto& row : ParameterTextGolden::kWritten)
    {
        SCOPED_TRACE (juce::String (row.id) + " at " + juce::String (row.value));
        // The formatter gets the table's full double here, before any range or step of the
        // parameter can change it.
        EXPECT_EQ (ParameterText::valueText (row.id, row.value), row.text);

        // The host reads the same text wherever the parameter can hold the value.
        auto& p = param (row.id);
        // A value the parameter cannot hold would come back from the 0 to 1 conversion as a
        // different number, so the host checks are left out for such rows.
        if (ParameterTextGolden::parameterHolds (p, row.value))
        {
            EXPECT_EQ (p.getText (p.convertTo0to1 ((float) row.value), 0), row.text);
            // Goes through the stored value as well: getText formats the position it is handed,
            // while getCurrentValueAsText formats what the parameter kept after being set.
            p.setValueNotifyingHost (p.convertTo0to1 ((float) row.value));
            EXPECT_EQ (p.getCurrentValueAsText(), row.text);
        }
    }
}

TEST_F (ParameterTextTest, DialLinesJoinCaptionAndText)
{
    // Rounding differs by dial, and the table pins it: 37.6 on "heat" is cut to 37%, yet 7999.9995
    // on "fxHiCut" becomes 8000 Hz. A pulse of 115.4 shows the bare caption, while 115.6 rounds to
    // 116 and adds "Random".
    for (const auto& row : kLines)
        EXPECT_EQ (ParameterText::dialLine (row.id, row.caption, row.value), row.line) << row.id << " " << row.value;
}

TEST_F (ParameterTextTest, ReadsTypedTextsAndPlainNumbers)
{
    for (const auto& row : kTyped)
    {
        SCOPED_TRACE (juce::String (row.id) + " \"" + row.text + "\"");
        const auto value = ParameterText::valueForText (row.id, row.text);
        // Both sides must agree on whether there is a value before either optional is dereferenced
        // below. Being an ASSERT, a mismatch also ends the test, so later rows are not run.
        ASSERT_EQ (value.has_value(), row.value.has_value());
        if (value)
        {
            EXPECT_NEAR (*value, *row.value, 1.0e-9);
        }

        // A host's typed text lands on that value; one it cannot read lands on the default.
        auto& p = param (row.id);
        // The host call has no way to report a refusal, so the default position stands in for it:
        // "abc" on "heat" must give the same result as leaving the dial at its default.
        const float expected = row.value ? p.convertTo0to1 ((float) *row.value) : p.getDefaultValue();
        EXPECT_FLOAT_EQ (p.getValueForText (row.text), expected);
    }
}

// Numbers past every range, however many digits or however far the octave, read as finite values
// and land on the nearest end of the range; exponents and words for infinity are not numbers there.
TEST_F (ParameterTextTest, NumbersPastEveryRangeLandOnTheNearestEnd)
{
    // Where a text should leave the parameter: position 0, position 1, or its default when the
    // text is not a number at all.
    enum class Lands { Bottom, Top, Default };
    struct Case { const char* id; juce::String text; Lands lands; };
    // 400 digits is beyond the largest double, about 1.8e308, so a plain conversion would give
    // infinity.
    const auto nines = juce::String::repeatedString ("9", 400);
    // Used both ways: after a 1 it makes a number too large for a double, and after "0." it makes
    // one too small, which must count as the bottom of the range and not as unreadable.
    const auto zeros = juce::String::repeatedString ("0", 1200);
    // The note cases sit at the limits of a 32-bit int, where working out 12 * (octave + 1) would
    // overflow; C4 is 60 by that sum. The zero-padded octave is simply -4, giving -36, below the
    // range. The on/off switch has no range to clamp to, so a huge number there is refused and
    // gives the default.
    const Case cases[] = {
        { "rsnPitch", "C999999999", Lands::Top }, { "rsnPitch", "C#-2147483648", Lands::Bottom },
        { "rsnPitch", "Cb2147483647", Lands::Top }, { "rsnPitch", "A" + nines, Lands::Top },
        { "rsnPitch", "G#-" + nines, Lands::Bottom }, { "rsnPitch", "C-0000000000000000000004", Lands::Bottom },
        { "heat", nines, Lands::Top }, { "leadTone", "-" + nines + " %", Lands::Bottom }, { "heat", "1" + zeros, Lands::Top },
        { "heat", "0." + zeros + "1", Lands::Bottom },
        { "fxHiCut", nines + " kHz", Lands::Top }, { "fxHiCut", "-" + nines + " Hz", Lands::Bottom },
        { "dlyTime", nines + " s", Lands::Top }, { "resolution", nines, Lands::Top }, { "biChunk", nines + " bins", Lands::Top },
        { "hlxPitch", "+" + nines + " st per repeat", Lands::Top }, { "hlxPitch", "-" + nines + " st", Lands::Bottom },
        { "relayPulse", nines, Lands::Top }, { "mathDelay", nines + " ms", Lands::Top },
        { "amLFORate", nines + " kHz", Lands::Top }, { "modRate7", nines, Lands::Top },
        { "dlyTime", "1e999", Lands::Default }, { "dlyTime", "-1e-999", Lands::Default },
        { "dlyTime", "-inf", Lands::Default }, { "leadTone", "NaN %", Lands::Default }, { "fxHiCut", "1e5 Hz", Lands::Default }, { "rsnPitch", "C1e9", Lands::Default },
        { "rsnPitch", "Cinf", Lands::Default }, { "relayPulse", "1e3", Lands::Default }, { "modsEnabled", "-" + nines, Lands::Default },
    };
    for (const auto& c : cases)
    {
        // Cut to 40 characters so that a failure does not print hundreds of digits.
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text.substring (0, 40) + "\"");
        // No value is accepted here, since the Default cases may be refused; what matters is that
        // a value which is returned is finite.
        if (const auto value = ParameterText::valueForText (c.id, c.text))
        {
            EXPECT_TRUE (std::isfinite (*value)) << *value;
        }
        auto& p = param (c.id);
        const float expected = c.lands == Lands::Top ? 1.0f : c.lands == Lands::Bottom ? 0.0f : p.getDefaultValue();
        EXPECT_FLOAT_EQ (p.getValueForText (c.text), expected);
    }
}

TEST_F (ParameterTextTest, ChoicesReadTheirOwnTextsInAnyCase)
{
    // The index is the place in the choice list, not the number shown: bars "12" is entry 7,
    // because the list runs 1, 2, 3, 4, 5, 6, 8, 12, 16.
    struct Case { const char* id; const char* text; int index; };
    for (const auto& c : { Case { "seqBars", "4", 3 }, Case { "seqBars7", " 12 ", 7 }, Case { "seqDiv", "8", 7 },
                           Case { "smoothShape", "curved", 1 }, Case { "direction", "2 > 1", 1 },
                           Case { "mode", "Unused 40", 39 }, Case { "mode", "phase swap", 17 },
                           Case { "smoothShape", "nonsense", 0 }, Case { "seqBars", "7", 0 } })
    {
        auto& p = param (c.id);
        // Text that matches no entry falls to index 0 in these lists, as with bars "7", which is
        // not offered. It must not be taken as an index or moved to a neighbour.
        EXPECT_FLOAT_EQ (p.getValueForText (c.text), p.convertTo0to1 ((float) c.index)) << c.id << " " << c.text;
    }
    // A placeholder entry reads as the mode every reader plays for it.
    auto& mode = param ("mode");
    EXPECT_EQ (mode.getText (mode.convertTo0to1 (63.0f), 0), "Cloud");
    // Position 1 is the last entry of the list, 16 bars.
    EXPECT_EQ (param ("seqBars").getText (1.0f, 0), "16");
}

TEST_F (ParameterTextTest, HostTextsKeepToTheLengthAsked)
{
    auto& helix = param ("hlxPitch");
    // Six characters hold exactly "+24 st", so the number and unit survive; a length of 0 means no
    // limit.
    EXPECT_EQ (helix.getText (1.0f, 6), "+24 st");
    EXPECT_EQ (helix.getText (1.0f, 0), "+24 st per repeat");
}

TEST_F (ParameterTextTest, EveryParameterReadsBackItsOwnText)
{
    for (auto* hosted : host.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (hosted);
        // "mode" stays in the formatter comparison although it is a choice, because its
        // placeholder entries are shown under another mode's name and both sides must agree on
        // that.
        const bool namedChoice = dynamic_cast<juce::AudioParameterChoice*> (&p) != nullptr && p.paramID != "mode";
        for (float position : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
        {
            SCOPED_TRACE (p.paramID + " at " + juce::String (position));
            const auto text = p.getText (position, 0);
            // Compares texts, not positions, because reading back may land elsewhere: "mode" at
            // 1.0 is entry 63, shows "Cloud", and reads back as entry 27, which shows "Cloud"
            // again.
            EXPECT_EQ (p.getText (p.getValueForText (text), 0), text);
            // The host and the formatter give the same text (named choices read their own texts).
            if (! namedChoice)
            {
                EXPECT_EQ (ParameterText::valueText (p.paramID, p.convertFrom0to1 (position)), text);
            }
        }
    }
}

TEST (PulseText, FollowsThePatternTheEnginePlays)
{
    KorvaneAudioProcessor processor;
    auto* pulse = processor.apvts.getRawParameterValue (ParamIDs::relayPulse);
    // Values between steps reach the engine through modulation; halves go to the even neighbour.
    for (float value : { 0.0f, 0.5f, 1.5f, 5.0f, 114.5f, 115.4f, 115.5f, 115.6f, 116.0f })
    {
        // Writes the raw value directly, past the parameter's whole-number steps, so that
        // fractions such as 1.5 reach the engine's reader. By the rule above 114.5 goes to 114,
        // and 115.5 goes to 116, which is Random.
        pulse->store (value);
        const auto relay = processor.readBlendParams().relay;
        // The pattern index is used for the lookup only when the engine is not in random mode.
        const auto expected = relay.random ? juce::String ("Random")
                                           : juce::String (relayPatterns()[(size_t) relay.pattern].display);
        EXPECT_EQ (ParameterText::valueText (ParamIDs::relayPulse, value), expected) << value;
    }
    // Converting NaN or an oversized float to an integer is undefined in C++, so both need a fixed
    // answer: NaN gives the first pattern, and a huge value is held at the top index.
    EXPECT_EQ (relayPatternIndexFor (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (relayPatternIndexFor (1.0e30f), relayPatternCount() + 1);
}
