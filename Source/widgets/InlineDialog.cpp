/*
 * Builds a modal panel from parts added one at a time and derives its geometry from them. The
 * height and width calculations measure the message, fields, buttons and link; resized() turns
 * those measurements into bounds, and paint() draws the title and message at offsets that have to
 * agree with them. Button clicks, Return, Escape and clicks beside the panel end in answer(),
 * which passes a code to onResult and leaves the dialog open. Joining a parent sizes the dialog,
 * and parts added after that trigger a new layout themselves.
 */
#include "widgets/InlineDialog.h"

#include "widgets/LayoutClass.h"
#include "widgets/OverlaySupport.h"

namespace
{
    constexpr int kPadding = 16;
    constexpr int kTitleBlock = 46;   // from the panel's top to the message
    // The message starts at 46 and is drawn one pixel taller than its measured lines, so 53 leaves
    // 6 pixels before the next row.
    constexpr int kMessageGap = 53;   // from the panel's top to below the message, less its height
    constexpr int kLinkRow = 26;
    constexpr int kFieldRow = 52;     // label 18 and editor 28, with air
    constexpr int kButtonRow = 44;
    constexpr int kButtonWidth = 80, kButtonHeight = 28, kButtonGap = 10;
}

InlineDialog::InlineDialog (const KV::ColourScheme& schemeToUse, const juce::String& titleToShow, const juce::String& messageToShow)
    : scheme (schemeToUse), title (titleToShow), message (messageToShow)
{
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
}

InlineDialog::~InlineDialog() = default;

void InlineDialog::addTextEditor (const juce::String& key, const juce::String& initialText, const juce::String& labelText)
{
    auto* field = fields.add (new TextFieldEntry());
    field->key = key;

    field->label.setText (labelText, juce::dontSendNotification);
    field->label.setFont (KV::uiFont (14.0f));
    field->label.setColour (juce::Label::textColourId, scheme.text.withAlpha (0.85f));
    addAndMakeVisible (field->label);

    // Colours first: a text editor keeps the colour its text was given with.
    auto& editor = field->editor;
    editor.setColour (juce::TextEditor::backgroundColourId, scheme.control);
    editor.setColour (juce::TextEditor::textColourId, scheme.text);
    editor.setColour (juce::CaretComponent::caretColourId, scheme.text);
    editor.setColour (juce::TextEditor::outlineColourId, scheme.controlOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, scheme.controlOutline);
    editor.setText (initialText, false);
    editor.onReturnKey = [this] { answerWithFirstButton(); };
    // The field would keep Escape to itself; it cancels here as everywhere else.
    editor.onEscapeKey = [this] { answer (0); };
    addAndMakeVisible (editor);

    relayoutWhenShown();
}

juce::String InlineDialog::getTextEditorContents (const juce::String& key) const
{
    const auto* editor = getTextEditor (key);
    return editor != nullptr ? editor->getText() : juce::String();
}

juce::TextEditor* InlineDialog::getTextEditor (const juce::String& key) const
{
    // Fields are searched in the order they were added, so of two with the same key the first is
    // found.
    for (auto* field : fields)
        if (field->key == key)
            return &field->editor;
    return nullptr;
}

void InlineDialog::addButton (const juce::String& text, int code)
{
    auto* entry = buttons.add (new ButtonEntry());
    entry->code = code;

    auto& button = entry->button;
    button.setButtonText (text);
    // A click on a button leaves the keyboard focus where it was, so typing, Return and Escape
    // keep working as before.
    button.setWantsKeyboardFocus (false);
    button.setColour (juce::TextButton::buttonColourId, scheme.control);
    const auto textColour = scheme.style == KV::Skin::Flat ? scheme.text : scheme.ink;
    button.setColour (juce::TextButton::textColourOffId, textColour);
    button.setColour (juce::TextButton::textColourOnId, textColour);
    button.onClick = [this, code] { answer (code); };
    addAndMakeVisible (button);

    relayoutWhenShown();
}

