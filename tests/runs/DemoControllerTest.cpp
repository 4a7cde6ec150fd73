/*
 * Checks how tour scripts are found, read and turned into steps, and how the tour player carries
 * the steps out. A script goes from its JSON text through plan, which either gives an error text
 * or fills the list of planned steps; start plans and then begins the tour. Playback follows a
 * clock in beats, four to a bar and two to a second. Some tests hand the beat straight to tick,
 * while those about samples play audio and call timerCallback, so that the tour reads the clock
 * itself.
 */
#include "RawNames.h"
#include "RunFixture.h"

#include "runs/DemoController.h"

using runtest::RunWindow;
using Mode = KorvaneAudioProcessor::PlayMode;

namespace
{
    // The window's tour player, playing the one script of the scratch tree, "demo_script_t.json".
    struct TourWindow : RunWindow
    {
        // Refers to the player inside the editor of the base class, which is complete before this
        // member is set.
        DemoController& tour = editor.demoController;

        // Only plans, so nothing plays. An empty result means that the script was accepted and
        // plannedSteps can be read.
        juce::String planError (const juce::String& json)
        {
            tree.addScript ("demo_script_t.json", json);
            juce::String error;
            tour.selectedScriptId = "demo_script_t";
            tour.plan (error);
            return error;
        }

        // An ASSERT leaves only this helper, not the test that called it. After a failed start the
        // test goes on, with the failure and the tour's last message already recorded.
        void startWith (const juce::String& json)
        {
            tree.addScript ("demo_script_t.json", json);
            tour.selectedScriptId = "demo_script_t";
            tour.start();
            ASSERT_TRUE (tour.running) << tour.lastMessage;
        }

        // Scripts call this dial "Mix", while its parameter ID is "morph". The value is on the
        // dial's own scale of 0 to 100.
        float mix() const { return plain (ParamIDs::morph); }
    };

    // "id: title" of each script.
    juce::StringArray listOf (const std::vector<DemoController::Script>& scripts)
    {
        juce::StringArray list;
        for (const auto& script : scripts)
            list.add (script.id + ": " + script.title);
        return list;
    }
}

TEST (TourScripts, EveryScriptErrorHasItsText)
{
    const juce::String modifyText = "Demo: \"modify\" wants [name, value] or [name, from, to] in demo_script_t.json.";
    struct Row { const char* json; juce::String error; };
    // Names are trimmed before they are looked up and quoted. Sample names must match in letter
    // case, so "full_drums_120" is unknown although "Full_Drums_120" exists. A short dial name is
    // refused when it fits more than one parameter, and the text lists the candidates. 1e999 is
    // too large for a double and must be refused as not finite.
    const Row rows[] {
        { "{", "Demo: could not parse demo_script_t.json." },
        { "[1, 2]", "Demo: could not parse demo_script_t.json." },
        { "{ \"name\": \"T\" }", "Demo: no steps in demo_script_t.json." },
        { "{ \"steps\": {} }", "Demo: no steps in demo_script_t.json." },
        { "{ \"steps\": [] }", "Demo: no steps in demo_script_t.json." },
        { "{ \"steps\": [{ \"preset\": \" No Such Preset \" }] }", "Demo: unknown preset \"No Such Preset\" in demo_script_t.json." },
        { "{ \"steps\": [{ \"sample\": \"No Such Sample\" }] }", "Demo: unknown sample \"No Such Sample\" in demo_script_t.json." },
        { "{ \"steps\": [{ \"sample\": \"full_drums_120\" }] }", "Demo: unknown sample \"full_drums_120\" in demo_script_t.json." },
        { "{ \"steps\": [{ \"modify\": \"Mix\" }] }", modifyText },
        { "{ \"steps\": [{ \"modify\": [] }] }", modifyText },
        { "{ \"steps\": [{ \"modify\": [\"Mix\"] }] }", modifyText },
        { "{ \"steps\": [{ \"modify\": [\"Mix\", 1, 2, 3] }] }", modifyText },
        { "{ \"steps\": [{ \"modify\": [[\"Mix\", 10], [\"No Such Dial\", 1]] }] }",
          "Demo: unknown parameter \"No Such Dial\" in demo_script_t.json." },
        { "{ \"steps\": [{ \"modify\": [\"Reso\", 10] }] }",
          "Demo: \"Reso\" names Lowpass - Reso, Loophole - Reso, pick one in demo_script_t.json." },
        // Numbers beyond the program's range must not become rides or steps that never end.
        { "{ \"steps\": [{ \"modify\": [\"Mix\", 0, 1e999] }] }", modifyText },
        { "{ \"steps\": [{ \"modify\": [\"Mix\", \"nan\"] }] }", modifyText },
        { "{ \"steps\": [{ \"mix\": 1e999 }] }", "Demo: \"mix\" wants a finite number in demo_script_t.json." },
        { "{ \"steps\": [{ \"fade_to\": -1e999 }] }", "Demo: \"fade_to\" wants a finite number in demo_script_t.json." },
        { "{ \"steps\": [{ \"bars\": \"nan\" }] }", "Demo: \"bars\" wants a finite number in demo_script_t.json." },
    };
    for (const auto& row : rows)
    {
        // A new window for each row, so no plan or message from the row before can be mistaken for
        // this one's.
        TourWindow window;
        EXPECT_EQ (window.planError (row.json), row.error) << row.json;
    }

    // The file on disk ends in a small "t" and the id asks for a capital one. An error from start
    // goes to lastMessage and to the info line, where plan only hands it back through its
    // argument.
    TourWindow window;
    window.tree.addScript ("demo_script_t.json", "{ \"steps\": [{}] }");
    window.tour.selectedScriptId = "demo_script_T";
    window.tour.start();
    EXPECT_EQ (window.tour.lastMessage, "Demo: unknown tour script \"demo_script_T\".") << "ids match with letter case";
    EXPECT_EQ (window.infoLine(), window.tour.lastMessage);
}

