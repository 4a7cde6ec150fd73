/*
 * Exercises mode selection from each side it can come from: the host's parameter, the combo box,
 * the arrow buttons and the dropdown list. The "mode" parameter is the shared state, and its
 * values 0 to 27 are row indices into the mode registry, while the combo box uses the registry's
 * separate ids. Tests change one side and compare the others, down to the place and caption of
 * each dial. Listeners count changes and gestures because following the host must not write
 * anything back. Clicks and changes from other threads take effect only once the message loop has
 * been pumped.
 */
#include "EditorFixture.h"

#include "processor/DialSlots.h"
#include "view/DesignRect.h"

#include <set>
#include <thread>

namespace
{
    // Counts what reaches one parameter: value changes and gesture edges.
    struct ParameterWatch : juce::AudioProcessorParameter::Listener
    {
        // Listens for exactly its own lifetime, so the parameter must outlive it. Writes made
        // before it is built are not counted, which is why tests create it after their setup.
        explicit ParameterWatch (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ParameterWatch() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override { ++changes; }
        // Starts and ends are counted apart, so a gesture left open shows as a difference between
        // the two.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

        juce::AudioProcessorParameter& parameter;
        // Atomic because listeners are called on whichever thread sets the parameter, which need
        // not be the message thread.
        std::atomic<int> changes { 0 };
        int gestureStarts = 0, gestureEnds = 0;
    };

    struct ModeSelection : ::testing::Test
    {
        // The view and the mode reference below both depend on this processor, so it has to be the
        // first member built and the last destroyed.
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };
        juce::RangedAudioParameter& mode = *fixture.processor.apvts.getParameter ("mode");

        // The layout checks compare bounds with design coordinates and fixed numbers, which hold
        // for this size.
        ModeSelection() { view.setSize (720, 572); }

        float modeValue() const { return fixture.processor.apvts.getRawParameterValue ("mode")->load(); }
        // The parameter takes a normalised value, so the row index is converted to 0..1 first.
        void setModeFromHost (int value) { mode.setValueNotifyingHost (mode.convertTo0to1 ((float) value)); }

        // Also checks that each dial and its caption are shown or hidden together, so the returned
        // ids stand for both.
        std::set<juce::String> visibleRows() const
        {
            std::set<juce::String> shown;
            for (const auto& row : view.modeDialTable)
            {
                EXPECT_EQ (row.dial->isVisible(), row.label->isVisible()) << row.paramId;
                if (row.dial->isVisible())
                    shown.insert (row.paramId);
            }
            return shown;
        }

        // The rows a registry row's slots name, in slot order.
        static std::vector<DialSlotInfo> slotsOf (const BlendModeEntry& entry)
        {
            // Empty slots are skipped, so a position in the result is the slot's number only while
            // no empty slot comes before a filled one. expectShows relies on that when it looks up
            // places and knob art.
            std::vector<DialSlotInfo> slots;
            for (int slot = 0; slot < kNumDialSlots; ++slot)
                if (const auto info = dialSlotInfoForMode (entry.mode, entry.mathOp, slot); info.paramId != nullptr)
                    slots.push_back (info);
            return slots;
        }

        // Compares the visible state with one registry row: the menu, the mode and operation read
        // from it, then the place and caption of each dial. The set of visible rows comes last and
        // catches dials left over from the previous mode.
        void expectShows (const BlendModeEntry& entry)
        {
            SCOPED_TRACE (entry.name);
            EXPECT_EQ (view.modeCombo.getSelectedId(), entry.id);
            EXPECT_EQ (view.getSelectedBlendMode(), entry.mode);
            EXPECT_EQ (view.getSelectedMathOp(), entry.mathOp);

            std::set<juce::String> expected;
            const auto slots = slotsOf (entry);
            for (size_t slot = 0; slot < slots.size(); ++slot)
            {
                expected.insert (slots[slot].paramId);
                auto* row = view.modeDialFor (slots[slot].paramId);
                // A fatal failure leaves only this helper, and the calling test goes on.
                ASSERT_NE (row, nullptr);
                EXPECT_EQ (row->label->getText(), slots[slot].label);
                const auto place = DesignCoordinates::modeDial ((int) slot);
                EXPECT_EQ (row->dial->getBounds(), toRect (place.bounds));
                EXPECT_EQ (row->label->getBounds(), toRect (place.caption));
                EXPECT_NEAR ((double) row->dial->getProperties()["kvSocketDx"], place.socketDx, 1.0e-6);
                EXPECT_NEAR ((double) row->dial->getProperties()["kvSocketDy"], place.socketDy, 1.0e-6);
                // Knob art belongs to the slot and not to the parameter, so a dial shared by
                // several modes takes new art when it moves to another slot. The array needs an
                // entry for each slot.
                constexpr int knobArtOfSlot[] = { 1, 0, 2, 0, 0 };
                EXPECT_EQ ((int) row->dial->getProperties()["kvKnobArt"], knobArtOfSlot[slot]);
            }
            EXPECT_EQ (visibleRows(), expected);
        }

