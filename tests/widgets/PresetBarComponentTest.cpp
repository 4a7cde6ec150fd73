/*
 * Puts a preset bar on a real processor, works it the way a user would, and compares what the
 * combo and button show with what was announced and what was written. The fixture hooks the bar's
 * callbacks to plain records: info lines, notices, and a count of applied states. Clicks and list
 * choices take effect in a later message, so a test acts, pumps the message queue, and then looks.
 * Saving goes through a dialog that the bar opens and closes, and results are checked against the
 * user preset file itself. Two tests at the end build their own bars for layout and drawing.
 */
#include "FileFaults.h"
#include "OverlayProbes.h"
#include "PanelTestTools.h"
#include "StateFixture.h"

#include "widgets/InlineDialog.h"
#include "widgets/PresetBarComponent.h"

using OverlayProbes::pumpMessages;

namespace
{
    // One call of onInfoMessage, kept whole so that a test can compare the full sequence of
    // messages, and so also notices an unexpected extra one.
    struct Line
    {
        juce::String text;
        // The tests expect 150 for a loaded preset and for an overwrite that became a new preset,
        // and 60 for a plain save, update or delete.
        int ticks;
        bool operator== (const Line& o) const { return text == o.text && ticks == o.ticks; }
    };

    // GoogleTest finds this through the argument's namespace when an expectation fails, so it has
    // to stay beside Line; without it the failure shows raw bytes.
    std::ostream& operator<< (std::ostream& out, const Line& l) { return out << l.text << " (" << l.ticks << ")"; }

    // The bar in a view-sized parent, with the view's three callbacks as the blend view installs
    // them, on a processor whose user preset file lives in a temporary folder.
    struct PresetBarTest : ::testing::Test
    {
        // Members are built from the top down and destroyed in reverse, so the temporary folder is
        // in place before the processor exists and outlasts it.
        statetest::ScopedConfigHome configHome;
        KorvaneAudioProcessor processor;
        // The processor's own manager, not a copy. Tests that need another instance's view of the
        // file build a separate PresetManager.
        PresetManager& manager = processor.presetManager;
        paneltest::SchemeLookAndFeel comboLook, arrowLook;
        juce::Component view;
        // Held by pointer so that a test can destroy the bar early, with a dialog, a list or a
        // choice still pending.
        std::unique_ptr<PresetBarComponent> bar;
        std::vector<Line> lines;
        std::vector<juce::String> notices;
        // Counts onStateApplied calls. Saving and selecting without notification must leave it
        // alone; loading a preset adds exactly one.
        int applied = 0;

        // The applied counter is connected before the bar is built, so a bar that applied a preset
        // while being constructed would be caught.
        PresetBarTest()
        {
            processor.onStateApplied = [this] { ++applied; };
            view.setBounds (0, 0, 720, 572);
            bar = std::make_unique<PresetBarComponent> (processor, comboLook, arrowLook);
            bar->onInfoMessage = [this] (const juce::String& text, int ticks) { lines.push_back ({ text, ticks }); };
            bar->onNotice = [this] (const juce::String& text) { notices.push_back (text); };
            bar->makeDialog = [this] (const juce::String& title, const juce::String& message)
            {
                // A JUCE parent does not own its children, so adding the dialog to the view leaves
                // its deletion to the bar that receives the pointer.
                auto* dialog = new InlineDialog (KV::kDark, title, message);
                view.addAndMakeVisible (dialog);
                return dialog;
            };
            view.addAndMakeVisible (*bar);
            // The bar ends at y 36 in the view; the list is expected to open at y 40, four below
            // it.
            bar->setBounds (200, 10, 400, 26);
            bar->panelBottomLimit = 500;
        }

        // The bar goes first, while the view, looks and processor still exist. Pumping then
        // delivers whatever it left in the queue before those members are destroyed as well.
        ~PresetBarTest() override
        {
            bar.reset();
            pumpMessages();
        }

        // Null while no dialog is open. The dialog changes identity when a confirmation replaces
        // it, so tests ask again after each answer.
        InlineDialog* dialog() const { return bar->getOpenDialog(); }