TEST (TourScripts, AcceptedValuesAreReadAsTheFormatSays)
{
    TourWindow window;
    // Finite values that are out of range are limited, not refused: mix 150 becomes 100, 0 bars
    // become 0.25 and 1000 bars become 256. Preset names and parameter IDs match without regard to
    // letter case. A parameter can be named by its full title, "Lowpass - Reso", or by its ID,
    // "acdreso".
    ASSERT_EQ (window.planError (R"({ "steps": [
        { "preset": "dRY", "mix": 150, "bars": 0 },
        { "preset": "siren", "mix": 62.7, "bars": 1000 },
        { "preset": "", "sample": "Full_Drums_120" },
        { "modify": ["Lowpass - Reso", 10] },
        { "modify": ["acdreso", 1, 2], "fade_to": 20 },
        { "modify": ["Mix", -1e30, 1e30] }
    ] })"), juce::String());

    const auto& steps = window.tour.plannedSteps();
    // The checks below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ (steps.size(), 6u);
    EXPECT_TRUE (steps[0].dry);
    EXPECT_EQ (steps[0].mix, 100.0f);
    EXPECT_EQ (steps[0].bars, 0.25);
    EXPECT_EQ (steps[1].presetIndex, window.presetIndex ("Siren"));
    EXPECT_EQ (steps[1].presetName, "Siren") << "as the preset list spells it";
    EXPECT_EQ (steps[1].bars, 256.0);
    // An empty preset name counts as none: index -1 and not dry. A missing mix is kept as -1,
    // which cannot be confused with a real mix of 0, and missing bars become 4.
    EXPECT_EQ (steps[2].presetIndex, -1);
    EXPECT_FALSE (steps[2].dry);
    EXPECT_EQ (steps[2].mix, -1.0f);
    EXPECT_EQ (steps[2].bars, 4.0);
    ASSERT_EQ (steps[3].rides.size(), 1u);
    EXPECT_EQ (steps[3].rides[0].parameter->getParameterID(), "acdReso");
    // With a single value the parameter is set and does not move; with two values it ramps from
    // one to the other. "fade_to" gives only the end, so its ride takes the current value as its
    // start.
    EXPECT_FALSE (steps[3].rides[0].ramp);
    ASSERT_EQ (steps[4].rides.size(), 2u);
    EXPECT_EQ (steps[4].rides[0].parameter->getParameterID(), "morph") << "the fade comes before the rides of \"modify\"";
    EXPECT_TRUE (steps[4].rides[0].fromCurrent);
    EXPECT_TRUE (steps[4].rides[1].ramp);
    ASSERT_EQ (steps[5].rides.size(), 1u);
    EXPECT_EQ (steps[5].rides[0].from, 0.0f) << "ride ends are kept in the parameter's range";
    EXPECT_EQ (steps[5].rides[0].to, 100.0f);
    // The four steps without "bars" last 4 bars each, so the plan has 0.25 + 256 + 16 = 272.25
    // bars, which is 544.5 s at 2 s a bar.
    EXPECT_EQ (window.tour.planSeconds(), 2.0 * (0.25 + 256.0 + 4.0 * 4));
}

