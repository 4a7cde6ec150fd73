#pragma once

#include "widgets/SharedInterface.h"

// The in-window modal dialog: a title, an optional message, named text fields, a row of buttons
// that answer with result codes, and an optional link, on a rounded panel drawn in the scheme it
// was given. It covers its whole parent, reports every outcome through onResult (0 for Escape or
// a click outside the panel) and never closes itself: its one owner closes it with
// KV::closeOverlay, which also keeps a late Return from answering a closed dialog.
class InlineDialog : public juce::Component
{
public:
    struct TextFieldEntry
    {
        juce::String key;
        juce::Label label;
        juce::TextEditor editor;
    };

    struct ButtonEntry
    {
        int code = 0;
        juce::TextButton button;
    };

    InlineDialog (const KV::ColourScheme& scheme, const juce::String& title, const juce::String& message);
    ~InlineDialog() override;

    // Every outcome: the chosen button's code, or 0.
    std::function<void (int code, InlineDialog* dialog)> onResult;

    // Return in the field answers with the first button's code, Escape with 0.
    void addTextEditor (const juce::String& key, const juce::String& initialText, const juce::String& labelText);
    juce::String getTextEditorContents (const juce::String& key) const;
    void addButton (const juce::String& text, int code);
    void setButtonTextColour (int code, juce::Colour colour);
    void setMessageBold (bool bold);
    // Says something new in the message's place, say why an answer was not taken; the panel grows
    // or shrinks to the new text.
    void setMessage (const juce::String& newMessage);
    const juce::String& getMessage() const noexcept { return message; }
    void addLink (const juce::String& text, const juce::URL& url);
    void setPanelWidth (int width);

    // Drops onResult (see KV::closeOverlay).
    void clearCallbacks();

    juce::TextEditor* getTextEditor (const juce::String& key) const;
    juce::TextButton* getButton (int code) const;
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    juce::TextLayout layoutMessage (int width) const;
    int messageTextHeight() const;
    int calculatePanelWidth() const;
    int calculatePanelHeight() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    void answer (int code);
    void answerWithFirstButton();
    void coverParent();
    void relayoutWhenShown();
    // The message's laid-out height at the panel's content width, at least 17.
    int messageLinesHeight() const;

    KV::ColourScheme scheme;
    juce::String title, message;
    juce::OwnedArray<TextFieldEntry> fields;
    juce::OwnedArray<ButtonEntry> buttons;
    bool messageBold = false;
    std::unique_ptr<juce::HyperlinkButton> link;
    juce::Rectangle<int> panelBounds;
    int panelWidth = 340;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineDialog)
};
