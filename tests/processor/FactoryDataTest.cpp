/*
 * Loads the preset, help and tour JSON from the resources directory and holds it against
 * expectations kept here and against the parameters that a ParameterHost creates. The presets are
 * parsed once and shared, while the help and tour files are read inside the test that uses them.
 * Preset values pass through the fixture's helpers, which look a parameter up by ID and then judge
 * the JSON value by that parameter's own range or choices. An ASSERT that fails inside a helper
 * leaves only that helper, so the calling test goes on to the next value and one run can report
 * several bad entries.
 */
#include <gtest/gtest.h>
#include "engine/BlendParams.h"
#include "processor/DialSlots.h"
#include "HelpKeys.h"
#include "ParameterHost.h"

#include <cmath>
#include <set>

// Checks the data files the program embeds (factory presets, help lines, tour scripts) against the
// real parameter layout, so a preset value outside its dial or a help line the view asks for but
// cannot find shows up here rather than as a silent clamp or an empty info bar.

namespace
{
    // ASSERT macros return without a value and so cannot stand in a function that returns a
    // juce::var. EXPECT records a parse error and the caller still receives whatever was parsed,
    // so a test has to check the shape of the result, with isArray or isObject, before relying on
    // it.
    juce::var readResource (const char* fileName)
    {
        const auto file = juce::File (BRIMVALE_RESOURCES_DIR).getChildFile (fileName);
        juce::var parsed;
        const auto result = juce::JSON::parse (file.loadFileAsString(), parsed);
        EXPECT_TRUE (result.wasOk()) << fileName << ": " << result.getErrorMessage();
        return parsed;
    }

    // Names come back in the order in which the object holds them, so comparing the result with a
    // StringArray checks order as well as content. Anything that is not an object, including a
    // member that is absent, gives an empty list: a comparison with a non-empty list then fails,
    // and a loop over it does nothing.
    juce::StringArray memberNames (const juce::var& object)
    {
        juce::StringArray names;
        if (auto* dynamicObject = object.getDynamicObject())
            for (const auto& member : dynamicObject->getProperties())
                names.add (member.name.toString());
        return names;
    }

    // The function-local static is filled on the first call, so a parse failure is reported in
    // whichever test calls this first. It is a value and not a reference because the parsed root
    // is a temporary that dies at the end of the statement; the copied var keeps the shared array
    // alive.
    const juce::var& factoryPresets()
    {
        static const juce::var presets = readResource ("SystemPresets.json")["presets"];
        return presets;
    }

    // The match is exact, case included. The index found here also selects entries in the ParamIDs
    // tables for bars, divider, depth and smoothing, so the -1 for an unknown key must be ruled
    // out before it is used.
    int modTargetIndex (const juce::String& key)
    {
        for (int t = 0; t < ParamIDs::kNumModulators; ++t)
            if (key == kModTargetNames[t])
                return t;
        return -1;
    }

    // GoogleTest builds a new fixture for each TEST_F, so no test sees parameter state left in the
    // host by another.
    struct FactoryData : ::testing::Test
    {
        ParameterHost host;

        juce::RangedAudioParameter* param (const juce::String& id) { return host.apvts.getParameter (id); }

        // A float value must be a finite number inside the range and, for a stepped dial, on a step.
        void expectFloatValue (const juce::String& where, const juce::String& id, const juce::var& value)
        {
            // For an unknown ID the lookup gives null and dynamic_cast passes null through, so the
            // one assertion below catches a missing parameter as well as one of another type.
            auto* floatParam = dynamic_cast<juce::AudioParameterFloat*> (param (id));
            ASSERT_NE (floatParam, nullptr) << where << ": " << id << " is no float parameter";
            // A var converts strings and booleans to double without complaint, so the type is
            // checked before the cast. Integers must be let through, because JSON such as 375
            // parses as an int and not as a double.
            ASSERT_TRUE (value.isInt() || value.isInt64() || value.isDouble()) << where << ": " << id;
            const auto v = static_cast<double> (value);
            const auto& range = floatParam->range;
            ASSERT_TRUE (std::isfinite (v)) << where << ": " << id;
            EXPECT_GE (v, range.start) << where << ": " << id;
            EXPECT_LE (v, range.end) << where << ": " << id;
            // An interval of zero marks a continuous range, which has no steps to land on and
            // would make the division below meaningless.
            if (range.interval > 0)
            {
                // The range holds its ends and interval in single precision.
                const auto steps = (v - range.start) / range.interval;
                // With a start of -60 and an interval of 0.1f, for example, -0.3 comes out at
                // about 596.99999 steps and passes, while -0.35 comes out near 596.5 and fails. An
                // exact comparison would reject the first as well.
                EXPECT_NEAR (steps, std::round (steps), 1e-4) << where << ": " << id << " " << v << " is off its step";
            }
        }

