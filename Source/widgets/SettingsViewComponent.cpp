/*
 * Builds the rows of the settings box, places them from top to bottom and turns clicks into calls
 * to the owner. The constructor wires the controls; the setters later push stored values in
 * without calling back. Row visibility is held twice, in the controls and in showTempoRow and
 * showInputRow, which resized() reads, so both must change together. The box has no height until
 * setPanelHeights is called, and layout changes that leave the page's size alone must call
 * resized() themselves.
 */
#include "widgets/SettingsViewComponent.h"

#include "widgets/LayoutClass.h"

namespace
{
    const juce::String kProductSite = "https://quillfin-audio.com/brimvale";
    // Built from kProductSite, so it must stay below it: statics in one source file are
    // initialised in order of definition.
    const juce::String kManualAddress = kProductSite + "/manual";
    const juce::String kBuildNumber = "1.0.2.261P";

    constexpr int kRowHeight = 22;
    constexpr int kRowPitch = 30;

    // Theme menu ids are the theme number + 1, listed darkest art first.
    struct ThemeItem { const KV::ColourScheme* scheme; int id; };
    constexpr int kNumThemeItems = 4;
    const ThemeItem* themeItems()
    {
        // The order here is only the menu order; the id carries the theme number, so rows can be
        // moved without changing what the owner receives.
        static const ThemeItem items[kNumThemeItems] = {
            { &KV::kMetallic, 4 }, { &KV::kHardware, 3 }, { &KV::kDark, 2 }, { &KV::kLight, 1 }
        };
        return items;
    }

    int themeItemIdFor (const KV::ColourScheme& scheme)
    {
        // Matches by address, not by content: a copy of a scheme is not found and falls back to id
        // 1, the light theme.
        for (int i = 0; i < kNumThemeItems; ++i)
            if (themeItems()[i].scheme == &scheme)
                return themeItems()[i].id;
        return 1;
    }

    bool isDesktopClass() { return KV::layoutClass() == KV::kDesktopLayout; }
}

SettingsViewComponent::SettingsViewComponent()
{
    setUpLabel (themeLabel, "Theme:", true);
    for (int i = 0; i < kNumThemeItems; ++i)
        themeCombo.addItem (themeItems()[i].scheme->name, themeItems()[i].id);
    themeCombo.onChange = [this]
    {
        const int id = themeCombo.getSelectedId();
        // The combo returns id 0 when nothing is selected. Otherwise the id is turned back into a
        // theme number: id 3 reports 2.
        if (id > 0 && onThemeChanged)
            onThemeChanged (id - 1);
    };
    addAndMakeVisible (themeCombo);

    setUpLabel (tempoLabel, "Tempo:", false);
    tempoStepper.onValueChange = [this] (double tempo)
    {
        if (onTempoChanged)
            onTempoChanged (tempo);
        // The info line drops any fraction of the tempo, while onTempoChanged gets the value as it
        // is.
        if (onInfo)
            onInfo ("Tempo: " + juce::String ((int) tempo) + " BPM");
    };
    // Added hidden, like its label; setTempoRow decides whether the row appears.
    addChildComponent (tempoStepper);

    setUpLabel (inputLabel, "Input:", false);
    inputButton.onClick = [this]
    {
        // Each click steps 0, 1, 2 and back to 0. The new choice is stored and shown before the
        // owner is called, so getInputChoice() already agrees with the reported value.
        inputChoice = (inputChoice + 1) % 3;
        const auto name = inputChoiceNames()[inputChoice];
        inputButton.setButtonText (name);
        if (onInputChanged)
            onInputChanged (inputChoice);
        if (onInfo)
            onInfo ("Input: " + name);
    };
    addChildComponent (inputButton);

    setUpLabel (smoothingLabel, "Smoothing:", true);
    smoothingButton.onClick = [this]
    {
        smoothShapeChoice = (smoothShapeChoice + 1) % 3;
        smoothingButton.setButtonText (smoothShapeChoiceNames()[smoothShapeChoice]);
        if (onSmoothShapeChanged)
            onSmoothShapeChanged (smoothShapeChoice);
    };
    addAndMakeVisible (smoothingButton);

    setUpLabel (manualLabel, "Manual:", true);
    setUpLink (manualLink, kManualAddress, juce::URL (kManualAddress));

    setUpLabel (buildLabel, "Build:", true);
    setUpLabel (buildValue, kBuildNumber, true);
    buildValue.setBorderSize (juce::BorderSize<int> (1));

    setUpLink (desktopLink, "Get the desktop version", juce::URL (kProductSite));

    // Comes after the set-up calls because it overrides the visibility and the link text they
    // gave.
    showLayoutRows();
    applyColourScheme();
}