        void click (juce::Button& button)
        {
            // triggerClick posts a message instead of running the handler at once, so the loop has
            // to run before the result can be checked.
            button.triggerClick();
            editortest::pumpMessages (5);
        }
    };
}

TEST_F (ModeSelection, MenuListsTheModesUnderTheirCategories)
{
    EXPECT_EQ (view.modeCombo.getNumItems(), 28);
    EXPECT_EQ (BlendComponent::entriesFromCombo (view.modeCombo).size(), 28u); // headings are no items
    const auto entries = BlendComponent::modeMenuRows();
    // The list holds 28 modes and 5 headings, 33 rows in all.
    ASSERT_EQ (entries.size(), 33u);

    juce::StringArray headings;
    size_t row = 0;
    for (const auto& entry : entries)
    {
        // Id 0 marks a heading. A mode cannot use it, since a combo box takes 0 to mean that
        // nothing is selected.
        if (entry.id == 0)
        {
            headings.add (entry.text);
            EXPECT_FALSE (entry.enabled);
            continue;
        }
        ASSERT_LT (row, kBlendModeRegistry.size());
        EXPECT_EQ (entry.text, kBlendModeRegistry[row].name);
        EXPECT_EQ (entry.id, kBlendModeRegistry[row].id);
        // The menu has to follow the registry's order row by row, with each mode below the heading
        // of its own category.
        EXPECT_EQ (juce::String (kBlendModeRegistry[row].category), headings[headings.size() - 1]);
        EXPECT_TRUE (entry.enabled);
        ++row;
    }
    EXPECT_EQ (headings, juce::StringArray ({ "Drive", "Time", "Spectral", "Math", "Granular" }));
}

// Whoever sets the parameter, the menu and the dials follow and nothing is written back: a
// placeholder value plays, and shows, the last mode.
TEST_F (ModeSelection, HostValuesSelectTheModeAndAreNeverWrittenBack)
{
    ParameterWatch watch (mode);
    int written = 0;
    for (int value = 0; value < 28; ++value)
    {
        setModeFromHost (value);
        ++written;
        expectShows (kBlendModeRegistry[(size_t) value]);
        EXPECT_EQ (modeValue(), (float) value);
    }
    for (int placeholder : { 40, 63 })
    {
        // Going back to 0 first makes sure that the last mode is shown because of the placeholder
        // and not left over from the round before.
        setModeFromHost (0);
        setModeFromHost (placeholder);
        written += 2;
        expectShows (kBlendModeRegistry.back());
        EXPECT_EQ (modeValue(), (float) placeholder);
    }
    editortest::pumpMessages();
    // The sets made here number 28 + 2 * 2 = 32, and each is reported once. A value written back
    // would raise the count, and the pump before this gives a delayed write time to arrive.
    EXPECT_EQ (watch.changes, written);
    EXPECT_EQ (watch.gestureStarts, 0);
}

TEST_F (ModeSelection, HostValueFromAnotherThreadArrivesOnTheMessageThread)
{
    setModeFromHost (0);
    std::thread host ([this] { setModeFromHost (40); });
    // The join guarantees that the parameter is written, but the view follows on the message
    // thread, so it is checked only after pumping.
    host.join();
    editortest::pumpMessages (50);
    expectShows (kBlendModeRegistry.back());
    EXPECT_EQ (modeValue(), 40.0f);
}

TEST_F (ModeSelection, ArrowsStepThroughEveryModeAndWrapOneGesturePerPress)
{
    setModeFromHost (0);
    ParameterWatch watch (mode);
    const int count = (int) kBlendModeRegistry.size();
    int presses = 0;
    for (int step = 1; step <= count; ++step)
    {
        click (view.modeNextButton);
        ++presses;
        const int expected = step % count; // ">" after "Cloud" is "Soft"
        EXPECT_EQ (modeValue(), (float) expected);
        expectShows (kBlendModeRegistry[(size_t) expected]);
        // Each press must reach the host as one closed gesture around a single change.
        EXPECT_EQ (watch.gestureStarts, presses);
        EXPECT_EQ (watch.gestureEnds, presses);
        EXPECT_EQ (watch.changes, presses);
    }
    for (int step = 1; step <= count; ++step)
    {
        click (view.modePrevButton);
        ++presses;
        // The first loop ended on 0 again, so the first press here gives (28 - 1) % 28 = 27 and
        // the last gives 0.
        const int expected = (count - step) % count; // "<" before "Soft" is "Cloud"
        EXPECT_EQ (modeValue(), (float) expected);
        expectShows (kBlendModeRegistry[(size_t) expected]);
        EXPECT_EQ (watch.gestureStarts, presses);
        EXPECT_EQ (watch.gestureEnds, presses);
    }
}

