/*
 * Presses the randomising buttons many times and checks the parameters, stored steps, info line
 * and host notices that each press leaves behind. The fixture adds a seeded random generator, a
 * way to set the spice, and range checks that read back from the processor, to the shared
 * modulator view. A test sets the spice and switches first, takes snapshots of what must stay,
 * then draws and compares. The long loops stop at the first failure, so one bad draw is not
 * repeated a thousand times in the log.
 */
#include "HostEvents.h"
#include "ModulatorTestTools.h"

#include <map>

namespace
{
    constexpr int kRuns = 1000;
    constexpr int kNumTargets = ParamIDs::kNumModulators;

    struct Randomise : modtest::ModulatorView
    {
        // The base fixture is already built here, so nothing it drew shifts the sequence. gtest
        // makes a new fixture for each test, so each test starts from this seed whatever ran
        // before it.
        Randomise() { juce::Random::getSystemRandom().setSeed (424242); }

        void setSpice (float spice) { processor.spice = spice; }

        // Halfway between off (0) and on (1), so the answer does not hang on an exact float.
        bool isOn (const char* id) const { return valueOf (id) > 0.5f; }

        // Every parameter holds a value of its own range, on its step.
        void expectEveryParameterInRangeAndOnStep() const
        {
            for (auto* p : processor.getParameters())
            {
                auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
                const auto& range = ranged.getNormalisableRange();
                // getValue gives the normalised 0 to 1 position; the range's limits and step are
                // in real units, so the value is converted before it is compared.
                const float value = ranged.convertFrom0to1 (ranged.getValue());
                // A stepped range allows a hundredth of its step: a step of 0.5 gives 0.005. A
                // range without a step has an interval of 0, so the tolerance comes from its width
                // instead: 20 to 20000 gives about 0.02.
                const float tolerance = range.interval > 0.0f ? 0.01f * range.interval : 1.0e-6f * (range.end - range.start);
                EXPECT_GE (value, range.start - tolerance) << ranged.paramID;
                EXPECT_LE (value, range.end + tolerance) << ranged.paramID;
                // Snapping moves a value that lies between two steps, so one already on a step
                // comes back unchanged within the tolerance.
                EXPECT_NEAR (range.snapToLegalValue (value), value, tolerance) << ranged.paramID;
            }
        }

        void expectStepsInHundredths() const
        {
            for (int m = 0; m < kNumTargets; ++m)
                for (int i = 0; i < 16; ++i)
                {
                    const float v = processor.getStepValue (m, i);
                    EXPECT_LE (std::abs (v), 1.0f);
                    // Most hundredths have no exact float, hence the small margin. 0.37 passes,
                    // while 0.375 becomes 37.5, which is 0.5 from the nearest whole number, and
                    // fails.
                    EXPECT_NEAR (v * 100.0f, std::round (v * 100.0f), 1.0e-3f) << "modulator " << m << " step " << i;
                }
        }

        std::map<juce::String, float> valuesOf (const std::vector<juce::String>& ids) const
        {
            std::map<juce::String, float> values;
            for (const auto& id : ids)
                values[id] = valueOf (id);
            return values;
        }

        // Lists the ids table by table, all targets of one setting before the next setting. Steps
        // are not among them; allSteps takes those.
        std::vector<juce::String> modulatorIds() const
        {
            std::vector<juce::String> ids;
            for (const auto* table : { &ParamIDs::seqEnabledFor, &ParamIDs::modSyncFor, &ParamIDs::modRateFor, &ParamIDs::seqBarsFor,
                                       &ParamIDs::seqDivFor, &ParamIDs::smoothingFor, &ParamIDs::modDepthFor })
                for (const auto* id : *table)
                    ids.push_back (id);
            return ids;
        }

        std::vector<modtest::Steps> allSteps() const
        {
            std::vector<modtest::Steps> steps;
            for (int m = 0; m < kNumTargets; ++m)
                steps.push_back (storedSteps (m));
            return steps;
        }
    };

    // Each id in kGlobalTargets must be listed here too: the test looks it up with at(), which
    // throws for a missing key.
    const std::vector<juce::String> kGlobalIds { ParamIDs::heat, ParamIDs::dynamics, ParamIDs::dynRelease,
                                                 ParamIDs::fxLowCut, ParamIDs::fxHiCut };
    // The modulator target that moves each of them.
    const std::pair<int, const char*> kGlobalTargets[] = { { 1, ParamIDs::heat }, { 2, ParamIDs::dynamics }, { 8, ParamIDs::dynRelease },
                                                          { 9, ParamIDs::fxLowCut }, { 10, ParamIDs::fxHiCut } };