        // Choices are stored as their text and not as an index, and the comparison respects case.
        // A bar count therefore has to be written "1" with quotes; the bare number 1 fails the
        // string check.
        void expectChoiceText (const juce::String& where, const juce::String& id, const juce::var& value)
        {
            auto* choiceParam = dynamic_cast<juce::AudioParameterChoice*> (param (id));
            ASSERT_NE (choiceParam, nullptr) << where << ": " << id;
            ASSERT_TRUE (value.isString()) << where << ": " << id;
            EXPECT_TRUE (choiceParam->choices.contains (value.toString()))
                << where << ": " << id << " has no choice " << value.toString();
        }

        // The mode name must already be known to be in the registry: the index is cast to size_t
        // unchecked, so a negative result would turn into a huge one. Slots without a parameter ID
        // are skipped, and the set lets callers compare without regard to slot order.
        std::set<juce::String> dialIdsOf (const juce::String& modeName)
        {
            std::set<juce::String> ids;
            const auto& row = kBlendModeRegistry[(size_t) registryIndexForName (modeName.toStdString())];
            for (int slot = 0; slot < kNumDialSlots; ++slot)
                if (auto* id = dialSlotInfoForMode (row.mode, row.mathOp, slot).paramId)
                    ids.insert (id);
            return ids;
        }

        // Checks one entry of a preset's "modulators" object. The key selects the target index,
        // and that index selects the parameters whose choices and ranges the entry's values must
        // fit. The mode name must be in the registry, as for dialIdsOf.
        void expectModulator (const juce::String& where, const juce::String& modeName, const juce::String& key,
                              const juce::var& modulator)
        {
            const auto t = modTargetIndex (key);
            ASSERT_GE (t, 0) << where << ": no modulator target " << key;
            // Target indices 3 to 7 stand for dial slots 0 to 4, hence the t - 3 below. Which
            // slots hold a dial depends on the mode, so a modulator on a slot that is empty in
            // this mode would move nothing.
            if (t >= 3 && t <= 7)
            {
                const auto& row = kBlendModeRegistry[(size_t) registryIndexForName (modeName.toStdString())];
                EXPECT_NE (dialSlotInfoForMode (row.mode, row.mathOp, t - 3).paramId, nullptr)
                    << where << ": " << key << " moves an empty dial slot";
            }

            EXPECT_EQ (memberNames (modulator), juce::StringArray ({ "on", "bars", "divider", "depth", "smoothing", "steps" }))
                << where << ": " << key;
            // The value must be the JSON literal true. A modulator listed but switched off fails
            // too, so a preset has to leave out the ones it does not use.
            EXPECT_TRUE (modulator["on"].isBool() && static_cast<bool> (modulator["on"])) << where << ": " << key;
            expectChoiceText (where + " " + key, ParamIDs::seqBarsFor[t], modulator["bars"]);
            expectChoiceText (where + " " + key, ParamIDs::seqDivFor[t], modulator["divider"]);
            expectFloatValue (where + " " + key, ParamIDs::modDepthFor[t], modulator["depth"]);
            expectFloatValue (where + " " + key, ParamIDs::smoothingFor[t], modulator["smoothing"]);

            ASSERT_TRUE (modulator["steps"].isString()) << where << ": " << key;
            // The steps are one comma-separated string, so 16 values need 15 commas. The empty
            // last argument means that no quote characters are honoured.
            const auto pieces = juce::StringArray::fromTokens (modulator["steps"].toString(), ",", "");
            ASSERT_EQ (pieces.size(), 16) << where << ": " << key;
            for (const auto& piece : pieces)
            {
                // JSON::fromString accepts a bare number, where JSON::parse takes only an object
                // or array. A piece that is no number fails the type check below instead of
                // quietly reading as 0. A step of "-1" arrives as an int and "-0.87" as a double,
                // so both types are allowed.
                const auto number = juce::JSON::fromString (piece);
                ASSERT_TRUE (number.isInt() || number.isDouble()) << where << ": " << key << " step " << piece;
                const auto v = static_cast<double> (number);
                EXPECT_TRUE (std::isfinite (v) && v >= -1.0 && v <= 1.0) << where << ": " << key << " step " << piece;
            }
        }
    };