        // Lists the buttons in order of their codes, not their places on screen, each as code and
        // text such as "1 Save As". Codes without a button are skipped. A dialog must be open.
        juce::StringArray dialogButtons() const
        {
            juce::StringArray texts;
            for (int code = 0; code < 4; ++code)
                if (auto* button = dialog()->getButton (code))
                    texts.add (juce::String (code) + " " + button->getButtonText());
            return texts;
        }

        // Presses a dialog button by code. The click is only posted by triggerClick, so the pump
        // is what runs the handler. A failed assertion leaves this helper but not the calling
        // test.
        void answer (int code)
        {
            ASSERT_NE (dialog(), nullptr);
            ASSERT_NE (dialog()->getButton (code), nullptr) << code;
            dialog()->getButton (code)->triggerClick();
            pumpMessages();
        }

        // Saves under a new name through the dialog, where code 1 is Save As whether or not a user
        // preset is current. If the write fails, the dialog is still open on return.
        void saveAs (const juce::String& name)
        {
            bar->promptSave();
            ASSERT_NE (dialog(), nullptr);
            dialog()->getTextEditor ("name")->setText (name);
            answer (1);
        }

        // Reads the file afresh instead of asking the manager, so a test sees what was really
        // stored. A file that is missing or has no presets array gives an empty list.
        juce::StringArray userNamesOnDisk() const
        {
            juce::StringArray names;
            const auto items = juce::JSON::parse (PresetManager::getUserPresetsFile().loadFileAsString())["presets"];
            if (auto* array = items.getArray())
                for (const auto& item : *array)
                    names.add (item["name"].toString());
            return names;
        }

        // What the combo shows: its selected item, or its text for no selection.
        juce::String shownPreset() const
        {
            // Combo ids are the index in allPresets plus one, because JUCE reserves 0 for no
            // selection.
            const auto& combo = bar->presetCombo;
            return combo.getSelectedId() == 0 ? combo.getTextWhenNothingSelected() : combo.getText();
        }
        // Reads "Edit" while a user preset is current and "Save" for a factory preset or none.
        juce::String label() const { return bar->saveButton.getButtonText(); }
    };
}

TEST_F (PresetBarTest, ANewInstanceShowsTheFirstPresetAndAfterRestoredStateNone)
{
    EXPECT_EQ (shownPreset(), "Delay Jombra");
    EXPECT_EQ (bar->currentPresetId, "2f9d5c24");
    EXPECT_EQ (label(), "Save");
    // The fresh folder holds no user presets, so the combo has the factory ones alone.
    EXPECT_EQ (bar->presetCombo.getNumItems(), manager.numSystem);
    EXPECT_TRUE (lines.empty()) << "built without a word";
    EXPECT_EQ (applied, 0) << "and without applying anything";

    // The flag is set after the fixture's bar was built, so a second bar is made on the same
    // processor to see how one starts after a restore.
    processor.stateRestored = true;
    PresetBarComponent restored (processor, comboLook, arrowLook);
    EXPECT_EQ (restored.presetCombo.getSelectedId(), 0);
    EXPECT_EQ (restored.presetCombo.getTextWhenNothingSelected(), "Preset");
    EXPECT_TRUE (restored.currentPresetId.isEmpty());
}