    // The depth the Random button gives each target it chooses.
    constexpr float kChosenDepth[kNumTargets] = { 60, 100, 40, 100, 100, 100, 100, 100, 100, 50, 50, 25 };
}

// Over a thousand draws at each spice: every value in range and on its step, and what each spice
// promises.
TEST_F (Randomise, TheRandomButtonKeepsEveryValueInRangeAtEverySpice)
{
    for (const float spice : { 0.0f, 50.0f, 100.0f })
    {
        SCOPED_TRACE (spice);
        setSpice (spice);
        // A draw chooses modulators only while the master is on; with it off they are left alone,
        // as a later test checks.
        setFromHost (ParamIDs::modsEnabled, 1.0f);
        for (int run = 0; run < kRuns && ! HasFailure(); ++run)
        {
            // Both snapshots are taken inside the loop, so each draw is compared with the state
            // the previous draw left, not with the start.
            const int modeBefore = view.modeCombo.getSelectedId();
            const auto globalsBefore = valuesOf (kGlobalIds);
            view.randomiseEverything();

            EXPECT_NE (view.modeCombo.getSelectedId(), modeBefore) << "the Random button never keeps the mode";
            EXPECT_EQ (valueOf (ParamIDs::morph), 100.0f);
            expectEveryParameterInRangeAndOnStep();
            expectStepsInHundredths();

            // Read back from the switches after the draw, so a modulator still on from an earlier
            // draw is held to the same checks.
            std::vector<int> running;
            for (int t = 0; t < kNumTargets; ++t)
                if (isOn (ParamIDs::seqEnabledFor[t]))
                    running.push_back (t);
            for (int t : running)
            {
                EXPECT_TRUE (view.isModulatorAvailable (t)) << t;
                EXPECT_EQ (valueOf (ParamIDs::modDepthFor[t]), kChosenDepth[t]) << t;
                EXPECT_TRUE (isOn (ParamIDs::modSyncFor[t])) << t;
            }

            // Up to 50 the tone and envelope stay, but where a modulator now moves one of them.
            for (const auto& [target, id] : kGlobalTargets)
            {
                // At spice 50 with target 9 running, fxLowCut may have changed and is skipped,
                // while heat must be untouched if target 1 is off. At spice 100 nothing is
                // compared here.
                if (spice <= 50.0f && ! isOn (ParamIDs::seqEnabledFor[target]))
                {
                    EXPECT_EQ (valueOf (id), globalsBefore.at (id)) << id;
                }
            }
            if (spice == 0.0f)
            {
                EXPECT_TRUE (running.empty()) << "no modulator is chosen at spice 0";
            }
            if (spice == 50.0f)
            {
                // any_of is false for an empty list, so this also demands at least one running
                // modulator.
                EXPECT_TRUE (std::any_of (running.begin(), running.end(), [] (int t) { return t >= 3 && t <= 7; }))
                    << "a Dial target is always added";
                // Holds whichever other targets run: the selection has to be 3 to 7 even if a
                // lower-numbered target is on.
                EXPECT_GE (view.selectedModulator, 3) << "the first chosen in display order is edited";
                EXPECT_LE (view.selectedModulator, 7);
            }
            EXPECT_EQ (editorSteps(), storedSteps (view.selectedModulator));
        }
    }
}

TEST_F (Randomise, ChosenTargetsGetTheirBaseValues)
{
    setSpice (100.0f);
    // The checks below run only for targets that happen to be chosen. These counters prove that
    // both kinds were met; if no modulator ever ran, the loop would check nothing and the closing
    // counts would fail.
    int fixedSeen = 0, keptSeen = 0;
    for (int run = 0; run < kRuns && ! HasFailure(); ++run)
    {
        view.randomiseEverything();
        const std::pair<int, std::pair<const char*, float>> fixedBases[] = {
            { 2, { ParamIDs::dynamics, 0.0f } }, { 9, { ParamIDs::fxLowCut, 60.0f } },
            { 10, { ParamIDs::fxHiCut, 8000.0f } }, { 11, { ParamIDs::outputVolDb, 0.0f } },
        };
        for (const auto& [target, base] : fixedBases)
            if (isOn (ParamIDs::seqEnabledFor[target]))
            {
                EXPECT_NEAR (valueOf (base.first), base.second, 0.01f) << base.first;
                ++fixedSeen;
            }
        for (const auto& [target, id] : { std::pair { 1, ParamIDs::heat }, std::pair { 8, ParamIDs::dynRelease } })
            if (isOn (ParamIDs::seqEnabledFor[target]))
            {
                // This is the normalised position, not the real value, so the same two limits
                // serve both parameters whatever their ranges.
                const float position = parameter (id).getValue();
                EXPECT_GE (position, 0.14f) << id;
                EXPECT_LE (position, 0.86f) << id;
                ++keptSeen;
            }
    }
    EXPECT_GT (fixedSeen, 0);
    EXPECT_GT (keptSeen, 0);
}