    struct PresetRow
    {
        const char* name;
        const char* mode;
        const char* id;
    };

    // Row i is compared with preset i of SystemPresets.json, so adding, moving or renaming a
    // preset means changing both places. The last row has to stay the preset without modulators,
    // because the order test singles it out by position.
    const PresetRow kPresetTable[] = {
        { "Delay Jombra", "Delay", "2f9d5c24" },         { "Fuzzy Drink", "Fuzz", "e7a4d016" },
        { "Loose Contact", "Absolute Difference", "4f1d7b4c" }, { "Siren", "Lead", "7a4e9c66" },
        { "Nozzle", "Vowel", "6a18d92f" },               { "Growler", "Growl", "b7e14c02" },
        { "Gone Birding", "Lowpass", "e04b7a56" },       { "Roar Machine", "Roar", "5e2c7a44" },
        { "Drizzle", "Rain", "8d5b1f80" },               { "Tin Church", "Fold", "3c9a5e22" },
        { "Searchlights", "Bandpass", "7c4e2b91" },      { "Ceiling", "Max", "1c8a4e19" },
        { "Sputter", "Fuzz", "4d1b6f33" },               { "Flicker", "Spectral Gate", "2f9d5b21" },
        { "Head Crash", "Delay", "3a0e6d35" },           { "Ladder", "Crush", "8c41e7b3" },
        { "Parity Error", "XOR", "7c4a0e7f" },           { "Engine Room", "Roar", "5e2a9f14" },
        { "Warm Up", "Soft", "1a3f7c20" },               { "Low Growl", "Growl", "6f3d8b55" },
        { "Stairwell", "Helix", "2d9a6f18" },            { "Pluck Line", "Resonator", "b7e35c04" },
        { "Android", "Vocoder", "9c6a2e88" },            { "Grit Bands", "Distorted Vocoder", "0d7b3f99" },
        { "Diffuse", "Phase Swap", "3a0e6c32" },         { "Ring Squared", "Squared", "7e4c0a76" },
        { "Tape Drag", "Scrub", "8f5d1b87" },            { "Residue", "Subtract", "3e0c6a3b" },
        { "Divide By Zero", "Divide", "5a2e8c5d" },      { "Full Wave", "Sign Multiply", "6b3f9d6e" },
        { "Hailstorm", "Hail", "9e6c2a91" },             { "Cloudbank", "Cloud", "0f7d3b02" },
        { "Dimension Slip", "Delay", "1e8c4a13" },       { "Ejector", "Delay", "54f27d9c" },
        { "Broken Hover", "Scrub", "b7d2c41e" },         { "Shimmerless", "Helix", "c3f8a5d2" },
        { "Dancefloor Crush", "Crush", "d5b1c704" },     { "Clean Slate", "Soft", "f76d5cf6" },
    };
}

TEST_F (FactoryData, PresetsFollowTheTableInOrder)
{
    const auto& presets = factoryPresets();
    ASSERT_TRUE (presets.isArray());
    // Must be fatal: the loop below indexes kPresetTable with the preset's position and would run
    // past its end if the file held more presets than the table.
    ASSERT_EQ (presets.size(), (int) std::size (kPresetTable));

    // The order counts here, since memberNames keeps the order of the object and StringArray
    // equality compares element by element.
    const juce::StringArray stateMembers { "id", "name", "version", "mode", "modulatorsOn", "smoothingShape",
                                           "modeDials", "tone", "mix", "levels", "modulators" };
    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto& row = kPresetTable[i];
        EXPECT_EQ (preset["name"].toString(), row.name) << i;
        EXPECT_EQ (preset["id"].toString(), row.id) << i;
        EXPECT_EQ (preset["mode"].toString(), row.mode) << i;
        // Tests the table's own mode name, so a mode renamed in the registry shows up here even
        // when the table and the JSON still agree with each other.
        EXPECT_GE (registryIndexForName (row.mode), 0) << row.mode;

        auto expectedMembers = stateMembers;
        if (i == presets.size() - 1)
            expectedMembers.removeString ("modulators"); // the neutral last preset moves nothing
        EXPECT_EQ (memberNames (preset), expectedMembers) << row.name;
        EXPECT_TRUE (preset["version"].isInt() && (int) preset["version"] == 1) << row.name;
        EXPECT_TRUE (preset["modulatorsOn"].isBool() && (bool) preset["modulatorsOn"]) << row.name;
        const auto shape = preset["smoothingShape"].toString();
        EXPECT_TRUE (shape == "Linear" || shape == "Rhythmic") << row.name << ": " << shape;
    }
}