TEST_F (PresetBarTest, TheArrowsWrapThroughFactoryAndUserPresets)
{
    // selectedId is the combo id to start from, 0 for none, and index is the expected place in
    // allPresets. With 38 factory presets, id 38 is index 37: a step forward wraps to 0, but
    // reaches index 38 once user presets exist. From no selection, forward gives the first and
    // back gives the last.
    struct Case { bool withUsers; int selectedId; int step; int index; const char* name; };
    const Case cases[] = {
        { false, 1, +1, 1, "Fuzzy Drink" },
        { false, 1, -1, 37, "Clean Slate" },
        { false, 38, +1, 0, "Delay Jombra" },
        { false, 0, +1, 0, "Delay Jombra" },
        { false, 0, -1, 37, "Clean Slate" },
        { true, 1, -1, 39, "User Two" },
        { true, 38, +1, 38, "User One" },
        { true, 40, +1, 0, "Delay Jombra" },
        { true, 39, -1, 37, "Clean Slate" },
        { true, 0, +1, 0, "Delay Jombra" },
        { true, 0, -1, 39, "User Two" },
    };
    // The two user presets are saved once and stay for the remaining cases, so the cases without
    // users must come first in the table.
    bool usersSaved = false;
    for (const auto& c : cases)
    {
        if (c.withUsers && ! usersSaved)
        {
            ASSERT_TRUE (manager.saveAsUser ("User One").isNotEmpty());
            ASSERT_TRUE (manager.saveAsUser ("User Two").isNotEmpty());
            // The presets were saved through the manager behind the bar's back; ids 39 and 40
            // exist in the combo only after this refresh.
            bar->refreshCombo();
            usersSaved = true;
        }
        // Sets the starting point silently. The records are cleared as well, so what follows comes
        // from the step alone.
        bar->presetCombo.setSelectedId (c.selectedId, juce::dontSendNotification);
        lines.clear();
        applied = 0;

        bar->cyclePreset (c.step);

        const auto trace = juce::String (c.selectedId) + (c.step > 0 ? " >" : " <");
        EXPECT_EQ (bar->presetCombo.getSelectedId(), c.index + 1) << trace;
        EXPECT_EQ (shownPreset(), c.name) << trace;
        EXPECT_EQ (applied, 1) << trace;
        EXPECT_EQ (bar->currentPresetId, manager.allPresets[(size_t) c.index].id) << trace;
        EXPECT_EQ (lines, (std::vector<Line> { { "Loaded preset: \"" + juce::String (c.name) + "\"", 150 } })) << trace;
        // Factory presets come first in allPresets, so numSystem is the index of the first user
        // preset.
        const bool user = c.index >= manager.numSystem;
        EXPECT_EQ (label(), user ? "Edit" : "Save") << trace;
        EXPECT_EQ (processor.lastSectionUser, user) << trace;
    }
}

TEST_F (PresetBarTest, TheArrowButtonsStepAsTheArrowsDo)
{
    bar->nextButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (shownPreset(), "Fuzzy Drink");
    // Both clicks are queued and then delivered by one pump: index 1 goes to 0, then wraps to 37.
    bar->prevButton.triggerClick();
    bar->prevButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (shownPreset(), "Clean Slate");
}

TEST_F (PresetBarTest, TheListChoosesInALaterMessageAndTheCurrentPresetAppliesNothing)
{
    bar->openPanel();
    auto* panel = bar->getOpenPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), &view);
    // The panel is a child of the view, so its position is in the view's coordinates: the bar's x
    // of 200 and its bottom edge of 36 plus 4.
    EXPECT_EQ (panel->getPanelBounds().getPosition(), juce::Point<int> (200, 40)) << "below the arrows' span";
    EXPECT_EQ (panel->getPanelBounds().getWidth(), bar->nextButton.getRight() - bar->prevButton.getX());
    bar->openPanel();
    EXPECT_EQ (bar->getOpenPanel(), panel) << "one list at a time";

    // A SafePointer turns null when its component is deleted, which lets the test tell a list that
    // is merely off the screen from one that is gone.
    juce::Component::SafePointer<PresetPanel> watch (panel);
    panel->chooseRow (0); // the preset already shown
    EXPECT_FALSE (bar->isPanelOpen());
    EXPECT_EQ (panel->getParentComponent(), nullptr) << "off the screen at once";
    EXPECT_NE (watch, nullptr) << "deleted only from a later message";
    pumpMessages();
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (applied, 0);
    EXPECT_TRUE (lines.empty());

    bar->openPanel();
    // Applying waits for a later message because the list is still running its own callback here;
    // the count must be 0 before the pump and 1 after it.
    bar->getOpenPanel()->chooseRow (4);
    EXPECT_EQ (applied, 0) << "nothing applied inside the list's own callback";
    pumpMessages();
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (shownPreset(), "Nozzle");

    bar->openPanel();
    // -1 closes the list without a choice, so the count stays at the 1 left by the previous
    // choice.
    bar->dismissPanel (-1);
    bar->dismissPanel (-1); // nothing open: nothing happens
    pumpMessages();
    EXPECT_EQ (applied, 1);
}

