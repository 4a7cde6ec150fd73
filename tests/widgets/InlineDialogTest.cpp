/*
 * Checks the size, layout, answers and painting of a dialog shown over a view. A test adds
 * buttons, fields or a link to an OpenDialog, calls show, and then reads the panel's bounds or
 * sends keys and presses straight to the handlers. Answers come back through onResult as a
 * button's code, or as 0 for Escape and for a press outside the panel, and collect in results.
 * Clicks and keys in a field answer through the message queue, so those tests call pumpMessages
 * before reading results. The panel's position also depends on the process-wide preview view.
 */
#include <gtest/gtest.h>

#include "widgets/InlineDialog.h"
#include "widgets/LayoutClass.h"
#include "OverlayProbes.h"

using namespace OverlayProbes;

namespace
{
    // A dialog over a view, with the outcomes it reported.
    struct OpenDialog
    {
        explicit OpenDialog (const juce::String& message = {}, int viewWidth = 720, int viewHeight = 572,
                             const KV::ColourScheme& scheme = KV::kDark)
            : dialog (scheme, "Save Preset", message)
        {
            view.setSize (viewWidth, viewHeight);
            // Checked for each answer a test gets: the second argument must be the dialog that
            // gave it.
            dialog.onResult = [this] (int code, InlineDialog* from)
            {
                EXPECT_EQ (from, &dialog);
                results.push_back (code);
            };
        }

        // Separate from the constructor, so that a test can add buttons and fields before the
        // dialog takes its size from the view.
        void show() { view.addAndMakeVisible (dialog); }
        ~OpenDialog() { view.removeAllChildren(); }

        juce::Component view;
        InlineDialog dialog;
        std::vector<int> results;
    };

    // Codes start at 1, so none of these buttons shares the 0 that Escape answers. getButton looks
    // buttons up by this code, not by position.
    void addButtons (InlineDialog& dialog, int count)
    {
        for (int i = 0; i < count; ++i)
            dialog.addButton ("Button " + juce::String (i), i + 1);
    }
}

TEST (InlineDialogSize, TitleButtonsAndFieldsStackUp)
{
    // Title and button row take 46 + 44 = 90, each field 52 and a link 26. One field with a link
    // makes 90 + 52 + 26 = 168.
    struct Case { int fields; bool link; int height; };
    for (const auto& c : { Case { 0, false, 90 }, Case { 1, false, 142 }, Case { 2, false, 194 }, Case { 0, true, 116 },
                           Case { 1, true, 168 } })
    {
        OpenDialog open;
        addButtons (open.dialog, 2);
        for (int f = 0; f < c.fields; ++f)
            open.dialog.addTextEditor ("field" + juce::String (f), {}, "Field:");
        if (c.link)
            open.dialog.addLink ("Manual", juce::URL ("https://example.invalid/manual"));
        open.show();
        EXPECT_EQ (open.dialog.calculatePanelHeight(), c.height) << c.fields << " fields, link " << c.link;
        EXPECT_EQ (open.dialog.getPanelBounds().getHeight(), c.height);
    }
}

TEST (InlineDialogSize, AMessageAddsItsLaidOutHeight)
{
    OpenDialog withField ("Name for the preset:");
    addButtons (withField.dialog, 2);
    withField.dialog.addTextEditor ("name", {}, "Preset name:");
    withField.show();
    // The text height depends on the font, so the expected sums start from the measured value. If
    // lines is 17, the panel is 17 + 53 + 52 + 44 = 166 high, where 52 is the field and 44 the
    // button row.
    const auto lines = withField.dialog.messageTextHeight() - 1;
    EXPECT_GE (lines, 17);
    EXPECT_EQ (withField.dialog.calculatePanelHeight(), lines + 53 + 52 + 44);

    // Without fields the panel keeps 10 more below the message; a long message takes more lines.
    OpenDialog confirm ("\"A preset with a rather long name\" will be permanently deleted, and this cannot be undone at all.");
    addButtons (confirm.dialog, 2);
    confirm.show();
    const auto confirmLines = confirm.dialog.messageTextHeight() - 1;
    EXPECT_GT (confirmLines, lines);
    EXPECT_EQ (confirm.dialog.calculatePanelHeight(), confirmLines + 53 + 10 + 44);

    OpenDialog none;
    // Without a message the height is exactly 0, so the 1 subtracted above applies only when there
    // is text.
    EXPECT_EQ (none.dialog.messageTextHeight(), 0);
}