// Pins the whole first preset, values included, where the table pins only its name, mode and ID.
// Printed text is compared, so even the form of a number matters: 375 and 375.0 would differ.
TEST_F (FactoryData, FirstPresetIsDelayJombraAsShipped)
{
    const auto expected = juce::JSON::parse (R"({
      "id": "2f9d5c24", "name": "Delay Jombra", "version": 1, "mode": "Delay", "modulatorsOn": true,
      "smoothingShape": "Rhythmic",
      "modeDials": { "dlyTime": 375, "dlyFeedback": 40, "dlyDrive": 100, "dlyTone": -25, "dlySpace": 80 },
      "tone": { "fxLowCut": 20, "heat": 0, "fxHiCut": 8000 },
      "mix": { "morph": 100, "dynamics": 0, "dynRelease": 80 },
      "levels": { "outputVolDb": 0, "clipCeilingDb": -0.3 },
      "modulators": {
        "Dial 1": { "on": true, "bars": "1", "divider": "1", "depth": 100, "smoothing": 63,
                    "steps": "0.85,0.15,0.86,0.57,0.86,0.57,0.95,0.62,0.41,-0.87,-0.57,-0.97,-0.64,0.81,0.53,0.35" },
        "Dial 2": { "on": true, "bars": "2", "divider": "1", "depth": 100, "smoothing": 100,
                    "steps": "-0.6,-0.95,-0.58,-0.46,-0.46,-0.58,-0.95,-0.6,-0.6,-0.95,-0.58,-0.46,-0.94,-1,-0.93,-0.81" },
        "Dial 3": { "on": true, "bars": "3", "divider": "1", "depth": 100, "smoothing": 100,
                    "steps": "0.3,-0.97,-0.9,0.43,0.73,-0.55,-0.47,0.85,-0.3,0.97,0.9,-0.43,0.43,-0.9,-0.97,0.3" },
        "Dial 4": { "on": true, "bars": "1", "divider": "1", "depth": 100, "smoothing": 61,
                    "steps": "-0.1,-0.24,-0.23,-0.41,-0.14,-0.02,0.12,0.38,0.28,0.39,0.63,0.56,0.77,0.92,0.92,0.99" },
        "Dial 5": { "on": true, "bars": "4", "divider": "1", "depth": 100, "smoothing": 3,
                    "steps": "-1,-0.79,-0.65,-0.54,-0.42,-0.39,-0.12,-0.14,0.11,0.18,0.36,0.42,0.57,0.76,0.82,1" }
      }
    })");
    // A literal that failed to parse would leave something other than an object, and the text
    // comparison below would then say nothing useful about the preset.
    ASSERT_TRUE (expected.isObject());
    // Written in one form, member order included, so equal text means equal members and values.
    EXPECT_EQ (juce::JSON::toString (factoryPresets()[0], true), juce::JSON::toString (expected, true));
}