SettingsViewComponent::~SettingsViewComponent()
{
    // The look-and-feel belongs to the owner. Detaching it here keeps the combo from still
    // referring to it during destruction, which JUCE asserts against.
    themeCombo.setLookAndFeel (nullptr);
}

void SettingsViewComponent::setUpLabel (juce::Label& label, const juce::String& text, bool visible)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (KV::uiFont (14.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    if (visible)
        addAndMakeVisible (label);
    else
        addChildComponent (label);
}

void SettingsViewComponent::setUpLink (juce::HyperlinkButton& link, const juce::String& text, const juce::URL& url)
{
    link.setButtonText (text);
    link.setURL (url);
    link.setFont (KV::uiFont (14.0f), false, juce::Justification::centredLeft);
    addAndMakeVisible (link);
}

juce::StringArray SettingsViewComponent::inputChoiceNames()
{
    return { "Stereo", "Left", "Right" };
}

juce::StringArray SettingsViewComponent::smoothShapeChoiceNames()
{
    return { "Linear", "Curved", "Rhythmic" };
}

// The colours are copied into the controls, so this has to run again whenever the scheme changes.
void SettingsViewComponent::applyColourScheme()
{
    const auto& scheme = KV::schemeOf (*this);
    // Without dontSendNotification, showing the current theme would report it as a new choice
    // through onThemeChanged.
    themeCombo.setSelectedId (themeItemIdFor (scheme), juce::dontSendNotification);
    themeCombo.setColour (juce::ComboBox::backgroundColourId, scheme.control);
    themeCombo.setColour (juce::ComboBox::outlineColourId, scheme.controlOutline);
    themeCombo.setColour (juce::ComboBox::textColourId, scheme.text);
    themeCombo.setColour (juce::ComboBox::arrowColourId, scheme.text);
    tempoStepper.refreshColors();
    manualLink.setColour (juce::HyperlinkButton::textColourId, scheme.accent);
    desktopLink.setColour (juce::HyperlinkButton::textColourId, scheme.accent);
    repaint();
}

void SettingsViewComponent::setPanelHeights (int boxHeight, int, int)
{
    settingsBoxHeight = boxHeight;
    resized();
}

void SettingsViewComponent::relayout()
{
    resized();
    repaint();
}

void SettingsViewComponent::setTempoRow (bool visible, double tempo, double minimum, double maximum)
{
    showTempoRow = visible;
    // The range goes in first so that the tempo is set with its own limits in place, not those of
    // an earlier call.
    tempoStepper.setRange (minimum, maximum, 1.0);
    tempoStepper.setValue (tempo, juce::dontSendNotification);
    tempoLabel.setVisible (visible);
    tempoStepper.setVisible (visible);
    // Hiding the controls alone would leave a gap; the rows below have to move up or down.
    relayout();
}

void SettingsViewComponent::setInputRow (bool visible, int choice)
{
    showInputRow = visible;
    // The value indexes the three names, so it is clamped first: 7 becomes 2 and -1 becomes 0.
    inputChoice = juce::jlimit (0, 2, choice);
    inputButton.setButtonText (inputChoiceNames()[inputChoice]);
    inputLabel.setVisible (visible);
    inputButton.setVisible (visible);
    relayout();
}

void SettingsViewComponent::setSmoothShapeChoice (int shape)
{
    smoothShapeChoice = juce::jlimit (0, 2, shape);
    // No new layout is needed, because the button has a fixed width whatever its text.
    smoothingButton.setButtonText (smoothShapeChoiceNames()[smoothShapeChoice]);
}

// A null look-and-feel or an empty function leaves the present one in place, so this cannot be
// used to clear them. Capturing this is sound because the combo holding the callback is a member
// of the page.
void SettingsViewComponent::setComboChrome (juce::LookAndFeel* comboLookAndFeel, std::function<void (juce::ComboBox&)> openPopup)
{
    if (comboLookAndFeel != nullptr)
        themeCombo.setLookAndFeel (comboLookAndFeel);
    if (openPopup)
        themeCombo.onShowPopup = [this, open = std::move (openPopup)] { open (themeCombo); };
}

void SettingsViewComponent::showLayoutRows()
{
    const bool desktop = isDesktopClass();
    manualLabel.setVisible (desktop);
    desktopLink.setVisible (! desktop);
    // The manual link is shown in both layouts. On the desktop a label stands before it and it
    // spells out the address; elsewhere it has no label, so its own text must say what it opens.
    // The target stays the same.
    manualLink.setButtonText (desktop ? kManualAddress : juce::String ("Read the manual"));
}

void SettingsViewComponent::refreshLayoutRows()
{
    showLayoutRows();
    relayout();
}

int SettingsViewComponent::settingsBoxContentHeight() const
{
    const int rows = (showTempoRow ? 1 : 0) + (showInputRow ? 1 : 0) + (isDesktopClass() ? 0 : 2);
    return 128 + kRowPitch * rows;
}

int SettingsViewComponent::labelColumnWidth() const
{
    const auto font = KV::uiFont (14.0f);
    if (isDesktopClass())
        return KV::textWidth (font, "Get the desktop version:");
    int widest = 0;
    // Hidden tempo and input labels are measured too, so the column keeps its width when those
    // rows come and go. "Manual:" is left out because that label is hidden in this layout.
    for (auto* text : { "Smoothing:", "Theme:", "Tempo:", "Input:", "Build:" })
        widest = juce::jmax (widest, KV::textWidth (font, text));
    return widest;
}

void SettingsViewComponent::layoutRow (juce::Label& label, juce::Component& control, int y, int controlWidth, int labelColumn)
{
    // The label ends at labelColumn + 32 from the box's left edge, exactly where the control
    // starts.
    label.setBounds (settingsBox.getX() + 20, y, labelColumn + 12, kRowHeight);
    control.setBounds (settingsBox.getX() + labelColumn + 32, y, controlWidth, kRowHeight);
}

void SettingsViewComponent::resized()
{
    const int width = getWidth();
    settingsBox = { 0, 0, width, settingsBoxHeight };
    const int x = settingsBox.getX(), y = settingsBox.getY();
    const int m = labelColumnWidth();
    // Leaves 20 pixels free at the right: with a width of 300 and a column of 70, the value starts
    // at 102, is 178 wide and ends at 280.
    const int valueWidth = width - (m + 12) - 40;

    layoutRow (themeLabel, themeCombo, y + 34, 110, m);
    layoutRow (smoothingLabel, smoothingButton, y + 64, 84, m);
    // The running top of the next row. Hidden rows do not advance it: with only the tempo row
    // shown, tempo sits at 94 and the build row at 124.
    int t = y + 94;
    if (showTempoRow)
    {
        layoutRow (tempoLabel, tempoStepper, t, 90, m);
        t += kRowPitch;
    }
    if (showInputRow)
    {
        layoutRow (inputLabel, inputButton, t, 70, m);
        t += kRowPitch;
    }
    layoutRow (buildLabel, buildValue, t, valueWidth, m);

    if (isDesktopClass())
    {
        layoutRow (manualLabel, manualLink, t + kRowPitch, valueWidth, m);
        return;
    }
    // Without a label these links start near the left edge and span the box, ending at the same 20
    // pixel margin as the values above.
    manualLink.setBounds (x + 24, t + kRowPitch, width - 44, kRowHeight);
    desktopLink.setBounds (x + 24, t + 2 * kRowPitch, width - 44, kRowHeight);
}

void SettingsViewComponent::paint (juce::Graphics& g)
{
    const auto& scheme = KV::schemeOf (*this);
    g.fillAll (scheme.background);
    // Before a box height has been set there is only the background to draw.
    if (settingsBox.getWidth() < 1 || settingsBox.getHeight() < 1)
        return;

    const auto box = settingsBox.toFloat();
    g.setColour (scheme.panel);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (scheme.outline);
    // The half pixel inset centres the one pixel line on whole pixels, which keeps it sharp and
    // inside the box.
    g.drawRoundedRectangle ({ box.getX() + 0.5f, box.getY() + 0.5f,
                              juce::jmax (box.getWidth() - 1.0f, 0.0f), juce::jmax (box.getHeight() - 1.0f, 0.0f) },
                            6.0f, 1.0f);
    g.setColour (scheme.heading);
    g.setFont (KV::uiFont (14.0f));
    // The heading takes y 3 to 19 of the box, above the first row at 34.
    g.drawText ("SETTINGS AND INFO", settingsBox.getX() + 10, settingsBox.getY() + 3, settingsBox.getWidth() - 20, 16,
                juce::Justification::centredLeft, true);
}