TEST_F (ModeSelection, ArrowsStartFromAPlaceholderAsFromTheModeItPlays)
{
    // 40 plays as the last mode, index 27, so a step up wraps to 0 and a step down gives 26.
    // Stepping from the raw value would give 41 or 39. The first press replaces the placeholder,
    // so it is set again before the second.
    setModeFromHost (40);
    click (view.modeNextButton);
    EXPECT_EQ (modeValue(), 0.0f);
    setModeFromHost (40);
    click (view.modePrevButton);
    EXPECT_EQ (modeValue(), 26.0f);
}

TEST_F (ModeSelection, NoSelectionReadsAsVocoder)
{
    // Clears the menu without telling anyone, which leaves the parameter as it was and the view
    // with no selected row to read.
    view.modeCombo.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (view.getSelectedBlendMode(), BlendMode::VocoderFFT);
    EXPECT_EQ (view.getSelectedMathOp(), MathOp::Multiply);
    view.showCurrentBlendModeMessage (150);
    EXPECT_EQ (view.infoBar.getText(), "");
    // With nothing selected, a step up lands on the first mode, as if it started one place before
    // it.
    view.stepModeSelection (+1);
    EXPECT_EQ (modeValue(), 0.0f);
}

// A narrower range clamps the dial for display only: the parameter keeps its value, and a wider
// range shows it in full again.
TEST_F (ModeSelection, ResolutionNarrowsAndWidensWithoutWritingBack)
{
    auto& resolution = *fixture.processor.apvts.getParameter ("resolution");
    auto& dial = *view.modeDialFor ("resolution")->dial;
    resolution.setValueNotifyingHost (1.0f); // 12: 4096 points
    ParameterWatch watch (resolution);

    // This mode's dial reaches only 10, so the 12 set above is displayed as 10 while the parameter
    // keeps its normalised 1.0.
    view.modeCombo.setSelectedId (3, juce::sendNotificationSync); // Distorted Vocoder
    editortest::pumpMessages();
    EXPECT_DOUBLE_EQ (dial.getMaximum(), 10.0);
    EXPECT_DOUBLE_EQ (dial.getValue(), 10.0);
    EXPECT_EQ (resolution.getValue(), 1.0f);

    // A host's value beyond the reach is shown clamped and kept.
    resolution.setValueNotifyingHost (resolution.convertTo0to1 (11.0f));
    editortest::pumpMessages();
    EXPECT_DOUBLE_EQ (dial.getValue(), 10.0);
    EXPECT_EQ (resolution.convertFrom0to1 (resolution.getValue()), 11.0f);
    // The one change is the host's own step to 11. Clamping the dial must not add another.
    EXPECT_EQ (watch.changes, 1);

    for (int widening : { 2, 5, 6 }) // Vocoder, Spectral Gate, Phase Swap
    {
        // Each round returns to the narrow mode first, so every widening starts from a clamped
        // dial. The 11 can then come only from the parameter, as the dial itself stood at 10.
        view.modeCombo.setSelectedId (3, juce::sendNotificationSync);
        view.modeCombo.setSelectedId (widening, juce::sendNotificationSync);
        editortest::pumpMessages();
        EXPECT_DOUBLE_EQ (dial.getMaximum(), 12.0);
        EXPECT_DOUBLE_EQ (dial.getValue(), 11.0) << widening;
    }
    EXPECT_EQ (watch.changes, 1);
    EXPECT_EQ (watch.gestureStarts, 0);

    // The user may still turn it within the narrower reach.
    view.modeCombo.setSelectedId (3, juce::sendNotificationSync);
    // A turn by the user does reach the parameter, unlike the clamping above.
    dial.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (resolution.convertFrom0to1 (resolution.getValue()), 5.0f);
}