TEST_F (FactoryData, EveryPresetValueFitsItsParameter)
{
    // Unlike the mode's dials, these groups have the same members in each preset, and they are
    // compared as ordered lists, so the IDs must stand here in the order used in the JSON.
    const std::pair<const char*, juce::StringArray> fixedGroups[] = {
        { "tone", { "fxLowCut", "heat", "fxHiCut" } },
        { "mix", { "morph", "dynamics", "dynRelease" } },
        { "levels", { "outputVolDb", "clipCeilingDb" } },
    };

    const auto& presets = factoryPresets();
    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto name = preset["name"].toString();
        const auto modeName = preset["mode"].toString();
        // dialIdsOf and expectModulator index the registry with this mode's row unchecked, so an
        // unknown mode has to end the test here.
        ASSERT_GE (registryIndexForName (modeName.toStdString()), 0) << name;
        expectChoiceText (name, ParamIDs::mode, preset["mode"]);
        expectChoiceText (name, ParamIDs::smoothShape, preset["smoothingShape"]);

        // A factory preset sets every dial its mode shows and no dial of another mode.
        const auto dialIds = dialIdsOf (modeName);
        const auto dials = memberNames (preset["modeDials"]);
        // Compared as sets, so the dials may be written in any order; a missing dial and a surplus
        // one both fail.
        EXPECT_EQ (std::set<juce::String> (dials.begin(), dials.end()), dialIds) << name;
        for (const auto& id : dials)
            expectFloatValue (name, id, preset["modeDials"][juce::Identifier (id)]);

        for (const auto& [group, ids] : fixedGroups)
        {
            EXPECT_EQ (memberNames (preset[group]), ids) << name << " " << group;
            for (const auto& id : ids)
                expectFloatValue (name, id, preset[group][juce::Identifier (id)]);
        }

        // The neutral preset has no such member, which gives an empty name list, so the loop below
        // is skipped for it.
        const auto& modulators = preset["modulators"];
        for (const auto& key : memberNames (modulators))
            expectModulator (name, modeName, key, modulators[juce::Identifier (key)]);
    }
}

TEST_F (FactoryData, HelpHasALineForEveryKeyTheViewAsks)
{
    const auto help = readResource ("help.json");
    ASSERT_TRUE (help.isObject());
    const auto keys = memberNames (help);
    // The count includes "_comment", so 175 of the entries are help keys. Adding or removing a key
    // means changing this number too.
    EXPECT_EQ (keys.size(), 176);
    EXPECT_EQ (keys[0], "_comment");

    // Set equality works in both directions: it fails for a key that is asked for but has no line,
    // and for a line that no key asks for.
    auto expected = HelpKeys::askedFor (host);
    expected.insert ("_comment");
    EXPECT_EQ (std::set<juce::String> (keys.begin(), keys.end()), expected);

    for (const auto& key : keys)
    {
        const auto& value = help[juce::Identifier (key)];
        ASSERT_TRUE (value.isString()) << key;
        const auto line = value.toString();
        EXPECT_LE (line.length(), 80) << key;
        EXPECT_FALSE (line.containsAnyOf ("\r\n\t")) << key;
        // The length and line-break rules above hold for this entry too, but it is a note and not
        // help text, so the sentence rules do not.
        if (key == "_comment")
            continue;
        // A silent key must still be present, with an empty string. That keeps a deliberate blank
        // apart from a line that was forgotten.
        if (HelpKeys::silent.count (key) > 0)
        {
            EXPECT_TRUE (line.isEmpty()) << key;
            continue;
        }
        // The closing full stop has no space after it, so a single sentence never contains ". "
        // and the check below yields false for it. In "patterns. Click again" the pair appears, as
        // it must for action.shape. An abbreviation followed by a space would count as a second
        // sentence.
        EXPECT_TRUE (line.endsWithChar ('.')) << key << ": " << line;
        // One sentence a line; only the shape button's line needs a second one.
        EXPECT_EQ (line.contains (". "), key == "action.shape") << key << ": " << line;
    }

    // These lines are pinned word for word, so rewording one in help.json means changing it here
    // as well.
    const std::pair<const char*, const char*> tellingRows[] = {
        { "modDepth", "Sets how far the modulator moves its destination." },
        { "action.modSync", "Switches this modulator between tempo sync and an independent rate in Hz." },
        { "action.modsOn", "Master switch for all Modulation." },
        { "action.modsOff", "Master switch for all Modulation." },
        { "action.modOn", "The step pattern now moves the destination dial." },
        { "action.modOff", "The destination dial is under manual control again." },
        { "action.shape", "Draws one of a few standard patterns. Click again for the next one." },
        { "morph", "Sets how much distortion you hear." },
        { "mode.Soft", "A soft clip that rounds the peaks and thickens the body, warm to firm." },
    };
    for (const auto& [key, line] : tellingRows)
        EXPECT_EQ (help[key].toString(), line) << key;
}