TEST_F (Randomise, WithTheModulatorsOffEveryModulatorIsLeftAlone)
{
    setSpice (100.0f);
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    // Starts away from 0, so the selection of 0 after the first draw must come from the draw
    // itself.
    view.selectModulator (9);
    const auto parametersBefore = valuesOf (modulatorIds());
    const auto stepsBefore = allSteps();
    for (int run = 0; run < kRuns && ! HasFailure(); ++run)
    {
        view.randomiseEverything();
        EXPECT_EQ (view.selectedModulator, 0);
    }
    EXPECT_EQ (valuesOf (modulatorIds()), parametersBefore);
    EXPECT_EQ (allSteps(), stepsBefore);
    EXPECT_EQ (view.infoBar.getText(), BlendComponent::withHelp ("Random", "action.random"));
}

// Under the settings page no mode dial is visible, so only the mode changes.
TEST_F (Randomise, UnderTheSettingsPageNoModeDialMoves)
{
    setSpice (0.0f);
    std::vector<juce::String> modeDialIds;
    for (const auto& row : view.modeDialTable)
        modeDialIds.push_back (row.paramId);
    const auto before = valuesOf (modeDialIds);
    const int modeBefore = view.modeCombo.getSelectedId();

    // Opened after the snapshot and before the draw, so that the draw runs with the mode dials
    // hidden.
    view.setSettingsViewOpen (true);
    view.randomiseEverything();
    // Shows that the draw did take place; otherwise unchanged dials would prove nothing.
    EXPECT_NE (view.modeCombo.getSelectedId(), modeBefore);
    EXPECT_EQ (valuesOf (modeDialIds), before);
}

TEST_F (Randomise, PatternLengthsFitTheirSpeed)
{
    using Speed = BlendComponent::ModSpeed;
    // Each pair is bars and divisor: { 3, 2 } is one and a half bars. The pairs are matched as
    // they stand, not by quotient, so 2/2 would fail although it equals 1/1.
    const std::vector<std::pair<int, int>> medium { { 1, 3 }, { 1, 2 }, { 2, 3 }, { 1, 1 }, { 3, 2 }, { 2, 1 },
                                                    { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 } };
    const std::vector<std::pair<int, int>> slow { { 1, 1 }, { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 },
                                                  { 5, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 }, { 16, 1 } };
    // The parameters hold item indices, so the numbers are read from the combo boxes' texts;
    // getIntValue takes the number a text begins with.
    const auto lengthOf = [this] (int target)
    {
        const int bars = view.barsCombo.getItemText ((int) valueOf (ParamIDs::seqBarsFor[target])).getIntValue();
        const int div = view.divCombo.getItemText ((int) valueOf (ParamIDs::seqDivFor[target])).getIntValue();
        return std::pair { bars, div };
    };
    for (const float spice : { 0.0f, 50.0f, 100.0f })
    {
        setSpice (spice);
        for (int run = 0; run < kRuns && ! HasFailure(); ++run)
        {
            view.randomiseLengthAndSmoothing (4, Speed::Short);
            const auto [bars, div] = lengthOf (4);
            // The cast avoids integer division, which would turn 9/2 into 4 and let it pass; as a
            // double it is 4.5 and fails.
            EXPECT_LE ((double) bars / div, 4.0) << bars << "/" << div;
            EXPECT_TRUE (isOn (ParamIDs::modSyncFor[4]));

            view.randomiseLengthAndSmoothing (4, Speed::Medium);
            EXPECT_NE (std::find (medium.begin(), medium.end(), lengthOf (4)), medium.end());
            view.randomiseLengthAndSmoothing (4, Speed::Slow);
            EXPECT_NE (std::find (slow.begin(), slow.end(), lengthOf (4)), slow.end());
            if (spice == 0.0f)
            {
                EXPECT_EQ (valueOf (ParamIDs::smoothingFor[4]), 100.0f) << "no spice keeps full smoothing";
            }
        }
    }
    view.randomiseLengthAndSmoothing (12, Speed::Short); // outside the targets: nothing to do
}