TEST (TourScripts, FoundInTheFirstResourcesFolderAboveTheProgram)
{
    samplefolder::TemporaryFolder temp;
    // Only the folder of the program is created. The search goes by the path, so the program file
    // itself need not exist.
    const auto program = temp.folder.getChildFile ("a/b/c/Brimvale");
    program.getParentDirectory().createDirectory();
    const auto near = temp.folder.getChildFile ("a/b/Resources");
    const auto far = temp.folder.getChildFile ("a/Resources");
    // Creating "sub" also creates the near folder above it.
    for (const auto& folder : { near.getChildFile ("sub"), far })
        folder.createDirectory();
    far.getChildFile ("demo_script_far.json").replaceWithText ("{}");
    near.getChildFile ("demo_script_b.json").replaceWithText ("{ \"name\": \"  Spaced  \" }");
    // A script that cannot be parsed is still listed, under its id. Its error comes when it is
    // planned, not while the list is made.
    near.getChildFile ("demo_script_C.json").replaceWithText ("not json");
    near.getChildFile ("demo_script_a.json").replaceWithText ("{ \"steps\": [] }");
    // Neither this file nor the one in "sub" may be listed: the name has to start with
    // "demo_script_", and folders below Resources are not searched.
    near.getChildFile ("other.json").replaceWithText ("{}");
    near.getChildFile ("sub/demo_script_deep.json").replaceWithText ("{}");

    const auto scripts = DemoController::availableScripts (program);
    EXPECT_EQ (listOf (scripts), juce::StringArray ({ "demo_script_a: demo_script_a", "demo_script_b: Spaced", "demo_script_C: demo_script_C" }))
        << "by full path, letter case ignored; titled by their trimmed names, else their ids; the farther folder is not offered";
    ASSERT_EQ (scripts.size(), 3u);
    EXPECT_EQ (scripts[2].json, "not json");
}

// A tour whose file name is not UTF-8 is listed under its readable name (U+FFFD for each malformed
// sequence) and refused when played, as a file that cannot be read is.
TEST (TourScripts, ANameThatIsNotUtf8IsListedReadablyAndRefusedWhenPlayed)
{
    TourWindow window;
    window.tree.addScript ("demo_script_a.json", "{ \"name\": \"A\", \"steps\": [] }");
    ASSERT_TRUE (rawnames::writeFile (window.tree.resources, "demo_script_" + rawnames::overlongZero + ".json", "{ \"name\": \"B\" }"));
    const auto id = rawnames::utf8 ("demo_script_" + rawnames::replacement + rawnames::replacement + "ABCDEFGHI");

    // The title is the id and not the "B" from the JSON, which shows that the content of this file
    // was not taken in.
    const auto scripts = DemoController::availableScripts (window.tree.program);
    EXPECT_EQ (listOf (scripts), juce::StringArray ("demo_script_a: A", id + ": " + id));

    // The readable id does find the entry, so the plan fails on the file that cannot be read and
    // names that id in its error.
    window.tour.selectedScriptId = id;
    juce::String error;
    EXPECT_FALSE (window.tour.plan (error));
    EXPECT_TRUE (error.contains (id)) << error;
}

TEST (TourScripts, WithoutAFolderWithinTenLevelsTheEmbeddedToursPlay)
{
    samplefolder::TemporaryFolder temp;
    auto deep = temp.folder;
    // The program lies in "level9", the first folder looked at, and "level0" is the tenth. The
    // Resources folder is beside "level0", in the eleventh, one beyond the reach of the search.
    for (int level = 0; level < 10; ++level)
        deep = deep.getChildFile ("level" + juce::String (level));
    deep.createDirectory();
    temp.folder.getChildFile ("Resources").createDirectory();
    temp.folder.getChildFile ("Resources/demo_script_1.json").replaceWithText ("{ \"name\": \"Too far\" }");

    EXPECT_EQ (listOf (DemoController::availableScripts (deep.getChildFile ("Brimvale"))),
               juce::StringArray ({ "demo_script_1: Chords", "demo_script_2: Drums" }));
}