TEST (InlineDialogSize, ANewMessageIsLaidOutAfresh)
{
    OpenDialog open;
    addButtons (open.dialog, 2);
    open.dialog.addTextEditor ("name", {}, "Preset name:");
    open.show();
    // A copy from before the message changes, to compare with the new position.
    const auto field = open.dialog.getTextEditor ("name")->getBounds();

    open.dialog.setMessage ("\"A preset with a rather long name\" needs something else, which takes a second line.");
    EXPECT_EQ (open.dialog.getMessage().substring (0, 10), "\"A preset ");
    const auto lines = open.dialog.messageTextHeight() - 1;
    EXPECT_GT (lines, 17);
    // setMessage has to lay the panel out again at once: nothing resizes the view or runs the
    // message queue in between.
    EXPECT_EQ (open.dialog.getPanelBounds().getHeight(), lines + 53 + 52 + 44);
    EXPECT_EQ (open.dialog.getTextEditor ("name")->getY() - open.dialog.getPanelBounds().getY(), lines + 53 + 18);
    EXPECT_GT (open.dialog.getTextEditor ("name")->getBottom(), field.getBottom());
}

TEST (InlineDialogSize, WidthMakesRoomForTheButtonsInsideTheWindow)
{
    // The width is at least 340 and grows with the buttons. 382 fits four buttons of 80, three
    // gaps of 10 and 16 at each side; three such buttons need only 292. A view of 300 caps the
    // panel at 300 - 32 = 268, but in a view of 30 that cap would be negative, and the width stays
    // 340.
    struct Case { int buttons; int viewWidth; int width; };
    for (const auto& c : { Case { 0, 720, 340 }, Case { 3, 720, 340 }, Case { 4, 720, 382 }, Case { 4, 300, 268 },
                           Case { 2, 30, 340 } })
    {
        OpenDialog open ({}, c.viewWidth);
        addButtons (open.dialog, c.buttons);
        open.show();
        EXPECT_EQ (open.dialog.calculatePanelWidth(), c.width) << c.buttons << " buttons in " << c.viewWidth;
    }

    OpenDialog wider;
    wider.show();
    // Set after show, so the new width must reach the bounds without another resize.
    wider.dialog.setPanelWidth (500);
    EXPECT_EQ (wider.dialog.getPanelBounds().getWidth(), 500);
}

TEST (InlineDialogLayout, PanelIsCentredAndItsButtonsEndSixteenInside)
{
    OpenDialog open ({}, 721, 573);
    addButtons (open.dialog, 3);
    open.dialog.addTextEditor ("name", "Warm", "Preset name:");
    open.show();

    const auto panel = open.dialog.getPanelBounds();
    // The odd view size shows the rounding: x is 360 - 170 = 190 and y is 431 / 2 = 215, both
    // halves rounded down.
    EXPECT_EQ (panel, juce::Rectangle<int> (721 / 2 - 340 / 2, (573 - 142) / 2, 340, 142));
    // Buttons run from left to right in the order they were added, so the third is the one that
    // ends at the margin.
    const auto* last = open.dialog.getButton (3);
    EXPECT_EQ (last->getRight(), panel.getRight() - 16);
    EXPECT_EQ (last->getY(), panel.getBottom() - 44);
    EXPECT_EQ (last->getX() - open.dialog.getButton (2)->getRight(), 10);
    // The field is as wide as the panel less 16 on each side, 340 - 32 = 308. It starts 18 into
    // its block of 52, which follows the 46 of the title.
    EXPECT_EQ (open.dialog.getTextEditor ("name")->getBounds(), juce::Rectangle<int> (panel.getX() + 16, panel.getY() + 46 + 18, 308, 28));

    // Taller than the view: placed at a negative y.
    OpenDialog tall ({}, 400, 100);
    addButtons (tall.dialog, 1);
    for (int f = 0; f < 3; ++f)
        tall.dialog.addTextEditor ("f" + juce::String (f), {}, "Field:");
    tall.show();
    // The panel is 90 + 3 * 52 = 246 high in a view of 100. Centring gives (100 - 246) / 2 = -73,
    // and that is not clamped to the top edge.
    EXPECT_LT (tall.dialog.getPanelBounds().getY(), 0);
}

