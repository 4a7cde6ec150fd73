/*
 * Turns preset states into parameter and step values and back again, and checks both directions.
 * One group of tests applies small JSON texts and reads plain values, while another captures the
 * processor's state and looks at member names, their order and their text. Table cases share one
 * processor, so before each case the loop sets the few values that an apply may leave alone. The
 * round-trip tests compare one capture with a later one, since a capture rounds values and leaves
 * some out.
 */
#include "StateFixture.h"

#include "BinaryData.h"

#include <clocale>
#include <set>

using statetest::StateFixture;

namespace
{
    struct PresetState : StateFixture
    {
        // On one line and in member order, so comparing two texts also compares the order.
        juce::String captureText() { return juce::JSON::toString (processor.capturePresetState(), true); }

        // Keeps the order of the members, which the capture tests check. A value that is no object
        // gives an empty list.
        std::vector<juce::String> memberNames (const juce::var& object)
        {
            std::vector<juce::String> names;
            if (auto* o = object.getDynamicObject())
                for (const auto& member : o->getProperties())
                    names.push_back (member.name.toString());
            return names;
        }

        void expectEveryValueInRange (const juce::String& context)
        {
            for (auto* p : processor.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                // Stops this helper before a null pointer is used; the calling test goes on.
                ASSERT_NE (ranged, nullptr);
                const float value = plain (ranged->getParameterID());
                // The range is in plain units, the same as plain() returns, not the 0 to 1 that
                // getValue() gives.
                const auto& range = ranged->getNormalisableRange();
                EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end)
                    << context << " " << ranged->getParameterID() << " = " << value;
            }
            for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
                for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
                {
                    const float step = processor.getStepValue (m, s);
                    EXPECT_TRUE (std::isfinite (step) && step >= -1.0f && step <= 1.0f) << context << " step " << m << "," << s;
                }
        }
    };

    // Switches the C library's numbers to a comma decimal separator, as a host that adopts the user's
    // locale does, for the life of the object; inactive where the machine cannot build such a locale.
    class ScopedCommaDecimalLocale
    {
    public:
        ScopedCommaDecimalLocale()
        {
            folder.createDirectory();
            const auto definition = folder.getChildFile ("comma.def");
            // Defines just the number category: U+002C, the comma, as decimal point and no
            // grouping of thousands.
            definition.replaceWithText ("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
            juce::ChildProcess localedef;
            // It warns (and exits with 1) about the categories the definition leaves out.
            if (localedef.start (juce::StringArray { "localedef", "-c", "-i", definition.getFullPathName(), "-f",
                                                     "ANSI_X3.4-1968", folder.getChildFile ("comma").getFullPathName() }))
                localedef.waitForProcessToFinish (30000);
            // Tells the C library where to look for the new locale, so it has to be set before
            // setlocale() asks for it by name.
            setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
            // setlocale() returns null if the locale was not built or cannot be loaded. The test
            // reads this flag and skips itself.
            active = std::setlocale (LC_NUMERIC, "comma") != nullptr;
        }

        ~ScopedCommaDecimalLocale()
        {
            // The number format is process-wide, so later tests would print and read commas if it
            // were not put back.
            std::setlocale (LC_NUMERIC, "C");
            unsetenv ("LOCPATH");
            folder.deleteRecursively();
        }

        bool active = false;

    private:
        // createTempFile() picks an unused path without creating anything; the constructor then
        // makes it a folder. The destructor removes it with all that was built inside.
        const juce::File folder { juce::File::createTempFile ("brimvale-locale") };
    };
}

TEST_F (PresetState, EmptyObjectGivesTheDefaultSoundButKeepsDirection)
{
    // A fixed seed gives the same starting values in each run.
    juce::Random random (3);
    randomise (random);
    // Set after the random values, so the test knows which direction has to survive.
    set (ParamIDs::direction, 2.0f);
    applyJson ("{}");

    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::direction), 2.0f);
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged->getParameterID() != ParamIDs::direction)
        {
            // Both sides are normalised values, so one comparison serves every kind of parameter.
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
        }
    }
    for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
        for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
            EXPECT_EQ (processor.getStepValue (m, s), 0.0f);
    // The whole apply sends one notice, not one for each parameter.
    EXPECT_EQ (notices, 1);
}