TEST_F (PresetBarTest, TheListShowsPresetsAnotherInstanceWroteAndOpensWhereTheUserWas)
{
    {
        // A second manager stands in for another plugin instance: it writes the same file, and the
        // bar's own manager does not know of the new preset until the list opens.
        PresetManager other (processor);
        ASSERT_TRUE (other.saveAsUser ("From Elsewhere").isNotEmpty());
    }
    bar->openPanel();
    ASSERT_NE (bar->getOpenPanel(), nullptr);
    EXPECT_EQ (bar->presetCombo.getNumItems(), manager.numSystem + 1);
    EXPECT_FALSE (bar->getOpenPanel()->isShowingUser());
    bar->getOpenPanel()->chooseRow (0);
    pumpMessages();

    // Sent with notification, unlike the silent selections elsewhere, so the bar handles it as a
    // user's choice and records the user section.
    bar->presetCombo.setSelectedId (manager.numSystem + 1, juce::sendNotificationSync);
    EXPECT_TRUE (processor.lastSectionUser);
    bar->openPanel();
    EXPECT_TRUE (bar->getOpenPanel()->isShowingUser());
    // Rows count within the shown section: the first user preset is index 38 overall but row 0
    // here.
    EXPECT_EQ (bar->getOpenPanel()->list.getSelectedRow(), 0);
    // The left key moves the open list to the factory section; the bar passes that on to the
    // processor without closing the list.
    OverlayProbes::press (*bar->getOpenPanel(), juce::KeyPress::leftKey);
    EXPECT_FALSE (processor.lastSectionUser) << "the section the user switched to is remembered";
    EXPECT_TRUE (bar->isPanelOpen());
}

TEST_F (PresetBarTest, SaveAsTrimsTheNameAndTheLabelTurnsToEdit)
{
    bar->promptSave();
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialogButtons(), juce::StringArray ({ "0 Cancel", "1 Save As" }));
    EXPECT_EQ (dialog()->getTextEditorContents ("name"), "");

    // Three spaces are trimmed to nothing, so this counts as no name: the message changes, no file
    // is made and the dialog waits for another try.
    dialog()->getTextEditor ("name")->setText ("   ");
    answer (1);
    ASSERT_NE (dialog(), nullptr) << "a blank name keeps the dialog open";
    EXPECT_EQ (dialog()->getMessage(), "A preset needs a name: type one below.") << "and the dialog says why";
    EXPECT_FALSE (PresetManager::getUserPresetsFile().exists());
    EXPECT_TRUE (lines.empty());

    juce::Component::SafePointer<InlineDialog> watch (dialog());
    dialog()->getTextEditor ("name")->setText ("  Night Drive  ");
    answer (1);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (watch, nullptr) << "deleted after its handler returned";
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Night Drive" }));
    EXPECT_EQ (shownPreset(), "Night Drive");
    EXPECT_EQ (label(), "Edit");
    EXPECT_TRUE (processor.lastSectionUser);
    EXPECT_EQ (lines, (std::vector<Line> { { "Saved preset: \"Night Drive\"", 60 } }));
    EXPECT_TRUE (notices.empty());
    EXPECT_EQ (applied, 0) << "the sound is not applied again";
}

TEST_F (PresetBarTest, ReturnInTheNameFieldActsAsSaveAs)
{
    bar->promptSave();
    auto* field = dialog()->getTextEditor ("name");
    field->setText ("Typed");
    // The key goes straight to the text field, which shows that the field passes Return on to the
    // dialog; the save follows in the pump.
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Typed" }));
}

