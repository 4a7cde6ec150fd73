/*
 * Checks how KV::closeOverlay closes an overlay, above all when it is called from the overlay's
 * own callback. The call empties the owner's slot and takes the overlay off its parent at once,
 * but the deletion and the follow-up wait for a later message. Two small owners play this through:
 * DialogOwner counts its follow-ups, and DropdownOwner passes a choice on to a combo box. The
 * tests watch overlays through SafePointers and call pumpMessages to let the posted part happen.
 */
#include <gtest/gtest.h>

#include "widgets/DropdownPanel.h"
#include "widgets/InlineDialog.h"
#include "widgets/OverlaySupport.h"
#include "OverlayProbes.h"

using namespace OverlayProbes;

namespace
{
    // Owns its dialogs the way the preset bar does: one open at a time, shown over a separate
    // view, closed from the dialog's own answer.
    struct DialogOwner : juce::Component
    {
        explicit DialogOwner (juce::Component& viewToCover) : view (viewToCover) {}

        // A dialog still open in the slot is destroyed when the new one is assigned. One that was
        // closed before has already left the slot and is not affected.
        InlineDialog& open (const juce::String& name)
        {
            openDialog = std::make_unique<InlineDialog> (KV::kHardware, "Save Preset", "Name for the preset:");
            openDialog->addTextEditor ("name", name, "Preset name:");
            openDialog->addButton ("Save As", 1);
            openDialog->addButton ("Cancel", 0);
            openDialog->onResult = [this, name] (int code, InlineDialog* dialog)
            {
                // Read through the pointer passed in, because openDialog is empty once
                // closeOverlay has returned.
                const auto typed = dialog->getTextEditorContents ("name");
                // The follow-up runs from a later message, when the owner may be gone, so it holds
                // a SafePointer and checks it before use.
                KV::closeOverlay (openDialog, [safeOwner = SafePointer<DialogOwner> (this)]
                {
                    if (safeOwner != nullptr)
                        ++safeOwner->deliveries;
                });
                // Still running inside the closed dialog: its captures and the dialog itself are alive.
                answers.add (name + ":" + juce::String (code) + ":" + typed);
                EXPECT_FALSE (dialog->isVisible());
            };
            view.addAndMakeVisible (*openDialog);
            return *openDialog;
        }

        // Not owned. An open dialog is a child of this view but belongs to openDialog.
        juce::Component& view;
        std::unique_ptr<InlineDialog> openDialog;
        juce::StringArray answers;
        int deliveries = 0;
    };

    // Owns a dropdown the way the blend view does: the choice reaches the combo after the hop.
    struct DropdownOwner : juce::Component
    {
        DropdownOwner()
        {
            combo.addItemList ({ "Soft", "Growl", "Delay" }, 1);
            combo.setSelectedId (1, juce::dontSendNotification);
            addAndMakeVisible (combo);
            setSize (400, 300);
            combo.setBounds (20, 20, 120, 24);
        }

        DropdownPanel& open()
        {
            dropdownPanel = std::make_unique<DropdownPanel> (KV::kDark, std::vector<DropdownPanel::Entry> {
                { "Soft", 1 }, { "Growl", 2 }, { "Delay", 3 } }, combo.getSelectedId(), juce::Justification::centredLeft, false);
            dropdownPanel->onChoose = [this] (int id) { dismiss (id); };
            dropdownPanel->onDismiss = [this] { dismiss (0); };
            addAndMakeVisible (*dropdownPanel);
            // The combo ends at 44, so the panel starts at 48 and its three rows, 82 high with the
            // margins, fit above the limit of 300.
            dropdownPanel->setAnchor (combo.getBounds(), 0, getHeight());
            return *dropdownPanel;
        }

        // A choice and a dismissal both end here; 0 stands for no choice and leaves the combo as
        // it is. The id is captured by value, since it is used only after this call has returned.
        void dismiss (int id)
        {
            KV::closeOverlay (dropdownPanel, [safeOwner = SafePointer<DropdownOwner> (this), id]
            {
                if (safeOwner != nullptr && id != 0)
                    safeOwner->combo.setSelectedId (id, juce::sendNotificationSync);
            });
        }

        juce::ComboBox combo;
        std::unique_ptr<DropdownPanel> dropdownPanel;
    };
}