// The host (and any block rendered meanwhile) sees each parameter move at most once, straight to
// the value the preset ends with: never through its default.
TEST_F (PresetState, ApplyingSetsEachParameterOnceToItsFinalValue)
{
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> changes;
        // The value passed in is normalised, so it can be compared directly with getValue() below.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.emplace_back (index, value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
    // Pairs of positions in the preset list; one pair is run in both directions.
    for (const auto& [from, to] : { std::pair { 26, 27 }, std::pair { 0, 37 }, std::pair { 37, 0 }, std::pair { 18, 19 } })
    {
        // The starting preset is applied before the listener is added, so its own changes are not
        // recorded.
        processor.presetManager.applyByIndex (from);
        Recorder recorder;
        processor.addListener (&recorder);
        processor.presetManager.applyByIndex (to);
        // The listener goes out of scope at the end of the round, so the processor must stop
        // pointing to it.
        processor.removeListener (&recorder);

        std::set<int> seen;
        for (const auto& [index, value] : recorder.changes)
        {
            // insert() reports false for an index already in the set, which means the parameter
            // moved a second time.
            EXPECT_TRUE (seen.insert (index).second) << from << " to " << to << ": parameter " << index << " set twice";
            // The recorded value must equal what the parameter holds at the end, so a detour
            // through the default would fail here.
            EXPECT_FLOAT_EQ (value, processor.getParameters()[index]->getValue()) << from << " to " << to << ": parameter " << index;
        }
        // With no changes recorded, the loop above would pass without having checked anything.
        EXPECT_FALSE (recorder.changes.empty());
    }
}

// Numbers given as text reach the framework's number reader: one past a double's range reads as
// infinity, which is no number, or as zero; a value past a float's range is limited before it is
// narrowed.
TEST_F (PresetState, NumbersInTextPastADoublesRangeAreInfiniteOrZero)
{
    // 1e1234567890 becomes infinite and is skipped, so heat keeps its default and the first step
    // is 0. 1e300 is a finite double but too large for a float. It is limited while still a
    // double, giving 2000 for fxLowCut and 1 for the second step.
    applyJson (R"({"tone": {"heat": "1e1234567890", "fxLowCut": "1e300"},
                   "modulators": {"Tube": {"on": true, "depth": "5e-9999999999", "steps": "1e1234567890,1e300,-1e300,0.5"}}})");
    EXPECT_FLOAT_EQ (plain (ParamIDs::heat), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::fxLowCut), 2000.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::modDepthFor[1]), 0.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 0), 0.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 1), 1.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 2), -1.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 3), 0.5f);
}

TEST_F (PresetState, ValuesThatAreNoObjectChangeNothing)
{
    juce::Random random (4);
    randomise (random);
    const auto before = snapshot();
    // Nothing, a number, a text and an array. The array does hold an object, but only an object at
    // the top counts as a preset.
    for (const auto& value : { juce::var(), juce::var (5), juce::var ("mode"), statetest::parse ("[{}]") })
        processor.applyPresetState (value);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (notices, 0);
}

