#include "view/BlendComponent.h"

#include "widgets/HelpText.h"
#include "widgets/LayoutClass.h"
#include "widgets/SharedInterface.h"

const KV::ColourScheme& activeSchemeOf (const KorvaneAudioProcessor& processor)
{
    return KV::schemeForThemeIndex (processor.themeIndex.load());
}

BlendComponent::BlendComponent (KorvaneAudioProcessor& processorToUse)
    : processor (processorToUse), apvts (processorToUse.apvts)
{
    // The view paints its whole canvas, so nothing behind it needs painting.
    setOpaque (true);

    makePresetBar();
    applyColourScheme();
    makeRandomisers();

    gearButton.setLookAndFeel (&gearButtonLookAndFeel);
    gearButton.setButtonText ({});
    gearButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "settings_png");
    gearButton.onClick = [this] { toggleSettingsView(); };
    addAndMakeVisible (gearButton);

    makeSettingsView();

    makeModeMenu();
    makeModeDials();
    makeGlobalDials();
    makeStepEditor();
    makeModulatorSection();

    infoBar.setJustificationType (juce::Justification::centredLeft);
    infoBar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (infoBar);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    inLabel.setText ("In", juce::dontSendNotification);
    outLabel.setText ("Out", juce::dontSendNotification);
    for (auto* caption : { &inLabel, &outLabel })
    {
        caption->setJustificationType (juce::Justification::centred);
        caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*caption);
    }

    buildModeDialTable();

    // The art look-and-feels draw flat until they have the skin, which is lent, not given.
    auto* skin = &sharedSkin.get();
    flatDotLookAndFeel.skin = skin;
    arrowButtonLookAndFeel.skin = skin;
    gearButtonLookAndFeel.skin = skin;

    setDialArtProperties();
    setModulatorArtProperties();
    updateSequencerEnabled();
    applyLayoutClass();
}

