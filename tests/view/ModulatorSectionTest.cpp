/*
 * Tests one set of controls that is rebound to whichever modulator is selected. Values enter
 * either as parameters, through setFromHost and ModulatorValues::setOn, or as edits on the view's
 * controls, and are read back on the other side. Selection goes through selectModulator, the
 * arrows, the mode or the running state, and ends in selectedModulator, which the target menu
 * mirrors. The view is never put in a window here, so the checks rest on component state and not
 * on what is on screen.
 */
#include "ModulatorTestTools.h"

#include "widgets/StepperControl.h"

namespace
{
    using modtest::ModulatorValues;
    using ModulatorSection = modtest::ModulatorView;

    // The two sets differ in all seven fields, so a value carried over from one modulator to the
    // other shows up whichever field it is in.
    const ModulatorValues kFirstValues { 13.0f, 27.0f, 1.0f, 0.0f, 3.3f, 4.0f, 2.0f };
    const ModulatorValues kSecondValues { 71.0f, 44.0f, 0.0f, 1.0f, 0.7f, 1.0f, 5.0f };

    // The pair's second modulator is the one bound while the values are written and the one edited
    // later; the first must keep its values throughout.
    struct Pair
    {
        int first, second;
    };
    // Dial targets, fixed targets, neighbours and far ends of the table, both ways round.
    const Pair kPairs[] = { { 3, 0 }, { 0, 3 }, { 0, 11 }, { 11, 0 }, { 9, 10 }, { 5, 7 }, { 1, 8 }, { 2, 6 } };

    // The text the target menu shows for each of its items, in order.
    juce::StringArray menuItems (const juce::ComboBox& menu)
    {
        juce::StringArray items;
        // JUCE's item count leaves out separators and headings, so the list holds just the targets
        // that can be chosen.
        for (int i = 0; i < menu.getNumItems(); ++i)
            items.add (menu.getItemText (i));
        return items;
    }
}

// Rebinding the seven controls to another modulator never carries values from one to the other,
// neither when the controls take the new modulator's values nor when the user then edits them.
TEST_F (ModulatorSection, RebindingNeverLeaksValuesBetweenModulators)
{
    for (const auto& pair : kPairs)
    {
        SCOPED_TRACE (juce::String (pair.first) + " then " + juce::String (pair.second));
        view.selectModulator (pair.second);
        // The second modulator is bound at this point: the first one's values are stored behind
        // the controls' back, while the second one's arrive through bound controls. Both ways of
        // getting a value in are covered before the first rebinding.
        kFirstValues.setOn (*this, pair.first);
        kSecondValues.setOn (*this, pair.second);

        view.selectModulator (pair.first);
        ASSERT_EQ (view.selectedModulator, pair.first);
        EXPECT_EQ (view.depthDial.getValue(), kFirstValues.depth);
        // The rate passes through the parameter's 0 to 1 range and back, so it is compared with a
        // tolerance.
        EXPECT_NEAR (view.rateStepper.getValue(), kFirstValues.rate, 1.0e-4);
        EXPECT_EQ (view.barsCombo.getSelectedItemIndex(), (int) kFirstValues.bars);

        view.selectModulator (pair.second);
        // Both sets are read from the parameters after two rebindings. The controls checked next
        // are the four that the first binding left out, so between them the two directions cover
        // all seven.
        EXPECT_EQ (ModulatorValues::of (*this, pair.first), kFirstValues);
        EXPECT_EQ (ModulatorValues::of (*this, pair.second), kSecondValues);
        EXPECT_EQ (view.smoothingDial.getValue(), kSecondValues.smoothing);
        EXPECT_EQ (view.divCombo.getSelectedItemIndex(), (int) kSecondValues.div);
        EXPECT_TRUE (view.syncButton.getToggleState());
        EXPECT_FALSE (view.modOnButton.getToggleState());

        // Edits reach the edited modulator only.
        view.depthDial.setValue (55.0, juce::sendNotificationSync);
        view.smoothingDial.setValue (66.0, juce::sendNotificationSync);
        view.modOnButton.setToggleState (true, juce::sendNotificationSync);
        view.syncButton.setToggleState (false, juce::sendNotificationSync);
        view.rateStepper.setValue (2.5, juce::sendNotificationSync);
        view.barsCombo.setSelectedItemIndex (7, juce::sendNotificationSync);
        view.divCombo.setSelectedItemIndex (3, juce::sendNotificationSync);
        // Each field differs from kSecondValues, for example depth 71 to 55 and divider index 5 to
        // 3, so an edit that failed to arrive cannot pass unnoticed.
        const ModulatorValues edited { 55.0f, 66.0f, 1.0f, 0.0f, 2.5f, 7.0f, 3.0f };
        EXPECT_EQ (ModulatorValues::of (*this, pair.second), edited);
        EXPECT_EQ (ModulatorValues::of (*this, pair.first), kFirstValues);

        // Binding the first modulator once more makes the controls jump from the edited values to
        // its own; neither set may change by it.
        view.selectModulator (pair.first);
        EXPECT_EQ (ModulatorValues::of (*this, pair.first), kFirstValues);
        EXPECT_EQ (ModulatorValues::of (*this, pair.second), edited);
    }
}