TEST_F (PresetState, ApplyTable)
{
    struct Case { const char* json; const char* id; float expected; };
    // Choice texts match with their case, so "delay" finds no entry and reads as 0. Numbers are
    // held to the range: 99 becomes 63 and -4 becomes 0. A dial name that a group does not know is
    // passed over, and the rest of the group still applies.
    const Case cases[] = {
        { R"({"mode": "Delay"})", ParamIDs::mode, 7 },
        // A number is no choice text, so it is read as the index.
        { R"({"mode": 5})", ParamIDs::mode, 5 },
        { R"({"mode": "delay"})", ParamIDs::mode, 0 },
        { R"({"mode": 99})", ParamIDs::mode, 63 },
        { R"({"mode": -4})", ParamIDs::mode, 0 },
        { R"({"mode": "Unused 40"})", ParamIDs::mode, 39 },
        { R"({"version": 7, "mode": "Hail"})", ParamIDs::mode, 26 },
        // Non-finite values are skipped: "mode" stays where it was (3), a reset value stays at its default.
        { R"({"mode": "nan"})", ParamIDs::mode, 3 },
        { R"({"mix": {"morph": "nan"}})", ParamIDs::morph, 100 },
        { R"({"mix": {"morph": "-inf"}})", ParamIDs::morph, 100 },
        { R"({"tone": {"heat": 1e999}})", ParamIDs::heat, 0 },
        { R"({"modulators": {"Mix": {"on": true, "depth": "nan"}}})", ParamIDs::modDepthFor[0], 100 },
        { R"({"modulators": {"Mix": {"on": "nan"}}})", ParamIDs::seqEnabledFor[0], 0 },
        { R"({"mix": {"morph": 0}})", ParamIDs::morph, 0 },
        { R"({"mix": {"morph": null}})", ParamIDs::morph, 0 },
        { R"({"mix": {"morph": "37"}})", ParamIDs::morph, 37 },
        { R"({"tone": {"fxLowCut": 99999}})", ParamIDs::fxLowCut, 2000 },
        { R"({"levels": {"direction": 2}})", ParamIDs::direction, 1 },
        { R"({"tone": {"modDepth": 5}})", ParamIDs::modDepthFor[0], 100 },
        { R"({"tone": {"noSuchDial": 5, "heat": 20}})", ParamIDs::heat, 20 },
        // A group may set any dial, also one of another mode.
        { R"({"modeDials": {"dlyTime": 500}})", ParamIDs::dlyTime, 500 },
        { R"({"modeDials": [1, 2], "tone": 5})", ParamIDs::heat, 0 },
        { R"({"modulatorsOn": false})", ParamIDs::modsEnabled, 0 },
        { R"({"smoothingShape": "Rhythmic"})", ParamIDs::smoothShape, 2 },
        // Bars as a number matches the text "2" first; a text that is no entry is read as an index.
        { R"({"modulators": {"Tube": {"bars": 2}}})", ParamIDs::seqBarsFor[1], 1 },
        { R"({"modulators": {"Tube": {"bars": "2"}}})", ParamIDs::seqBarsFor[1], 1 },
        { R"({"modulators": {"Tube": {"bars": "7"}}})", ParamIDs::seqBarsFor[1], 7 },
        { R"({"modulators": {"Tube": {"sync": false, "rate": 3.5}}})", ParamIDs::modRateFor[1], 3.5f },
        { R"({"modulators": {"Tube": {"sync": false, "rate": 3.5}}})", ParamIDs::modSyncFor[1], 0 },
        { R"({"modulators": {"Volume": {"on": 1, "smoothing": 12}}})", ParamIDs::smoothingFor[11], 12 },
        { R"({"modulators": {"Volume": {"on": 1}}})", ParamIDs::seqEnabledFor[11], 1 },
        { R"({"modulators": {"Vol": {"on": true}}})", ParamIDs::seqEnabledFor[11], 0 },
    };
    for (const auto& c : cases)
    {
        // A mode that cannot be read leaves this 3 in place, which tells it apart from one that
        // was read as 0.
        set (ParamIDs::mode, 3.0f);
        // A preset leaves direction alone, so the case that gives it as 2 must still end with this
        // 1. The value also has to be set again in each round, because no apply resets it.
        set (ParamIDs::direction, 1.0f);
        applyJson (c.json);
        // Plain values pass through the normalised range and may come back with a tiny difference.
        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-4f) << c.json;
        // Checks the other parameters and the steps too, so a case cannot push a value it does not
        // name out of range.
        expectEveryValueInRange (c.json);
    }
}

TEST_F (PresetState, StepTexts)
{
    struct Case { const char* steps; std::vector<float> expected; };
    // An empty or unreadable entry counts as 0 and keeps its place, so "1,,0.5" puts 0.5 on the
    // third step. Values are limited to -1 to 1, non-finite ones become 0, and of twenty values
    // the last four are dropped.
    const Case cases[] = {
        { "1,,0.5", { 1, 0, 0.5f } },
        { "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,-0.1,-0.2,-0.3,-0.4,-0.5,-0.6,-0.7,-0.8,-0.9,-1",
          { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, -0.1f, -0.2f, -0.3f, -0.4f, -0.5f, -0.6f } },
        { "2", { 1 } },
        { "-3,0.25", { -1, 0.25f } },
        { "nan,inf,0.25,-inf", { 0, 0, 0.25f, 0 } },
        { "abc,0.5", { 0, 0.5f } },
        { "", {} },
        { ",,,-0.75", { 0, 0, 0, -0.75f } },
    };
    // Dial 1 is modulator 3, so Dial 2 is 4.
    constexpr int dial2 = 4;
    for (const auto& c : cases)
    {
        // The last step is filled first, so a short list that failed to clear the steps behind it
        // would leave 0.9 there.
        processor.setStepValue (dial2, 15, 0.9f);
        applyJson (R"({"modulators": {"Dial 2": {"on": true, "steps": ")" + juce::String (c.steps) + "\"}}}");
        for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
        {
            // Steps beyond the expected values have to be 0.
            const float expected = s < (int) c.expected.size() ? c.expected[(size_t) s] : 0.0f;
            EXPECT_FLOAT_EQ (processor.getStepValue (dial2, s), expected) << c.steps << " step " << s;
        }
    }
}