// Names need not be unique, since presets are told apart by id. Two saves make indices 38 and 39,
// so the newer one has combo id 40, equal to the size of the list.
TEST_F (PresetBarTest, ANameClashMakesASecondPresetOfThatName)
{
    saveAs ("Twin");
    saveAs ("Twin");
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Twin", "Twin" }));
    EXPECT_EQ (bar->currentPresetId, manager.allPresets.back().id) << "the newer one is current";
    EXPECT_EQ (bar->presetCombo.getSelectedId(), (int) manager.allPresets.size());
}

TEST_F (PresetBarTest, OverwriteRenamesAndStoresTheCurrentSound)
{
    saveAs ("First Take");
    // Overwriting must keep this id although the name changes; a new id would mean the preset had
    // been replaced by another.
    const auto id = bar->currentPresetId;
    lines.clear();

    bar->promptSave();
    EXPECT_EQ (dialogButtons(), juce::StringArray ({ "0 Cancel", "1 Save As", "2 Overwrite", "3 Delete" }));
    // Codes and screen order differ: Cancel has code 0 but stands to the right of Save As, code 1.
    EXPECT_EQ (dialog()->getButton (1)->getX() < dialog()->getButton (0)->getX(), true) << "Cancel comes last";
    EXPECT_EQ (dialog()->getTextEditorContents ("name"), "First Take");
    dialog()->getTextEditor ("name")->setText (" Second Take ");
    answer (2);

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Second Take" }));
    EXPECT_EQ (bar->currentPresetId, id);
    EXPECT_EQ (shownPreset(), "Second Take");
    EXPECT_EQ (lines, (std::vector<Line> { { "Updated preset: \"Second Take\"", 60 } }));
}

// The user chose to keep this sound under this name; the preset it was to replace is gone, so it is
// kept as a new one, and the line says so.
TEST_F (PresetBarTest, AnOverwriteOfAPresetDeletedElsewhereSavesItAsANewPresetAndSaysSo)
{
    saveAs ("Doomed");
    saveAs ("Neighbour");
    // Selects "Doomed", the first user preset, although "Neighbour" was saved last. The dialog
    // must work on the selection: had it taken the last saved preset, "Neighbour" would be the one
    // overwritten.
    bar->presetCombo.setSelectedId (manager.numSystem + 1, juce::dontSendNotification);
    const auto id = manager.allPresets[(size_t) manager.numSystem].id;
    bar->promptSave();
    {
        // Deleted while the dialog is already open, so the preset disappears between the question
        // and the answer.
        PresetManager other (processor);
        ASSERT_TRUE (other.deleteUser (id));
    }
    lines.clear();
    dialog()->getTextEditor ("name")->setText ("Revived");
    answer (2);

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Neighbour", "Revived" }));
    EXPECT_NE (bar->currentPresetId, id);
    EXPECT_EQ (bar->currentPresetId, manager.allPresets.back().id);
    EXPECT_EQ (shownPreset(), "Revived");
    EXPECT_EQ (label(), "Edit");
    EXPECT_EQ (lines, (std::vector<Line> { { "Saved as a new preset: \"Revived\" (it was deleted elsewhere)", 150 } }));
    EXPECT_TRUE (notices.empty());
}

TEST_F (PresetBarTest, DeleteAsksFirstAndThenRemovesThePreset)
{
    saveAs ("Short Lived");
    lines.clear();

    bar->promptSave();
    // Delete swaps the first dialog for a confirmation with codes of its own: 1 now means Delete,
    // not Save As.
    answer (3);
    ASSERT_NE (dialog(), nullptr) << "the confirmation";
    EXPECT_EQ (dialogButtons(), juce::StringArray ({ "0 Cancel", "1 Delete" }));
    EXPECT_EQ (dialog()->getButton (1)->findColour (juce::TextButton::textColourOffId), juce::Colours::red);
    EXPECT_EQ (dialog()->getTextEditor ("name"), nullptr);
    // Cancel in the confirmation closes everything; it does not lead back to the first dialog.
    answer (0);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "Short Lived" }));

    bar->promptSave();
    answer (3);
    // Return in the confirmation, which holds the focus itself, answers with its first button.
    EXPECT_TRUE (OverlayProbes::press (*dialog(), juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray());
    // No neighbouring preset takes over after a delete: the selection becomes empty and the combo
    // shows its placeholder.
    EXPECT_EQ (shownPreset(), "Preset");
    EXPECT_EQ (label(), "Save");
    EXPECT_TRUE (bar->currentPresetId.isEmpty());
    EXPECT_EQ (lines, (std::vector<Line> { { "Deleted preset: \"Short Lived\"", 60 } }));
}