TEST_F (ModulatorSection, TargetsFollowTheModesDialSlots)
{
    // The menu lists names in display order, while the presses are recorded as modulator numbers.
    // The two orders differ: Low Cut is 9, Tube 1 and Mix 0.
    struct Case
    {
        const char* mode;
        std::vector<int> forward; // ">" from Dial 1, twelve presses
        juce::StringArray menu;
    };
    // Twelve presses go at least once round. Fuzz offers ten targets, so the tenth press is back
    // at 3 and two more repeat 4 and 5; Soft has eleven and repeats only 4; Delay has twelve and
    // ends exactly on 3.
    const Case cases[] = {
        { "Fuzz", { 4, 5, 9, 1, 10, 2, 8, 0, 11, 3, 4, 5 },
          { "Amount", "Crush", "Tone", "Low Cut", "Tube", "High Cut", "Dynamics", "Release", "Mix", "Volume" } },
        { "Soft", { 4, 5, 6, 9, 1, 10, 2, 8, 0, 11, 3, 4 },
          { "Amount", "Crush", "Tone", "Bias", "Low Cut", "Tube", "High Cut", "Dynamics", "Release", "Mix", "Volume" } },
        { "Delay", { 4, 5, 6, 7, 9, 1, 10, 2, 8, 0, 11, 3 },
          { "Time", "Feedback", "Drive", "Tone", "Space", "Low Cut", "Tube", "High Cut", "Dynamics", "Release", "Mix", "Volume" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        selectMode (c.mode);
        EXPECT_EQ (menuItems (view.modSelectCombo), c.menu);

        view.selectModulator (3);
        std::vector<int> visited;
        for (size_t press = 0; press < c.forward.size(); ++press)
        {
            // The handler is called directly because JUCE's triggerClick works through a posted
            // message and would not have run by the next line.
            view.modNextButton.onClick();
            visited.push_back (view.selectedModulator);
            // Menu ids are the modulator number plus one, since JUCE keeps id 0 for "nothing
            // selected".
            EXPECT_EQ (view.modSelectCombo.getSelectedId(), view.selectedModulator + 1);
        }
        EXPECT_EQ (visited, c.forward);

        view.selectModulator (3);
        view.modPrevButton.onClick();
        EXPECT_EQ (view.selectedModulator, 11) << "\"<\" from Dial 1 wraps to Volume";
    }
}

TEST_F (ModulatorSection, AModeWithoutTheEditedSlotHandsTheSectionToMix)
{
    selectMode ("Roar");
    view.selectModulator (6);
    // Without this stop the test could pass for the wrong reason: had Roar lacked slot 6, the
    // selection would already be 0 before the mode changes.
    ASSERT_EQ (view.selectedModulator, 6);

    selectMode ("Fuzz");
    EXPECT_EQ (view.selectedModulator, 0);
    EXPECT_EQ (view.modSelectCombo.getSelectedId(), 1);
    EXPECT_FALSE (view.isModulatorAvailable (6));
    EXPECT_FALSE (menuItems (view.modSelectCombo).contains ("Bias"));
}

TEST_F (ModulatorSection, SelectingTargetsClampsAndFallsBackToMix)
{
    selectMode ("Fuzz");
    // Clamping to 0..11 is one rule and the fallback another: 12 becomes 11 and -4 becomes 0 by
    // range, while 7 is in range but not offered by Fuzz and so goes to 0. 4 is offered and taken
    // as asked.
    for (const auto& [asked, taken] : { std::pair { 7, 0 }, std::pair { 12, 11 }, std::pair { -4, 0 }, std::pair { 4, 4 } })
    {
        view.selectModulator (asked);
        EXPECT_EQ (view.selectedModulator, taken) << asked;
    }
    // Asking about availability does not clamp: a number outside the table is simply not
    // available, although selecting it would land on a neighbour.
    for (int outside : { -1, 12 })
        EXPECT_FALSE (view.isModulatorAvailable (outside));
}

TEST_F (ModulatorSection, AnAppliedStateEditsTheFirstRunningTargetInDisplayOrder)
{
    // The first preset starts with running modulators, so all are switched off to begin from a
    // known state.
    for (int m = 0; m < ParamIDs::kNumModulators; ++m)
        setFromHost (ParamIDs::seqEnabledFor[m], 0.0f);
    view.selectModulator (2);

    view.selectFirstActiveModulator();
    EXPECT_EQ (view.selectedModulator, 2) << "nothing runs: the edited modulator stays";

    setFromHost (ParamIDs::seqEnabledFor[0], 1.0f);
    // Two targets run whose numeric and display orders disagree: a search by number would stop at
    // 0.
    setFromHost (ParamIDs::seqEnabledFor[10], 1.0f);
    view.selectFirstActiveModulator();
    EXPECT_EQ (view.selectedModulator, 10) << "High Cut comes before Mix";

    // A Dial target the mode does not show is passed over.
    selectMode ("Fuzz");
    // Where it is offered, 7 comes ahead of 10 in display order, so staying on 10 proves that it
    // was skipped and not just outranked.
    setFromHost (ParamIDs::seqEnabledFor[7], 1.0f);
    view.selectFirstActiveModulator();
    EXPECT_EQ (view.selectedModulator, 10);
}

TEST_F (ModulatorSection, TheStepEditorShowsTheEditedModulatorsPattern)
{
    // Sixteen different levels from 0 to 0.75, so a shifted or swapped step is noticed.
    modtest::Steps ramp {};
    for (int i = 0; i < 16; ++i)
        ramp[(size_t) i] = (float) i / 20.0f;
    // The pattern is stored before modulator 9 is selected, so it is the selection that has to
    // bring it into the editor.
    storeSteps (9, ramp);

    view.selectModulator (9);
    EXPECT_EQ (editorSteps(), ramp);
    view.selectModulator (0);
    EXPECT_EQ (editorSteps(), storedSteps (0));
}

TEST_F (ModulatorSection, SwitchedOffSectionsFadeOnlyInTheFlatStyles)
{
    // Alpha is kept in 8 bits: 0.35 reads back as 89 / 255.
    const auto alphaOf = [this]
    {
        // The first two controls follow the master switch alone; the step editor and the Depth
        // caption stand for the part that follows the modulator's own switch as well.
        std::array<float, 4> alphas { view.modSelectCombo.getAlpha(), view.modOnButton.getAlpha(),
                                      view.stepSequencer.getAlpha(), view.depthLabel.getAlpha() };
        // Rounding to two decimals undoes the 8-bit storage: 89 / 255 is 0.349, which becomes 35 /
        // 100 and compares equal to 0.35f.
        for (auto& alpha : alphas)
            alpha = std::round (alpha * 100.0f) / 100.0f;
        return alphas;
    };
    view.selectModulator (0);
    setFromHost (ParamIDs::seqEnabledFor[0], 1.0f);
    setFromHost (ParamIDs::modsEnabled, 1.0f);
    EXPECT_EQ (alphaOf(), (std::array { 1.0f, 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (view.modsEnabledButton.getButtonText(), "On");

    processor.themeIndex = 0; // Light
    // The theme index is set from outside the view, so the colours have to be applied before the
    // fading is looked at.
    view.applyColourScheme();
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    EXPECT_EQ (view.modsEnabledButton.getButtonText(), "Off");
    EXPECT_EQ (alphaOf(), (std::array { 0.35f, 0.35f, 0.35f, 0.35f }));
    // Fading is appearance only: the controls stay usable while the master switch is off.
    EXPECT_TRUE (view.modSelectCombo.isEnabled());
    EXPECT_TRUE (view.stepSequencer.isEnabled());

    setFromHost (ParamIDs::modsEnabled, 1.0f);
    // With the master on and this modulator off, the target menu and the On button stay solid, as
    // they are what one needs to pick another target or switch this one on.
    setFromHost (ParamIDs::seqEnabledFor[0], 0.0f);
    EXPECT_EQ (view.modOnButton.getButtonText(), "Off");
    EXPECT_EQ (alphaOf(), (std::array { 1.0f, 1.0f, 0.35f, 0.35f }));

    // The modulator is still off here, so the full alpha comes from the style and not from the
    // switches.
    processor.themeIndex = 2; // Cream
    view.applyColourScheme();
    EXPECT_EQ (alphaOf(), (std::array { 1.0f, 1.0f, 1.0f, 1.0f }));
}

TEST_F (ModulatorSection, SyncShowsBarsAndDivFreeShowsTheRate)
{
    view.selectModulator (0);
    setFromHost (ParamIDs::modSyncFor[0], 1.0f);
    EXPECT_EQ (view.syncButton.getButtonText(), "Sync");
    // isVisible reads the component's own flag, so it is meaningful although no window shows the
    // view.
    EXPECT_TRUE (view.barsCombo.isVisible() && view.divCombo.isVisible() && view.barsLabel.isVisible());
    EXPECT_FALSE (view.rateStepper.isVisible());

    setFromHost (ParamIDs::modSyncFor[0], 0.0f);
    EXPECT_EQ (view.syncButton.getButtonText(), "Free");
    EXPECT_FALSE (view.barsCombo.isVisible() || view.divLabel.isVisible());
    EXPECT_TRUE (view.rateStepper.isVisible() && view.rateLabel.isVisible());
    // The Rate caption and stepper take the place of Bars and Div.
    EXPECT_EQ (view.rateLabel.getPosition(), view.barsLabel.getPosition());
    EXPECT_EQ (view.rateStepper.getX(), view.barsLabel.getX() + 40);

    view.setSettingsViewOpen (true);
    EXPECT_FALSE (view.rateStepper.isVisible() || view.barsCombo.isVisible() || view.syncButton.isVisible());
    view.setSettingsViewOpen (false);
    // The section returns in the state it had: timing is still Free, so the Rate stepper comes
    // back.
    EXPECT_TRUE (view.rateStepper.isVisible());
}

TEST_F (ModulatorSection, TheRateStepperEditsTheEditedModulatorsRate)
{
    view.selectModulator (9);
    setFromHost (ParamIDs::modRateFor[9], 0.125f);
    // Decimals depend on the value: 0.125 is shown with three places, 0.5 below with two.
    EXPECT_EQ (view.rateStepper.valueLabel.getText(), "0.125 Hz");

    view.rateStepper.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (ParamIDs::modRateFor[9]), 0.5f, 1.0e-4f);
    // An edit at the stepper writes its line even in a view that is not showing, unlike the
    // modulator lines tested next.
    EXPECT_TRUE (view.infoBar.getText().startsWith ("Rate: 0.50 Hz"));
    ASSERT_TRUE (view.rateStepper.stepFunction != nullptr);
    // The step grows with the value: 0.001 down from 0.2, but 0.1 up from 5.0.
    EXPECT_NEAR (view.rateStepper.stepFunction (0.2, -1), 0.199, 1.0e-9);
    EXPECT_NEAR (view.rateStepper.stepFunction (5.0, +1), 5.1, 1.0e-9);
}

// Building the view, rebinding and host changes while it is hidden write nothing into the info bar.
TEST_F (ModulatorSection, AViewThatIsNotShowingWritesNoModulatorLines)
{
    EXPECT_EQ (view.infoBar.getText(), "") << "the first preset's running modulators are bound silently";

    view.selectModulator (0);
    view.cycleModulator (+1);
    // The switches are read through selectedModulator because cycling has moved on from Mix; a
    // change to an unbound modulator would prove little about silence.
    setFromHost (ParamIDs::modsEnabled, 0.0f);
    setFromHost (ParamIDs::seqEnabledFor[view.selectedModulator], 1.0f);
    setFromHost (ParamIDs::modSyncFor[view.selectedModulator], 0.0f);
    setFromHost (ParamIDs::seqBarsFor[view.selectedModulator], 3.0f);
    view.selectFirstActiveModulator();
    EXPECT_EQ (view.infoBar.getText(), "");
}

TEST_F (ModulatorSection, SetParamValueTakesTheParametersOwnUnits)
{
    view.setParamValue (ParamIDs::fxHiCut, 2500.0f);
    EXPECT_NEAR (valueOf (ParamIDs::fxHiCut), 2500.0f, 0.5f);
    view.setParamValue (ParamIDs::seqBarsFor[4], 6.0f);
    EXPECT_EQ (valueOf (ParamIDs::seqBarsFor[4]), 6.0f);
    view.setParamValue ("noSuchParameter", 1.0f); // nothing to set, nothing breaks
}

TEST_F (ModulatorSection, AFreshViewReadsItsSwitchesBeforeAnyLayout)
{
    for (const float sync : { 0.0f, 1.0f })
    {
        // Timing and On are given opposite values in both passes, so a button that read the
        // other's parameter would show the wrong text.
        setFromHost (ParamIDs::modSyncFor[3], sync);
        setFromHost (ParamIDs::seqEnabledFor[3], 1.0f - sync);
        // Built after the parameters are set and never given a size, so its texts and visibility
        // must come from construction alone. It starts on modulator 3 in both passes, also in the
        // one where 3 is switched off.
        BlendComponent fresh (processor);
        ASSERT_EQ (fresh.selectedModulator, 3);
        EXPECT_EQ (fresh.syncButton.getButtonText(), sync > 0.5f ? "Sync" : "Free");
        EXPECT_EQ (fresh.modOnButton.getButtonText(), sync > 0.5f ? "Off" : "On");
        EXPECT_EQ (fresh.modsEnabledButton.getButtonText(), "On");
        EXPECT_EQ (fresh.rateStepper.isVisible(), sync < 0.5f);
    }
}

TEST_F (ModulatorSection, TheSectionWearsTheViewsLooks)
{
    // Looks are compared by address: a component without one of its own reports its parent's or
    // the default, which would not be the view's member.
    for (auto* arrow : { &view.modPrevButton, &view.modNextButton, &view.shiftLeftButton, &view.shiftRightButton })
        EXPECT_EQ (&arrow->getLookAndFeel(), &view.arrowButtonLookAndFeel);
    for (auto* menu : { &view.barsCombo, &view.divCombo })
        EXPECT_EQ (&menu->getLookAndFeel(), &view.noArrowComboLookAndFeel);
    for (auto* dial : { &view.spiceDial, &view.depthDial, &view.smoothingDial })
        EXPECT_EQ (&dial->getLookAndFeel(), &view.flatDotLookAndFeel);

    for (const auto& [theme, rounded] : { std::pair { 3, true }, std::pair { 1, false }, std::pair { 2, false } })
    {
        processor.themeIndex = theme;
        view.applyColourScheme();
        // The cast gives both arms of the choice a common pointer type.
        EXPECT_EQ (&view.modSelectCombo.getLookAndFeel(),
                   rounded ? static_cast<juce::LookAndFeel*> (&view.roundedComboLookAndFeel) : &view.noArrowComboLookAndFeel)
            << theme;
    }
}