// The embedded tours name only factory presets and the demo samples: both plan, at their lengths.
TEST (TourScripts, TheEmbeddedToursPlan)
{
    RunWindow window;
    auto& tour = window.editor.demoController;
    for (const auto& [id, title, seconds, steps] : { std::tuple { "demo_script_1", "Chords", 60.0, 13u },
                                                     std::tuple { "demo_script_2", "Drums", 52.0, 16u } })
    {
        tour.selectedScriptId = id;
        juce::String error;
        // estimateSeconds makes the plan as well, so it has to come before the title and the steps
        // are read. At 2 s a bar the two tours have 30 and 26 bars.
        EXPECT_EQ (tour.estimateSeconds (error), seconds) << error;
        EXPECT_EQ (tour.scriptTitle, title);
        EXPECT_EQ (tour.plannedSteps().size(), steps);
    }
}

TEST (TourPlayer, RidesMoveOverTheirStepAndEndOnTheirValue)
{
    TourWindow window;
    // The steps cover beats 0 to 8, 8 to 12, 12 to 16 and 16 to 20.
    window.startWith (R"({ "steps": [
        { "preset": "Siren", "modify": ["Mix", 0, 70], "bars": 2 },
        { "mix": 80, "fade_to": 20, "bars": 1 },
        { "modify": ["Mix", 50], "bars": 1 },
        { "bars": 1 }
    ] })");
    EXPECT_EQ (window.mix(), 0.0f) << "set at the step's start, before the player starts";

    // Halfway through the first ramp the mix is 35, and at beat 7.9 it is 70 * 7.9 / 8, about 69.
    // Beat 8 sets 80, the fade passes 50 at beat 10 and is close to 20 at 11.99. Beat 12 jumps to
    // 50, and the last step, which changes nothing, keeps it.
    const std::pair<double, float> expected[] {
        { 4.0, 35.0f }, { 7.9, 69.0f }, { 8.0, 80.0f }, { 10.0, 50.0f }, { 11.99, 20.0f }, { 12.0, 50.0f }, { 14.0, 50.0f }, { 16.0, 50.0f },
    };
    for (const auto& [beats, mix] : expected)
    {
        window.tour.tick (beats);
        EXPECT_NEAR (window.mix(), mix, 0.5f) << "at beat " << beats;
    }
    EXPECT_TRUE (window.tour.running);
}

TEST (TourPlayer, ARampReachesItsEndValueBeforeTheNextStepTakesOver)
{
    TourWindow window;
    window.startWith (R"({ "steps": [ { "modify": ["Mix", 0, 70], "bars": 2 }, { "bars": 1 } ] })");
    // At beat 7.5 the ramp has come to 70 * 7.5 / 8, about 65.6. The next tick already belongs to
    // the second step, which does not touch the mix, so without finishing the ramp first the dial
    // would stay at 65.6.
    window.tour.tick (7.5);
    window.tour.tick (8.0);
    EXPECT_EQ (window.mix(), 70.0f);
}

TEST (TourPlayer, StepLinesNameThePresetAndItsMix)
{
    struct Row { const char* step; const char* line; };
    // The mix in the line is cut to a whole number, not rounded: 62.7 reads 62. It is limited
    // first, so 150 reads 100. A mix of 0 counts as dry even when a preset is named, and the line
    // then leaves the preset out.
    const Row rows[] {
        { R"({ "preset": "siren" })", "Playing preset: \"Siren\"." },
        { R"({ "preset": "Siren", "mix": 62.7 })", "Playing preset: \"Siren\" at Mix 62." },
        { R"({ "preset": "Siren", "mix": 150 })", "Playing preset: \"Siren\" at Mix 100." },
        { R"({ "preset": "Siren", "mix": 0 })", "Dry signal, no processing." },
        { R"({ "preset": "DRY" })", "Dry signal, no processing." },
    };
    for (const auto& row : rows)
    {
        TourWindow window;
        window.startWith (juce::String ("{ \"steps\": [") + row.step + "] }");
        EXPECT_EQ (window.infoLine(), row.line) << row.step;
        EXPECT_LE (window.editor.blendComponent.infoHoldTicks, 0) << "the line stays until the next one";
    }
}