TEST_F (PresetBarTest, EscapeOrAClickOutsideClosesTheDialog)
{
    bar->promptSave();
    EXPECT_TRUE (OverlayProbes::press (*dialog(), juce::KeyPress::escapeKey));
    // The bar lets go of the dialog at once, before any message is pumped.
    EXPECT_EQ (dialog(), nullptr);
    bar->promptSave();
    auto* field = dialog()->getTextEditor ("name");
    field->setText ("Typed, then thought better of");
    EXPECT_TRUE (OverlayProbes::press (*field, juce::KeyPress::escapeKey)) << "Escape in the name field, which has the focus";
    pumpMessages();
    EXPECT_EQ (dialog(), nullptr);
    bar->promptSave();
    // The point (2, 2) belongs to the dialog component but lies outside its visible box, so the
    // press counts as a click outside.
    OverlayProbes::pressAt (*dialog(), { 2, 2 });
    EXPECT_EQ (dialog(), nullptr);
    pumpMessages();
    EXPECT_FALSE (PresetManager::getUserPresetsFile().exists());
}

TEST_F (PresetBarTest, WithoutMakeDialogTheSaveButtonDoesNothing)
{
    // Calling an empty std::function throws, so the bar has to check makeDialog before it uses it.
    bar->makeDialog = nullptr;
    bar->saveButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (dialog(), nullptr);
}

TEST_F (PresetBarTest, AFailedWriteIsToldAndNeverAnnouncedAsSaved)
{
    saveAs ("Keeper");
    const auto keeperId = bar->currentPresetId;
    // The file's whole text is kept, so the comparison after each failure would notice even a
    // partly written file.
    const auto onDisk = PresetManager::getUserPresetsFile().loadFileAsString();
    lines.clear();

    // code is the button pressed in the first dialog. The info lines are not cleared between
    // cases, since none of the three failures may add one.
    struct Case { const char* what; int code; };
    for (const auto c : { Case { "save as", 1 }, Case { "overwrite", 2 }, Case { "delete", 3 } })
    {
        notices.clear();
        bar->presetCombo.setSelectedId (manager.numSystem + 1, juce::dontSendNotification);
        bar->promptSave();
        ASSERT_NE (dialog(), nullptr);
        dialog()->getTextEditor ("name")->setText ("Never Stored");
        {
            // The limit lasts only for this block, so reading the file back and cancelling the
            // dialog run under normal conditions.
            filefaults::ScopedFileSizeLimit full (1);
            answer (c.code);
            // Delete writes nothing until it is confirmed, so this case needs a second answer to
            // reach the failing write.
            if (c.code == 3)
                answer (1);
        }
        EXPECT_TRUE (lines.empty()) << c.what;
        EXPECT_EQ (notices, std::vector<juce::String> { "Your presets could not be saved (file too large)." }) << c.what;
        EXPECT_EQ (PresetManager::getUserPresetsFile().loadFileAsString(), onDisk) << c.what;
        EXPECT_EQ (bar->currentPresetId, keeperId) << c.what;
        EXPECT_EQ (shownPreset(), "Keeper") << c.what;
        EXPECT_EQ (label(), "Edit") << c.what;
        if (c.code != 3)
        {
            ASSERT_NE (dialog(), nullptr) << c.what << ": the typed name is not lost";
            EXPECT_EQ (dialog()->getTextEditorContents ("name"), "Never Stored");
            // The dialog that stayed open is cancelled, so the next case starts with a new one.
            answer (0);
        }
    }
}