juce::TextButton* InlineDialog::getButton (int code) const
{
    for (auto* entry : buttons)
        if (entry->code == code)
            return &entry->button;
    return nullptr;
}

void InlineDialog::setButtonTextColour (int code, juce::Colour colour)
{
    // A code without a button is ignored, so the button has to be added before it is coloured.
    if (auto* button = getButton (code))
    {
        button->setColour (juce::TextButton::textColourOffId, colour);
        button->setColour (juce::TextButton::textColourOnId, colour);
    }
}

void InlineDialog::setMessageBold (bool bold)
{
    messageBold = bold;
    repaint();
}

void InlineDialog::setMessage (const juce::String& newMessage)
{
    message = newMessage;
    relayoutWhenShown();
    repaint();
}

void InlineDialog::addLink (const juce::String& text, const juce::URL& url)
{
    // A second call replaces the link: the old button is deleted, which also takes it out of the
    // dialog.
    link = std::make_unique<juce::HyperlinkButton> (text, url);
    link->setColour (juce::HyperlinkButton::textColourId, scheme.accent);
    link->setFont (KV::uiFont (14.0f), false, juce::Justification::centredLeft);
    addAndMakeVisible (*link);
    resized();
}

void InlineDialog::setPanelWidth (int width)
{
    // This is a wish, not the final width: calculatePanelWidth() widens it for many buttons and
    // narrows it for a small window.
    panelWidth = width;
    resized();
    repaint();
}

void InlineDialog::clearCallbacks()
{
    onResult = nullptr;
}

void InlineDialog::answer (int code)
{
    KV::invokeCallback (onResult, code, this);
}

void InlineDialog::answerWithFirstButton()
{
    if (! buttons.isEmpty())
        answer (buttons.getFirst()->code);
}

void InlineDialog::relayoutWhenShown()
{
    // Without a parent there is no area to centre the panel in. coverParent() gives the dialog its
    // size when it joins one, and that size change runs resized().
    if (getParentComponent() != nullptr)
        resized();
}

//==============================================================================
juce::TextLayout InlineDialog::layoutMessage (int width) const
{
    // Measuring and painting both come through here with the same content width, so the lines
    // break in the same places and the measured height fits the drawn text.
    juce::AttributedString text;
    text.append (message, KV::uiFont (14.0f, messageBold ? juce::Font::bold : juce::Font::plain), scheme.text.withAlpha (0.85f));
    text.setJustification (juce::Justification::topLeft);
    text.setLineSpacing (4.0f);

    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    return layout;
}

int InlineDialog::messageLinesHeight() const
{
    // The cast drops the fraction: a height of 40.6 becomes 40, and messageTextHeight() adds 1 so
    // that the drawn area still covers the text.
    const auto height = (int) layoutMessage (calculatePanelWidth() - 2 * kPadding).getHeight();
    return height < 18 ? 17 : height;
}

int InlineDialog::messageTextHeight() const
{
    return message.isEmpty() ? 0 : messageLinesHeight() + 1;
}

int InlineDialog::calculatePanelWidth() const
{
    auto width = panelWidth;
    // Each button takes 80 plus a gap of 10, and 22 keeps 16 pixels free at both ends of the row.
    // Three buttons need 292 and fit the default 340; four need 382 and widen the panel.
    if (! buttons.isEmpty())
        width = std::max (width, buttons.size() * 90 + 22);
    // Applied last, so the window's limit wins over the buttons' need. A dialog not yet sized
    // skips it, since the limit would be zero or negative.
    if (getWidth() > 2 * kPadding)
        width = std::min (width, getWidth() - 2 * kPadding);
    return width;
}