TEST_F (Randomise, TheModulatorsRandomButtonDrawsAndSwitchesOnEvenWithTheMasterOff)
{
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    view.selectModulator (1);
    setFromHost (ParamIDs::seqEnabledFor[1], 0.0f);
    const auto depthBefore = valueOf (ParamIDs::modDepthFor[1]);
    const auto heatBefore = valueOf (ParamIDs::heat);
    // Sixteen zeros, so that any pattern the button draws can be told from what was there.
    storeSteps (1, {});

    view.modRandomButton.onClick();
    EXPECT_NE (storedSteps (1), modtest::Steps {});
    EXPECT_EQ (editorSteps(), storedSteps (1));
    EXPECT_TRUE (isOn (ParamIDs::seqEnabledFor[1]));
    // This button keeps the depth and the base value, unlike the main Random button, which gives a
    // chosen target 1 a depth of 100.
    EXPECT_EQ (valueOf (ParamIDs::modDepthFor[1]), depthBefore);
    EXPECT_EQ (valueOf (ParamIDs::heat), heatBefore);
    EXPECT_EQ (view.infoBar.getText(), BlendComponent::withHelp ("Modulator randomized", "action.randomizeModulator"));
    expectStepsInHundredths();
}

TEST_F (Randomise, TheSpiceDialKeepsTheAmountAndSaysIt)
{
    // With a synchronous notification the dial's callback runs inside setValue, so its results can
    // be checked on the next line.
    view.spiceDial.setValue (73.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.spice.load(), 73.0f);
    EXPECT_EQ (view.infoBar.getText(), BlendComponent::withHelp ("Spice: 73%", "action.spice"));

    // Empties the info line first; the text from the dial move would otherwise hide whether the
    // refresh wrote anything.
    view.showInfoMessage ("", 0);
    processor.spice = 12.0f;
    view.refreshSpiceFromProcessor();
    EXPECT_EQ (view.spiceDial.getValue(), 12.0);
    EXPECT_EQ (view.infoBar.getText(), "") << "a stored amount is shown silently";
    EXPECT_EQ (view.spiceDial.getDoubleClickReturnValue(), 50.0);
}

// However many parameters one click sets, the host is told the latency at most once, where the draw
// ends: a host that restarts the plug-in on each change would otherwise drop out several times.
TEST_F (Randomise, OneClickTellsTheHostTheLatencyAtMostOnce)
{
    HostEvents heard;
    processor.addListener (&heard);
    int changesHeard = 0;
    for (const float spice : { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f })
    {
        setSpice (spice);
        for (int seed = 1; seed <= 200 && ! HasFailure(); ++seed)
        {
            // Reseeding for each round ties a failure to the seed in its message. The second
            // button carries on from the state the first one left.
            juce::Random::getSystemRandom().setSeed (seed);
            for (auto* button : { &view.randomButton, &view.modRandomButton })
            {
                const int before = heard.latencyChanges;
                button->onClick();
                const int told = heard.latencyChanges - before;
                EXPECT_LE (told, 1) << "spice " << spice << ", seed " << seed << ", "
                                    << (button == &view.randomButton ? "Random" : "the modulator's Random");
                changesHeard += told;
            }
        }
        // The host was told where the draw ended: the message thread's later look finds nothing new.
        const int toldByTheDraws = heard.latencyChanges;
        // Lets pending messages run before the count is compared; a late notice would otherwise be
        // charged to a click at the next spice.
        editortest::pumpMessages (120);
        EXPECT_EQ (heard.latencyChanges.load(), toldByTheDraws) << "spice " << spice;
    }
    // The listener is a local that dies with this test body while the fixture's processor lives
    // on, so it must be removed first. The checks above are all non-fatal and cannot return before
    // this line.
    processor.removeListener (&heard);
    if (! HasFailure())
    {
        // Five spices, 200 seeds and two buttons make 2000 clicks, so more than one in ten must
        // change the latency. Without this floor the test would pass even if no click ever did. A
        // failure cuts the loops short, so the count is then not judged.
        EXPECT_GT (changesHeard, 200) << "the draws should often change the latency";
    }
    EXPECT_EQ (heard.latencyChangesOffTheMessageThread.load(), 0);
}