TEST_F (PresetBarTest, AFolderThatCannotBeMadeIsToldAndNothingIsStored)
{
    const auto company = PresetManager::getDataDirectory().getParentDirectory();
    company.getParentDirectory().createDirectory();
    // A plain file now sits where the folder above the data directory belongs, so that directory
    // cannot be created. The folder one level higher has to exist for this file to be written.
    ASSERT_TRUE (company.replaceWithText ("in the way"));

    saveAs ("Nowhere");
    EXPECT_TRUE (lines.empty());
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices[0].contains ("could not be saved"));
    EXPECT_NE (dialog(), nullptr);
    EXPECT_EQ (shownPreset(), "Delay Jombra");
    // The failed save must not leave its preset behind in the combo either.
    EXPECT_EQ (bar->presetCombo.getNumItems(), manager.numSystem);
}

TEST_F (PresetBarTest, AnUnreadableFileIsToldWhenTheListOpensAndKeptAsideWhenSaving)
{
    const auto file = PresetManager::getUserPresetsFile();
    file.getParentDirectory().createDirectory();
    // The text breaks off inside a string, so it does not parse as JSON.
    ASSERT_TRUE (file.replaceWithText ("{\"presets\": [ {\"name\": \"Half"));

    bar->openPanel();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices[0].contains ("cannot be read"));
    bar->dismissPanel (-1);
    pumpMessages();

    // The notice from opening the list is cleared, so the one counted below comes from the save:
    // it succeeds, and also tells where the unreadable file went.
    notices.clear();
    saveAs ("After Repair");
    EXPECT_EQ (lines, (std::vector<Line> { { "Saved preset: \"After Repair\"", 60 } }));
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices[0].contains ("kept as")) << notices[0];
    EXPECT_EQ (userNamesOnDisk(), juce::StringArray ({ "After Repair" }));
}

TEST_F (PresetBarTest, ClosingTheHostWindowWithADialogOpenDeletesIt)
{
    bar->promptSave();
    juce::Component::SafePointer<InlineDialog> watch (dialog());
    bar->openPanel();
    juce::Component::SafePointer<PresetPanel> list (bar->getOpenPanel());
    // No messages are pumped after this: destroying the bar must delete its dialog and list at
    // once, without waiting for a later message as a normal close does.
    bar.reset();
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (list, nullptr);
}

TEST_F (PresetBarTest, AChoiceDeliveredAfterTheBarIsGoneTouchesNothing)
{
    bar->openPanel();
    bar->getOpenPanel()->chooseRow (3);
    // The choice is still queued when the bar is destroyed, so its delivery must notice that the
    // bar is gone.
    bar.reset();
    pumpMessages();
    EXPECT_EQ (applied, 0);
}