TEST_F (ModeSelection, FewerSlotsLeaveTheLaterOnesEmpty)
{
    view.modeCombo.setSelectedId (30, juce::sendNotificationSync); // Roar
    EXPECT_TRUE (view.modeDialFor ("drvBuzz")->dial->isVisible());
    view.modeCombo.setSelectedId (29, juce::sendNotificationSync); // Fuzz
    const auto slots = view.currentModeDialSlots();
    // Fuzz fills slots 0 to 2. The two later slots hold null for both dial and label, so users of
    // the slot list have to test the pointers.
    EXPECT_NE (slots[2].dial, nullptr);
    for (size_t slot : { 3u, 4u })
    {
        EXPECT_EQ (slots[slot].dial, nullptr);
        EXPECT_EQ (slots[slot].label, nullptr);
    }
    EXPECT_FALSE (view.modeDialFor ("drvBuzz")->dial->isVisible());
}

TEST_F (ModeSelection, SharedParametersCarryTheirValueAndTakeEachModesCaption)
{
    view.modeCombo.setSelectedId (5, juce::sendNotificationSync); // Spectral Gate
    auto* drive = view.modeDialFor ("sgDistortion");
    EXPECT_EQ (drive->label->getText(), "Drive");
    // Both modes show this same row, so a value set in one is still there in the other, while the
    // Drive row belongs only to the first and disappears.
    auto* resolution = view.modeDialFor ("resolution");
    resolution->dial->setValue (9.0, juce::sendNotificationSync);
    view.modeCombo.setSelectedId (6, juce::sendNotificationSync); // Phase Swap
    EXPECT_TRUE (resolution->dial->isVisible());
    EXPECT_DOUBLE_EQ (resolution->dial->getValue(), 9.0);
    EXPECT_FALSE (drive->dial->isVisible());
}

TEST_F (ModeSelection, SettingsPageKeepsEveryModeDialHiddenUntilItCloses)
{
    view.setSettingsViewOpen (true);
    EXPECT_TRUE (visibleRows().empty());
    // A mode set while the page is open must not bring any dial out. It has to be remembered,
    // though, because closing the page shows the dials of mode 26 and not those from before it
    // opened.
    setModeFromHost (26); // Hail
    EXPECT_TRUE (visibleRows().empty());
    EXPECT_TRUE (view.modeCombo.isVisible());
    EXPECT_TRUE (view.modeNextButton.isVisible());

    view.setSettingsViewOpen (false);
    expectShows (kBlendModeRegistry[26]);
}

// The rows of modes no menu entry selects never show: in any mode, layout class or theme.
TEST (ModeSelectionRetired, RowsOfRetiredModesNeverShow)
{
    // The ids that at least one mode in the menu uses. Rows with any other id have to stay hidden
    // in each combination below.
    std::set<juce::String> selectable;
    for (const auto& entry : kBlendModeRegistry)
        for (int slot = 0; slot < kNumDialSlots; ++slot)
            if (const auto info = dialSlotInfoForMode (entry.mode, entry.mathOp, slot); info.paramId != nullptr)
                selectable.insert (info.paramId);

    for (auto device : { KV::PreviewView::Desktop, KV::PreviewView::iPad, KV::PreviewView::iPhonePortrait, KV::PreviewView::iPhoneLandscape })
    {
        // Declared before the processor and view, so the preview setting is in place when they are
        // built and lasts until they are gone. Each device starts with fresh ones.
        editortest::ScopedPreviewView preview (device);
        editortest::ProcessorUnderTest fixture;
        BlendComponent view (fixture.processor);
        view.setSize (720, 572);
        view.applyLayoutClass();
        auto& mode = *fixture.processor.apvts.getParameter ("mode");
        for (int theme = 0; theme < KV::kNumThemes; ++theme)
        {
            fixture.processor.themeIndex = theme;
            view.applyColourScheme();
            for (int value = 0; value < 28; ++value)
            {
                mode.setValueNotifyingHost (mode.convertTo0to1 ((float) value));
                // Closing the settings page shows the dials again by another route than a mode
                // change, so it too must leave the unused rows hidden.
                view.setSettingsViewOpen (true);
                view.setSettingsViewOpen (false);
                int shown = 0;
                for (const auto& row : view.modeDialTable)
                {
                    if (selectable.count (row.paramId) == 0)
                    {
                        EXPECT_FALSE (row.dial->isVisible() || row.label->isVisible()) << row.paramId << " in mode " << value;
                    }
                    shown += row.dial->isVisible() ? 1 : 0;
                }
                // Without this lower limit the test would also pass if no dial were shown at all.
                EXPECT_GE (shown, 3);
            }
        }
    }
}