BlendComponent::~BlendComponent()
{
    // The preset bar goes first: it refers to the view's look-and-feels and calls back into the
    // view, and its open dialogs go with it. The settings page goes before the look-and-feel of
    // its theme menu, and its attachment before it.
    presetBar.reset();
    smoothShapeAttachment.reset();
    settingsView.reset();

    // The look-and-feels are destroyed before the controls that use them: every child lets go of
    // the one it was given.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

const KV::ColourScheme& BlendComponent::activeScheme() const
{
    return activeSchemeOf (processor);
}

juce::String BlendComponent::withHelp (const juce::String& text, const juce::String& key)
{
    const auto help = HelpText::lookup (key);
    return help.isEmpty() ? text : text + ". " + help;
}

//==============================================================================
void BlendComponent::applyColourScheme()
{
    sharedSkin->prepareArt (activeScheme().style);
    colourLookAndFeels();
    // The target menu wears the steel style's rounded menu.
    modSelectCombo.setLookAndFeel (activeScheme().style == KV::Skin::Metallic ? static_cast<juce::LookAndFeel*> (&roundedComboLookAndFeel)
                                                                              : &noArrowComboLookAndFeel);
    rateStepper.refreshColors();
    if (settingsView != nullptr)
        settingsView->applyColourScheme();
    // Every child, with the editor's look-and-feel or one of the view's own: their colours changed.
    sendLookAndFeelChange();
    applyPanelInk();
    // The flat styles fade a switched-off modulator section; the skinned ones do not.
    updateModsMasterEnabled();
    if (getWidth() > 0 && getHeight() > 0)
        resized();
    repaint();
}

// The view's own look-and-feels follow the active scheme; the scheme constants outlive them.
void BlendComponent::colourLookAndFeels()
{
    const auto& scheme = activeScheme();
    flatDotLookAndFeel.applyScheme (scheme);
    noArrowComboLookAndFeel.applyScheme (scheme);
    roundedComboLookAndFeel.applyScheme (scheme);
    arrowButtonLookAndFeel.applyScheme (scheme);
    gearButtonLookAndFeel.applyScheme (scheme);
}

void BlendComponent::applyLayoutClass()
{
    applyLayoutClassToSettingsView();
    applyPanelInk();
    updateDialVisibility();
    if (getWidth() > 0 && getHeight() > 0)
        resized();
}

// Captions over a faceplate: the ones it leaves blank are printed in ink, the ones the steel
// faceplate prints itself are cleared; elsewhere the look-and-feel's colour applies.
void BlendComponent::applyPanelInk()
{
    const auto& scheme = activeScheme();
    const auto ink = [&scheme] (juce::Label& caption) { caption.setColour (juce::Label::textColourId, scheme.ink); };
    const auto clear = [] (juce::Label& caption) { caption.setColour (juce::Label::textColourId, juce::Colours::transparentBlack); };
    const auto restore = [] (juce::Label& caption) { caption.removeColour (juce::Label::textColourId); };

    const bool face = KV::SkeuomorphicSkin::drawsFaceplate (scheme);
    std::vector<juce::Label*> blankOnFaceplate { &lowCutLabel, &tubeLabel, &highCutLabel, &mixLabel };
    for (auto& row : modeDialTable)
        blankOnFaceplate.push_back (row.label);
    for (auto* caption : blankOnFaceplate)
    {
        if (face)
            ink (*caption);
        else
            restore (*caption);
    }

    const bool detail = KV::SkeuomorphicSkin::faceplatePrintsDetail (scheme);
    for (auto* caption : { &barsLabel, &divLabel, &rateLabel, &spiceLabel, &depthLabel, &smoothingLabel })
    {
        if (detail)
            ink (*caption);
        else
            restore (*caption);
    }

    if (detail)
    {
        for (auto* caption : { &lowCutLabel, &tubeLabel, &highCutLabel, &mixLabel, &dynamicsLabel, &releaseLabel,
                               &volLabel, &clipLabel, &inLabel, &outLabel })
            clear (*caption);
    }
    else
    {
        for (auto* caption : { &dynamicsLabel, &releaseLabel, &volLabel, &clipLabel, &inLabel, &outLabel })
            restore (*caption);
    }
}

//==============================================================================
void BlendComponent::toggleSettingsView()
{
    // A click always toggles, whatever the page's state.
    showSettingsView (! settingsOpen);
}

void BlendComponent::setSettingsViewOpen (bool open)
{
    if (settingsOpen != open)
        showSettingsView (open);
}

void BlendComponent::showSettingsView (bool open)
{
    settingsOpen = open;
    setSwapWidgetsVisible (! open);
    if (settingsView != nullptr)
        settingsView->setVisible (open);
    gearButton.repaint();
    // The panels the view paints depend on whether the page is open.
    repaint();
}

void BlendComponent::setSwapWidgetsVisible (bool visible)
{
    for (auto* control : std::initializer_list<juce::Component*> {
             &inputMeter, &outputMeter, &inLabel, &outLabel, &volDial, &volLabel, &clipDial, &clipLabel,
             &lowCutDial, &lowCutLabel, &tubeDial, &tubeLabel, &highCutDial, &highCutLabel,
             &dynamicsDial, &dynamicsLabel, &releaseDial, &releaseLabel, &mixDial, &mixLabel,
             &modsEnabledButton, &modOnButton, &depthDial, &depthLabel, &modSelectCombo, &modPrevButton, &modNextButton,
             &shiftLeftButton, &clearButton, &shiftRightButton, &flipButton, &shapeButton, &modRandomButton, &stepSequencer,
             &barsLabel, &barsCombo, &divLabel, &divCombo, &syncButton })
        control->setVisible (visible);
    // Bars and Div, or Rate, show only while the Sync button does.
    updateModTimingControls();
    smoothingDial.setVisible (visible);
    smoothingLabel.setVisible (visible);

    if (visible)
    {
        updateDialVisibility();
        return;
    }
    for (auto& row : modeDialTable)
    {
        row.dial->setVisible (false);
        row.label->setVisible (false);
    }
}