TEST (PresetBarLayout, PartsFromLeftToRight)
{
    statetest::ScopedConfigHome configHome;
    KorvaneAudioProcessor processor;
    juce::LookAndFeel_V4 look;

    struct Case
    {
        // arrows, save and comboCap go to setImageButtonGrowth in that order; maxCombo is the
        // widest the combo may become.
        int width, arrows, save, comboCap, maxCombo;
        juce::Rectangle<int> prev, combo, next, saveButton;
    };
    // At width 400 the parts are 24, 132, 24 and 46 wide with gaps of 2, 2 and 6. At 150 only 46
    // would remain for the combo; it keeps 60, and the save button is cut to 150 - 118 = 32. At
    // 100 the next arrow shrinks to 12 and the save button to nothing. Growth adds to both sides:
    // 24 + 2 x 1 = 26 and 46 + 2 x 3 = 52. A cap of 24 centres the combo at y 1, while 30 exceeds
    // the bar's 26 and changes nothing.
    const Case cases[] = {
        { 150, 0, 0, 0, 132, { 0, 0, 24, 26 }, { 26, 0, 60, 26 }, { 88, 0, 24, 26 }, { 118, 0, 32, 26 } },
        { 400, 0, 0, 0, 132, { 0, 0, 24, 26 }, { 26, 0, 132, 26 }, { 160, 0, 24, 26 }, { 190, 0, 46, 26 } },
        { 400, 0, 0, 0, 200, { 0, 0, 24, 26 }, { 26, 0, 200, 26 }, { 228, 0, 24, 26 }, { 258, 0, 46, 26 } },
        { 400, 1, 3, 24, 132, { 2, 0, 26, 26 }, { 29, 1, 132, 24 }, { 162, 0, 26, 26 }, { 190, 0, 52, 26 } },
        { 400, 0, 0, 30, 132, { 0, 0, 24, 26 }, { 26, 0, 132, 26 }, { 160, 0, 24, 26 }, { 190, 0, 46, 26 } },
        { 100, 0, 0, 0, 132, { 0, 0, 24, 26 }, { 26, 0, 60, 26 }, { 88, 0, 12, 26 }, { 100, 0, 0, 26 } },
    };
    for (const auto& c : cases)
    {
        PresetBarComponent bar (processor, look, look);
        // The settings come before setBounds, so the resize it causes already lays the parts out
        // with them.
        bar.maxComboWidth = c.maxCombo;
        bar.setImageButtonGrowth (c.arrows, c.save, c.comboCap);
        bar.setBounds (0, 0, c.width, 26);
        const auto trace = juce::String (c.width) + " growth " + juce::String (c.arrows) + "/" + juce::String (c.save);
        EXPECT_EQ (bar.prevButton.getBounds(), c.prev) << trace;
        EXPECT_EQ (bar.presetCombo.getBounds(), c.combo) << trace;
        EXPECT_EQ (bar.nextButton.getBounds(), c.next) << trace;
        EXPECT_EQ (bar.saveButton.getBounds(), c.saveButton) << trace;
    }
}

TEST (PresetBarLook, DrawnInEverySchemeWithItsListAndDialog)
{
    statetest::ScopedConfigHome configHome;
    KorvaneAudioProcessor processor;
    for (int theme = 0; theme < KV::kNumThemes; ++theme)
    {
        // The processor gets the same theme as the look below, so parts that take their colours
        // from either one agree.
        processor.themeIndex = theme;
        const auto& scheme = KV::schemeForThemeIndex (theme);
        paneltest::SchemeLookAndFeel look (scheme);
        juce::Component view;
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 480, 360);
        PresetBarComponent bar (processor, look, look);
        bar.makeDialog = [&] (const juce::String& title, const juce::String& message)
        {
            auto* dialog = new InlineDialog (scheme, title, message);
            view.addAndMakeVisible (dialog);
            return dialog;
        };
        view.addAndMakeVisible (bar);
        bar.setBounds (20, 10, 240, 26);
        bar.panelBottomLimit = 340;

        paneltest::snapshot (view, juce::String ("presetbar_") + scheme.name);
        bar.openPanel();
        const auto withList = paneltest::snapshot (view, juce::String ("presetbar_") + scheme.name + "_list");
        // Snapshots are drawn at twice the size, so view coordinates are doubled. Four pixels in
        // from the panel's right edge lies in the margin beside the list, where the bare panel
        // colour shows.
        EXPECT_EQ (withList.getPixelAt (2 * (bar.getOpenPanel()->getPanelBounds().getRight() - 4), 2 * 200), scheme.panel) << scheme.name;
        bar.dismissPanel (-1);
        bar.promptSave();
        paneltest::snapshot (view, juce::String ("presetbar_") + scheme.name + "_dialog");
        // The refused save keeps the dialog open with its changed message, which is what the last
        // picture shows.
        bar.getOpenDialog()->getButton (1)->triggerClick(); // with no name
        OverlayProbes::pumpMessages();
        paneltest::snapshot (view, juce::String ("presetbar_") + scheme.name + "_dialog_without_a_name");
        // Takes the look off the view while both exist; JUCE expects a look-and-feel to be out of
        // use when it is destroyed.
        view.setLookAndFeel (nullptr);
    }
    OverlayProbes::pumpMessages();
}