int InlineDialog::calculatePanelHeight() const
{
    int height = 0;
    // A one-line message of 17 without link or fields gives 17 + 53 + 10 + 44 = 124; with one
    // field it gives 17 + 53 + 52 + 44 = 166.
    if (message.isNotEmpty())
        height = messageLinesHeight() + kMessageGap + (link != nullptr ? kLinkRow : 0) + (fields.isEmpty() ? 10 : 0);
    else
        height = link != nullptr ? kTitleBlock + kLinkRow : kTitleBlock;
    return height + kFieldRow * fields.size() + kButtonRow;
}

//==============================================================================
void InlineDialog::resized()
{
    const auto width = calculatePanelWidth();
    const auto height = calculatePanelHeight();
    // Away from the desktop a dialog with fields sits high, clear of an on-screen keyboard.
    const auto divisor = KV::layoutClass() != KV::kDesktopLayout && ! fields.isEmpty() ? 4 : 2;
    const auto x = getWidth() / 2 - width / 2;
    // For a panel 166 high in a window 800 high, the divisor 4 puts the top at 158, and 2 centres
    // it at 317.
    const auto y = (getHeight() - height) / divisor;
    panelBounds = { x, y, width, height };

    const auto contentX = x + kPadding, contentWidth = width - 2 * kPadding;
    // The rows advance by the same constants calculatePanelHeight() adds up. Changing a step in
    // one place only would run the rows into the buttons.
    auto rowY = y + (message.isNotEmpty() ? messageLinesHeight() + kMessageGap : kTitleBlock);

    if (link != nullptr)
    {
        link->setBounds (contentX, rowY, contentWidth, 20);
        rowY += kLinkRow;
    }

    for (auto* field : fields)
    {
        field->label.setBounds (contentX, rowY, contentWidth, 18);
        field->editor.setBounds (contentX, rowY + 18, contentWidth, 28);
        rowY += kFieldRow;
    }

    const auto count = buttons.size();
    // Right-aligned, with 6 plus the last gap of 10 left at the edge. Three buttons on a 340 panel
    // start at 64, 154 and 244, and the last ends at 324.
    auto buttonX = x + width - 6 - kButtonWidth * count - kButtonGap * std::max (count, 1);
    for (auto* entry : buttons)
    {
        entry->button.setBounds (buttonX, y + height - kButtonRow, kButtonWidth, kButtonHeight);
        buttonX += kButtonWidth + kButtonGap;
    }

    // This runs at each layout, so setMessage() on a shown dialog or a change of window size moves
    // the focus back to the first field.
    if (! fields.isEmpty())
        fields.getFirst()->editor.grabKeyboardFocus();
}

void InlineDialog::paint (juce::Graphics& g)
{
    KV::paintOverlayPanel (g, panelBounds, scheme, 8.0f);

    // Relies on the panelBounds that resized() stored; a change to the panel's size needs a layout
    // before the repaint.
    const auto contentX = panelBounds.getX() + kPadding, contentWidth = panelBounds.getWidth() - 2 * kPadding;
    g.setColour (scheme.text);
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    g.drawText (title, contentX, panelBounds.getY() + kPadding, contentWidth, 30, juce::Justification::centredLeft, true);

    if (message.isNotEmpty())
        layoutMessage (contentWidth).draw (g, juce::Rectangle<int> (contentX, panelBounds.getY() + kTitleBlock, contentWidth,
                                                                     messageTextHeight()).toFloat());
}

bool InlineDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        answer (0);
        return true;
    }
    // Return is passed on when there is no button or no callback to take it, while Escape is
    // consumed either way.
    if (key == juce::KeyPress::returnKey && ! buttons.isEmpty() && onResult)
    {
        answerWithFirstButton();
        return true;
    }
    return false;
}

void InlineDialog::mouseDown (const juce::MouseEvent& event)
{
    if (! panelBounds.contains (event.getPosition()))
        answer (0);
}

void InlineDialog::coverParent()
{
    // parentHierarchyChanged() also runs when the dialog is removed; there is no parent then, and
    // the bounds stay as they were.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void InlineDialog::parentHierarchyChanged()
{
    coverParent();
}

void InlineDialog::parentSizeChanged()
{
    coverParent();
}