TEST (OverlayLifetime, ADialogClosedFromItsOwnAnswerGoesAtOnceAndIsFreedLater)
{
    juce::Component view;
    view.setSize (720, 572);
    DialogOwner owner (view);
    // The SafePointer turns null when the dialog is deleted, which tells a closed dialog from a
    // freed one.
    juce::Component::SafePointer<InlineDialog> dialog (&owner.open ("Warm"));

    EXPECT_TRUE (press (*dialog, juce::KeyPress::returnKey));
    // The owner and the view have let go of the dialog before any message is handled.
    EXPECT_EQ (owner.openDialog, nullptr);
    EXPECT_EQ (view.getNumChildComponents(), 0);
    ASSERT_NE (dialog, nullptr) << "deleted inside its own callback";
    // The text is name, code and field contents. It is put together after the close, so it also
    // shows that the captured name was still intact.
    EXPECT_EQ (owner.answers, juce::StringArray { "Warm:1:Warm" });

    pumpMessages();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (owner.deliveries, 1);
}

TEST (OverlayLifetime, AReturnQueuedInAFieldNeverAnswersAClosedDialog)
{
    juce::Component view;
    view.setSize (720, 572);
    DialogOwner owner (view);
    auto& dialog = owner.open ("Warm");

    // Return in a field answers through a posted message; Escape closes the dialog before it arrives.
    EXPECT_TRUE (press (*dialog.getTextEditor ("name"), juce::KeyPress::returnKey));
    // Escape answers at once, so the close comes first, and the Return already queued must not add
    // a second answer.
    EXPECT_TRUE (press (dialog, juce::KeyPress::escapeKey));
    pumpMessages();

    EXPECT_EQ (owner.answers, juce::StringArray { "Warm:0:Warm" });
    EXPECT_EQ (owner.deliveries, 1);
}

TEST (OverlayLifetime, AnOwnerDestroyedWithADialogOpenAndAnotherPendingFreesBoth)
{
    auto view = std::make_unique<juce::Component>();
    view->setSize (720, 572);
    auto owner = std::make_unique<DialogOwner> (*view);

    juce::Component::SafePointer<InlineDialog> first (&owner->open ("First"));
    EXPECT_TRUE (press (*first, juce::KeyPress::escapeKey)); // closed: its deletion waits for a message
    juce::Component::SafePointer<InlineDialog> second (&owner->open ("Second"));
    EXPECT_TRUE (press (*second->getTextEditor ("name"), juce::KeyPress::returnKey)); // queued, never answered

    // Only the second dialog is in the slot and dies here. The first belongs to its pending
    // message, so it outlives both the owner and the view, and its follow-up finds the owner gone.
    owner.reset();
    EXPECT_EQ (second, nullptr) << "an open dialog goes with its owner";
    view.reset();
    ASSERT_NE (first, nullptr);

    pumpMessages();
    EXPECT_EQ (first, nullptr);
}

TEST (OverlayLifetime, AChoiceReachesTheComboAfterTheHopAndOnlyWhileItsOwnerLives)
{
    DropdownOwner owner;
    auto& panel = owner.open();
    // Down moves from row 0, the combo's current Soft, to row 1, whose id is 2.
    EXPECT_TRUE (press (panel.getList(), juce::KeyPress::downKey));
    EXPECT_TRUE (press (panel.getList(), juce::KeyPress::returnKey));

    EXPECT_EQ (owner.dropdownPanel, nullptr);
    // The reference is still valid here, because the closed panel is not deleted until the queue
    // runs.
    EXPECT_EQ (owner.getIndexOfChildComponent (&panel), -1);
    EXPECT_EQ (owner.combo.getSelectedId(), 1) << "the choice waits for the next message";
    pumpMessages();
    EXPECT_EQ (owner.combo.getSelectedId(), 2);

    // Escape closes without a choice.
    EXPECT_TRUE (press (owner.open(), juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (owner.combo.getSelectedId(), 2);
}

TEST (OverlayLifetime, AnOwnerDestroyedRightAfterAChoiceIsNotTouched)
{
    auto owner = std::make_unique<DropdownOwner>();
    juce::Component::SafePointer<DropdownPanel> closed (&owner->open());
    // Row 2 is Delay with id 3. This choice is still waiting when the owner is destroyed, so the
    // follow-up must not reach for the combo. Closing has emptied the slot, so a second panel can
    // be opened meanwhile.
    closed->chooseRow (2);
    juce::Component::SafePointer<DropdownPanel> open (&owner->open());

    owner.reset();
    EXPECT_EQ (open, nullptr);
    ASSERT_NE (closed, nullptr);
    pumpMessages();
    EXPECT_EQ (closed, nullptr);
}

TEST (OverlayLifetime, ClosingAnEmptySlotDoesNothing)
{
    std::unique_ptr<InlineDialog> none;
    bool delivered = false;
    // With nothing to close, the follow-up is dropped as well. The lambda refers to a local, so
    // the queue has to run before the test returns.
    KV::closeOverlay (none, [&] { delivered = true; });
    pumpMessages();
    EXPECT_FALSE (delivered);
}