TEST_F (ModeSelection, ModeLineNeedsAViewOnScreen)
{
    // The fixture gives the view a size but does not put it on screen, so the mode change leaves
    // the info bar empty.
    click (view.modeNextButton);
    EXPECT_EQ (view.infoBar.getText(), "");
}

TEST_F (ModeSelection, DropdownListChoosesAMode)
{
    setModeFromHost (7); // Delay
    view.modeCombo.showPopup();
    ASSERT_NE (view.dropdownPanel, nullptr);
    EXPECT_EQ (view.dropdownPanel->getNumRows(), 33);

    const auto entries = BlendComponent::modeMenuRows();
    // List rows include the headings, so a row number is not a mode index. Both rows are found by
    // their text, and -1 remains if a name is absent.
    int hail = -1, delay = -1;
    for (int row = 0; row < (int) entries.size(); ++row)
    {
        hail = entries[(size_t) row].text == "Hail" ? row : hail;
        delay = entries[(size_t) row].text == "Delay" ? row : delay;
    }
    EXPECT_EQ (view.dropdownPanel->getList().getSelectedRow(), delay);

    // Confirms the row as the return key would. The loop is pumped before the panel is expected to
    // be gone and the parameter to hold 26.
    view.dropdownPanel->returnKeyPressed (hail);
    editortest::pumpMessages();
    EXPECT_EQ (view.dropdownPanel, nullptr);
    EXPECT_EQ (modeValue(), 26.0f);
    expectShows (kBlendModeRegistry[26]);
}

TEST_F (ModeSelection, MenuAndArrowsSitAtTheLeftOfTheTopBar)
{
    fixture.processor.themeIndex = 1;
    view.applyColourScheme();
    // The width comes from the view and is only bounded here, so the expected place of the right
    // arrow is worked out from it.
    const int width = BlendComponent::modeComboWidth();
    EXPECT_GE (width, 120);
    EXPECT_LE (width, 200);
    EXPECT_EQ (view.modeCombo.getBounds().toString(), juce::Rectangle<int> (61, 26, width, 24).toString());
    EXPECT_EQ (view.modePrevButton.getBounds().toString(), "35 26 24 24");
    // The gap is 2 on both sides: the left arrow ends at 35 + 24 = 59 and the menu starts at 61,
    // while the right arrow starts 2 after the menu's end.
    EXPECT_EQ (view.modeNextButton.getBounds().toString(), juce::Rectangle<int> (61 + width + 2, 26, 24, 24).toString());

    // This theme has its own place and size for the arrow, so applying a scheme has to lay out the
    // top bar again as well as recolour it.
    fixture.processor.themeIndex = 3;
    view.applyColourScheme();
    EXPECT_EQ (view.modePrevButton.getBounds().toString(), "34 24 26 29");
}

TEST_F (ModeSelection, MenuAndArrowsDrawLikeThePresetBarsBesideThem)
{
    // Compares addresses: the controls have to use the view's own look-and-feel objects, not
    // others that draw alike.
    EXPECT_EQ (&view.modeCombo.getLookAndFeel(), &view.roundedComboLookAndFeel);
    EXPECT_EQ (&view.modePrevButton.getLookAndFeel(), &view.arrowButtonLookAndFeel);
    EXPECT_EQ (&view.modeNextButton.getLookAndFeel(), &view.arrowButtonLookAndFeel);
    EXPECT_EQ (view.modePrevButton.getProperties()["kvButtonArt"].toString(), "mode_previous_png");
    EXPECT_EQ (view.modeNextButton.getProperties()["kvButtonArt"].toString(), "mode_next_png");

    fixture.processor.themeIndex = 1;
    view.applyColourScheme();
    EXPECT_EQ (view.modeCombo.findColour (juce::ComboBox::backgroundColourId), KV::kDark.control);
}

// The host hears of a mode's latency as soon as the menu changes it, before any block is processed.
TEST_F (ModeSelection, ChoosingAModeTellsTheHostItsLatencyAtOnce)
{
    // Gives the processor a sample rate and block size. No block is processed afterwards, so the
    // latencies read below can come only from the mode changes.
    fixture.processor.prepareToPlay (48000.0, 512);
    setModeFromHost (9); // Resonator
    click (view.modeNextButton);
    EXPECT_STREQ (kBlendModeRegistry[(size_t) modeValue()].name, "Scrub");
    EXPECT_GT (fixture.processor.getLatencySamples(), 0);
    click (view.modeNextButton);
    // The step from index 10 to 11 reaches a mode without latency, so the reported value must also
    // fall back to 0, not only rise.
    EXPECT_EQ (fixture.processor.getLatencySamples(), 0);
}