TEST_F (PresetState, CapturedStepsKeepTheirPointWhateverTheHostsLocale)
{
    // Has to live until the capture is done, since the comma applies for the life of this object.
    const ScopedCommaDecimalLocale locale;
    if (! locale.active)
        GTEST_SKIP() << "this machine cannot build a comma-decimal locale";
    resetToDefaults();
    constexpr int dial2 = 4;
    // A capture leaves out modulators that are switched off, and there would be no steps to look
    // at.
    set (ParamIDs::seqEnabledFor[dial2], 1.0f);
    processor.setStepValue (dial2, 0, 0.5f);
    processor.setStepValue (dial2, 1, -0.25f);
    const auto steps = processor.capturePresetState()["modulators"]["Dial 2"]["steps"].toString();
    // A comma as decimal mark would turn the first two steps into "0,5,-0,25", which reads back as
    // four steps.
    EXPECT_EQ (steps, "0.5,-0.25,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST_F (PresetState, CaptureWritesTheUsersTermsInOrder)
{
    resetToDefaults();
    setMode ("Distorted Vocoder");
    set (ParamIDs::fxLowCut, 216.44126f);
    set (ParamIDs::seqEnabledFor[1], 1.0f);
    set (ParamIDs::seqBarsFor[1], 1.0f);
    for (int s = 0; s < 4; ++s)
        processor.setStepValue (1, s, std::array<float, 4> { 0.125f, -0.004f, 0.5f, -1.0f }[(size_t) s]);

    const auto preset = processor.capturePresetState();
    EXPECT_EQ (memberNames (preset), (std::vector<juce::String> { "version", "mode", "modulatorsOn", "smoothingShape",
                                                                   "modeDials", "tone", "mix", "levels", "modulators" }));
    EXPECT_EQ (preset["version"], juce::var (1));
    EXPECT_EQ (preset["mode"].toString(), "Distorted Vocoder");
    EXPECT_EQ (preset["smoothingShape"].toString(), "Linear");
    EXPECT_TRUE (preset["modulatorsOn"].isBool());
    // Layout order, not slot order.
    EXPECT_EQ (memberNames (preset["modeDials"]),
               (std::vector<juce::String> { "resolution", "vocAttack", "vocRelease", "hfEmphasis", "vocDrive" }));
    // Floats keep four decimals, rounded from the stored value.
    const double lowCut = preset["tone"]["fxLowCut"];
    // Rounding to four decimals moves a value by at most half of the last place, 0.00005; the
    // small addition covers floating-point error.
    EXPECT_NEAR (lowCut, plain (ParamIDs::fxLowCut), 0.00005 + 1.0e-9);
    // Times 10000, a value with four decimals is a whole number.
    EXPECT_NEAR (lowCut * 10000.0, std::round (lowCut * 10000.0), 1.0e-6);
    // 216.44126 rounds to 216.4413, which is 0.0001 from the number given here. The tolerance
    // leaves room for that and for a stored value that differs slightly.
    EXPECT_NEAR (lowCut, 216.4412, 0.00015);
    // Direction is missing here, which fits with an apply that leaves it alone.
    EXPECT_EQ (memberNames (preset["levels"]), (std::vector<juce::String> { "outputVolDb", "clipCeilingDb" }));

    // Only switched-on modulators, with no "swing" member.
    EXPECT_EQ (memberNames (preset["modulators"]), (std::vector<juce::String> { "Tube" }));
    const auto tube = preset["modulators"]["Tube"];
    EXPECT_EQ (memberNames (tube), (std::vector<juce::String> { "on", "sync", "rate", "bars", "divider", "depth",
                                                                "smoothing", "steps" }));
    // The parameter holds index 1, and the capture writes the text of that choice.
    EXPECT_EQ (tube["bars"].toString(), "2");
    // Steps keep two decimals: 0.125 becomes 0.13, and -0.004 becomes 0 without a minus sign.
    EXPECT_EQ (tube["steps"].toString(), "0.13,0,0.5,-1,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST_F (PresetState, CapturingAPlaceholderModeKeepsItsIndex)
{
    resetToDefaults();
    set (ParamIDs::mode, 39.0f);
    const auto preset = processor.capturePresetState();
    EXPECT_EQ (preset["mode"].toString(), "Unused 40");
    // The dials of the last mode, which every reader falls back to.
    EXPECT_EQ (memberNames (preset["modeDials"]).size(), 5u);
    EXPECT_TRUE (preset["modeDials"].hasProperty ("granSize"));
    // No modulator is on after the reset, so the whole group is left out instead of being written
    // empty.
    EXPECT_FALSE (preset.hasProperty ("modulators"));
    // Takes the mode away from 39 first, so the last check shows what the preset itself brought
    // back.
    resetToDefaults();
    processor.applyPresetState (preset);
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 39.0f);
}

TEST_F (PresetState, CaptureAfterApplyIsIdempotent)
{
    juce::Random random (11);
    for (int round = 0; round < 8; ++round)
    {
        randomise (random);
        // The comparison starts from a capture and not from the random values, because the capture
        // rounds them and drops modulators that are off. From then on nothing more may change.
        const auto first = processor.capturePresetState();
        processor.applyPresetState (first);
        const auto second = processor.capturePresetState();
        processor.applyPresetState (second);
        EXPECT_EQ (juce::JSON::toString (second, true), juce::JSON::toString (first, true)) << "round " << round;
        EXPECT_EQ (captureText(), juce::JSON::toString (second, true)) << "round " << round;
    }
}

TEST_F (PresetState, EveryFactoryPresetAppliesWithinRangesAndSurvivesACapture)
{
    const auto& manager = processor.presetManager;
    ASSERT_GT (manager.numSystem, 0);
    for (int i = 0; i < manager.numSystem; ++i)
    {
        const auto& preset = manager.allPresets[(size_t) i];
        // Moves the mode to a fixed value first, so a preset that did not set its mode would leave
        // 40 behind.
        set (ParamIDs::mode, 40.0f);
        ASSERT_TRUE (processor.presetManager.applyByIndex (i));
        expectEveryValueInRange (preset.name);
        // The index is looked up from the name in the preset, so a misspelt name in the factory
        // data would be noticed.
        EXPECT_EQ ((int) plain (ParamIDs::mode), registryIndexForName (preset.state["mode"].toString().toStdString()))
            << preset.name;

        const auto captured = captureText();
        processor.applyPresetState (processor.capturePresetState());
        // Applying a capture and capturing again must give the same text, so no part of a factory
        // preset drifts.
        EXPECT_EQ (captureText(), captured) << preset.name;
    }
}

// No preset is applied in this test; the values are the ones the processor starts with.
TEST_F (PresetState, NewInstanceStartsWithDelayJombra)
{
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 7.0f);
    EXPECT_NEAR (plain (ParamIDs::dlyTime), 375.0f, 1.0e-3f);
    EXPECT_NEAR (plain (ParamIDs::dlyTone), -25.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::smoothShape), 2.0f);
    EXPECT_NEAR (plain (ParamIDs::clipCeilingDb), -0.3f, 1.0e-5f);
    // Dial 1 to Dial 5 are targets 3 to 7.
    for (int t = 0; t < ParamIDs::kNumModulators; ++t)
        EXPECT_FLOAT_EQ (plain (ParamIDs::seqEnabledFor[t]), t >= 3 && t <= 7 ? 1.0f : 0.0f) << t;
    // This is the position in the list of bar choices, not a number of bars.
    EXPECT_FLOAT_EQ (plain (ParamIDs::seqBarsFor[5]), 2.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::smoothingFor[3]), 63.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (3, 0), 0.85f);
    EXPECT_FLOAT_EQ (processor.getStepValue (7, 0), -1.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (7, 15), 1.0f);
}

TEST_F (PresetState, ASwitchedOffModulatorIsNotCaptured)
{
    applyJson (R"({"modulators": {"Tube": {"on": false, "depth": 40, "steps": "0.5,0.5"}}})");
    // The steps are taken over although the modulator is off, so the loss below comes from the
    // capture and not from this apply.
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 0), 0.5f);
    // The capture has no entry for the modulator, and applying it resets what is not named. The
    // step goes from 0.5 to 0 and the depth from 40 to its default of 100.
    processor.applyPresetState (processor.capturePresetState());
    EXPECT_FLOAT_EQ (processor.getStepValue (1, 0), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::modDepthFor[1]), 100.0f);
}