TEST (TourPlayer, AStepLoadsItsSampleCountedFromTheStepsStart)
{
    TourWindow window;
    window.startWith (R"({ "steps": [ { "bars": 1 }, { "sample": "Chord Sequence C Minor_120", "bars": 1 } ] })");
    // The tour notices the second step 0.05 beats late, at 4.05, and starts loading its sample
    // then.
    window.playBeats (4.05);
    window.tour.timerCallback();
    ASSERT_EQ (window.editor.audioTab1.fileNameLabel.getText(), "Loading \"Chord Sequence C Minor_120\"...");
    window.waitForSamples();
    ASSERT_EQ (window.editor.audioTab1.fileNameLabel.getText(), "Chord Sequence C Minor_120");
    // The clock goes on from beat 4, where the step began, so this reads 4 + 3.97 = 7.97 and the
    // tour still has 0.03 beats to go. Counted from 4.05 it would read 8.02, past the end of the
    // tour at beat 8.
    window.playBeats (3.97);
    window.tour.timerCallback();
    EXPECT_TRUE (window.tour.running) << "the clock reads 7.97: the new sample began at beat 4, not at 4.05";
    window.playBeats (0.05);
    window.tour.timerCallback();
    EXPECT_FALSE (window.tour.running);
}

TEST (TourPlayer, TheTourFlagIsSetWhileATourPlays)
{
    TourWindow window;
    window.startWith (R"({ "steps": [ { "preset": "Siren", "bars": 1 } ] })");
    EXPECT_TRUE (window.processor.tourMasterActive.load());
    // A line of the test's own, put there so that a message shown at the end of the tour would
    // replace it and be noticed.
    window.editor.blendComponent.showInfoMessage ("Last line", 0);

    // One bar is 4 beats, so this tick is exactly the end: it stops playback and clears the flag.
    window.tour.tick (4.0);
    EXPECT_FALSE (window.tour.running);
    EXPECT_FALSE (window.processor.tourMasterActive.load());
    EXPECT_EQ (window.processor.playMode.load(), Mode::Stopped);
    EXPECT_EQ (window.infoLine(), "Last line") << "the end of a tour shows no line";

    window.tour.start();
    // Changes the play mode from outside the tour, as another play button would. The tour finds
    // out on its next timer call, and this way of ending does show a line.
    window.processor.setPlayMode (Mode::Audio1);
    window.tour.timerCallback();
    EXPECT_EQ (window.infoLine(), "Demo stopped.");
    EXPECT_FALSE (window.processor.tourMasterActive.load());
}

TEST (TourPlayer, ClosingTheWindowDuringATourClearsTheTourFlag)
{
    // The processor is declared outside the inner block, so it outlives the editor and its flag
    // can still be read once the editor is gone.
    editortest::ProcessorUnderTest fixture { true };
    {
        KorvanePluginEditor editor { fixture.processor };
        editor.demoController.start();
        ASSERT_TRUE (editor.demoController.running) << editor.demoController.lastMessage;
        ASSERT_TRUE (fixture.processor.tourMasterActive.load());
    }
    EXPECT_FALSE (fixture.processor.tourMasterActive.load());
}

TEST (TourPlayer, TheDemoButtonPlaysTheTourOfTheDemoMenu)
{
    RunWindow window;
    ASSERT_TRUE (window.editor.selectDemoScript ("demo_script_2"));
    // triggerClick only posts a message, so the click happens while the messages are pumped. The
    // tour must not be checked before that.
    window.editor.demoButton.triggerClick();
    editortest::pumpMessages();
    ASSERT_TRUE (window.editor.demoController.running) << window.editor.demoController.lastMessage;
    EXPECT_EQ (window.editor.demoController.scriptTitle, "Drums");
    // The sample is loaded in the background. Until it has arrived the label does not yet show the
    // plain sample name.
    window.waitForSamples();
    EXPECT_EQ (window.editor.audioTab1.fileNameLabel.getText(), "Full_Drums_120");
}