TEST (InlineDialogLayout, AwayFromTheDesktopADialogWithFieldsSitsHigh)
{
    // This view is process-wide and the last line puts it back. Keep to EXPECT in between: a
    // failing ASSERT would return early and leave the phone layout to later tests.
    KV::setPreviewView (KV::PreviewView::iPhonePortrait);
    OpenDialog withField ({}, 402, 778);
    addButtons (withField.dialog, 2);
    withField.dialog.addTextEditor ("name", {}, "Preset name:");
    withField.show();
    // A quarter of the free height goes above the panel, not half: 636 / 4 = 159, where centring
    // would give 318.
    EXPECT_EQ (withField.dialog.getPanelBounds().getY(), (778 - 142) / 4);

    OpenDialog withoutField ({}, 402, 778);
    addButtons (withoutField.dialog, 2);
    withoutField.show();
    // Without a field the panel stays centred on the phone too, at 688 / 2 = 344.
    EXPECT_EQ (withoutField.dialog.getPanelBounds().getY(), (778 - 90) / 2);
    KV::setPreviewView (KV::PreviewView::Desktop);
}

TEST (InlineDialogLayout, CoversItsParentAsItResizes)
{
    OpenDialog open;
    open.show();
    EXPECT_EQ (open.dialog.getBounds(), open.view.getLocalBounds());
    // The dialog itself is not called here; it has to follow its parent's resize.
    open.view.setSize (900, 700);
    EXPECT_EQ (open.dialog.getBounds(), open.view.getLocalBounds());
}

TEST (InlineDialogKeys, EscapeAnswersNothingAndReturnTheFirstButton)
{
    OpenDialog open;
    // Return takes the button that was added first, here Delete with code 1, while Escape answers
    // 0.
    open.dialog.addButton ("Delete", 1);
    open.dialog.addButton ("Cancel", 0);
    open.show();

    EXPECT_TRUE (press (open.dialog, juce::KeyPress::returnKey));
    EXPECT_TRUE (press (open.dialog, juce::KeyPress::escapeKey));
    EXPECT_FALSE (press (open.dialog, 'x'));
    EXPECT_EQ (open.results, (std::vector<int> { 1, 0 }));

    open.dialog.onResult = nullptr;
    EXPECT_TRUE (press (open.dialog, juce::KeyPress::escapeKey)) << "Escape is consumed even when nobody listens";
    // Unlike Escape, Return is left unhandled when nobody listens, and below also when there is no
    // button to answer with.
    EXPECT_FALSE (press (open.dialog, juce::KeyPress::returnKey));

    OpenDialog buttonless;
    buttonless.show();
    EXPECT_FALSE (press (buttonless.dialog, juce::KeyPress::returnKey));
    EXPECT_TRUE (buttonless.results.empty());
}