TEST_F (FactoryData, ToursPlayFactoryPresetsOverTheDemoSamples)
{
    // A tour step may name "dry" as well as a factory preset. Names are stored in lower case, and
    // the step's name is trimmed and lowered before the lookup, so case and outer spaces do not
    // matter; sample names, in contrast, must match exactly.
    std::set<juce::String> presetNames { "dry" };
    for (const auto& preset : *factoryPresets().getArray())
        presetNames.insert (preset["name"].toString().toLowerCase());
    const std::set<juce::String> samples { "Chord Sequence C Minor_120", "Full_Drums_120" };

    // A ride's name picks one parameter: by id or whole host name, else by the host name's last part.
    const auto candidatesFor = [this] (const juce::String& name)
    {
        juce::StringArray exact, partial;
        for (auto* parameter : host.getParameters())
        {
            // getName may shorten the text to the length given. The limit is generous because the
            // part after the last " - " is what a partial match compares.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto hostName = ranged->getName (256);
            if (ranged->paramID.equalsIgnoreCase (name) || hostName.equalsIgnoreCase (name))
                exact.add (ranged->paramID);
            else if (hostName.fromLastOccurrenceOf (" - ", false, false).trim().equalsIgnoreCase (name))
                partial.add (ranged->paramID);
        }
        // Exact matches hide partial ones, so a full name stays unambiguous even if another
        // parameter ends in the same words. The whole list is returned so that the caller can
        // demand exactly one: none means an unknown name, and two host names such as "A - Depth"
        // and "B - Depth" make "Depth" ambiguous.
        return exact.isEmpty() ? partial : exact;
    };

    // Holds what a script must add up to: its number of steps and its total length in bars, along
    // with the sample that its first step has to name.
    struct Tour { const char* file; const char* title; int steps; double bars; const char* sample; };
    for (const auto& tour : { Tour { "demo_script_1.json", "Chords", 13, 30, "Chord Sequence C Minor_120" },
                              Tour { "demo_script_2.json", "Drums", 16, 26, "Full_Drums_120" } })
    {
        const auto script = readResource (tour.file);
        EXPECT_EQ (script["name"].toString(), tour.title);
        const auto* steps = script["steps"].getArray();
        ASSERT_NE (steps, nullptr) << tour.file;
        EXPECT_EQ (steps->size(), tour.steps) << tour.file;
        EXPECT_EQ ((*steps)[0]["sample"].toString(), tour.sample) << tour.file;

        double bars = 0;
        for (const auto& step : *steps)
        {
            // A step without "bars" counts as 4. Thirteen such steps would make 52, so the 30
            // expected of the first tour depends on steps that state a length of their own.
            bars += step.hasProperty ("bars") ? static_cast<double> (step["bars"]) : 4.0;
            if (step.hasProperty ("preset"))
            {
                EXPECT_EQ (presetNames.count (step["preset"].toString().trim().toLowerCase()), 1u)
                    << tour.file << ": " << step["preset"].toString();
            }
            if (step.hasProperty ("sample"))
            {
                EXPECT_EQ (samples.count (step["sample"].toString()), 1u) << tour.file;
            }
            if (! step.hasProperty ("modify"))
                continue;
            const auto& modify = step["modify"];
            // The list must not be empty, because the type of its first element decides below how
            // the rest is read.
            ASSERT_TRUE (modify.isArray() && modify.size() > 0) << tour.file;
            // "modify" comes in two forms. ["heat", 40] is a single ride and is wrapped into a
            // list of one; [["heat", 40], ["morph", 100]] starts with an array and is taken as a
            // list of two. The loop then handles both alike.
            const auto rides = modify[0].isArray() ? *modify.getArray() : juce::Array<juce::var> { modify };
            for (const auto& ride : rides)
            {
                ASSERT_TRUE (ride.isArray() && (ride.size() == 2 || ride.size() == 3)) << tour.file;
                EXPECT_EQ (candidatesFor (ride[0].toString().trim()).size(), 1) << tour.file << ": " << ride[0].toString();
            }
        }
        // The sum is compared exactly, which works for whole bars and for binary fractions such as
        // 0.5, but a length like 0.1 could miss the total through rounding.
        EXPECT_EQ (bars, tour.bars) << tour.file;
    }
}