// A text field keeps both keys from the dialog, so it answers them itself: Escape as the dialog
// does, Return with the first button.
TEST (InlineDialogKeys, InAFieldEscapeAnswersNothingAndReturnTheFirstButton)
{
    OpenDialog open ("Name for the preset:");
    open.dialog.addTextEditor ("name", "Warm Pad", "Preset name:");
    open.dialog.addButton ("Save As", 1);
    open.dialog.addButton ("Cancel", 0);
    open.show();

    auto* field = open.dialog.getTextEditor ("name");
    EXPECT_TRUE (press (*field, juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (open.results, std::vector<int> { 0 });

    EXPECT_TRUE (press (*field, juce::KeyPress::returnKey));
    // The field's answer is posted, so the queue has to run before results is read. Answering
    // leaves the typed text as it was.
    pumpMessages();
    EXPECT_EQ (open.results, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (open.dialog.getTextEditorContents ("name"), "Warm Pad");
    // An unknown field name gives an empty string.
    EXPECT_EQ (open.dialog.getTextEditorContents ("other"), "");
}

TEST (InlineDialogMouse, ButtonsAnswerTheirCodeAndAPressOutsideAnswersNothing)
{
    OpenDialog open;
    open.dialog.addButton ("Save As", 1);
    open.dialog.addButton ("Overwrite", 2);
    open.dialog.addButton ("Cancel", 0);
    open.show();

    // triggerClick posts the click and returns, so the answer is there only after the queue has
    // run.
    open.dialog.getButton (2)->triggerClick();
    pumpMessages();
    // A press on the panel adds no answer. The point 2, 2 lies outside it and answers 0, which
    // makes the results 2 and 0 with nothing between them.
    pressAt (open.dialog, open.dialog.getPanelBounds().getCentre());
    pressAt (open.dialog, { 2, 2 });
    EXPECT_EQ (open.results, (std::vector<int> { 2, 0 }));
    // A button that took the focus when clicked would take it away from a text field.
    EXPECT_FALSE (open.dialog.getButton (1)->getWantsKeyboardFocus());
}

TEST (InlineDialogPainting, DrawsItsPanelAndButtonsInTheSchemeItWasHanded)
{
    for (const auto* scheme : { &KV::kLight, &KV::kHardware })
    {
        OpenDialog open ({}, 720, 572, *scheme);
        open.dialog.addButton ("Delete", 1);
        open.dialog.addButton ("Cancel", 0);
        open.dialog.setButtonTextColour (1, juce::Colours::red);
        open.dialog.addTextEditor ("name", "Warm Pad", "Preset name:");
        open.show();

        const auto image = snapshot (open.view);
        const auto panel = open.dialog.getPanelBounds();
        // 8 in from the left is inside the margin of 16 that the fields and buttons keep, so the
        // panel's own colour shows there.
        EXPECT_EQ (image.getPixelAt (panel.getX() + 8, panel.getBottom() - 8), scheme->panel) << scheme->name;

        const auto* cancel = open.dialog.getButton (0);
        EXPECT_EQ (cancel->findColour (juce::TextButton::textColourOffId), scheme->style == KV::Skin::Flat ? scheme->text : scheme->ink);
        EXPECT_EQ (cancel->findColour (juce::TextButton::buttonColourId), scheme->control);
        // The colour was set before the dialog was shown, so applying the scheme must not
        // overwrite it.
        EXPECT_EQ (open.dialog.getButton (1)->findColour (juce::TextButton::textColourOnId), juce::Colours::red);

        // The field's initial text is set in the scheme's text colour on the control colour.
        const auto field = open.dialog.getTextEditor ("name")->getBounds().reduced (3);
        // Only exact matches count. The smoothed edges of the letters blend into the background
        // and do not match, hence the low bound of 5. Reducing the field by 3 keeps its border out
        // of the count.
        int inked = 0;
        for (int y = field.getY(); y < field.getBottom(); ++y)
            for (int x = field.getX(); x < field.getRight(); ++x)
                inked += image.getPixelAt (x, y) == scheme->text ? 1 : 0;
        EXPECT_GT (inked, 5) << scheme->name;
    }
}
