/*
 * Builds the editor window, connects its controls to the processor, lays it out and draws its
 * buttons. The constructor sets colours and sizes, adds the views, joins the processor's
 * callbacks, then starts the timer and the scripted runs. From then on clicks write to the
 * processor, while each timer tick carries its levels, phase and player position back to the
 * views. Theme and state changes pass through recolour(), which restyles the main look-and-feel
 * and the view. Nearly every step asks isStandalone(): the standalone has a button bar and tabs,
 * the plug-in a scaled canvas.
 */
#include "editor/PluginEditor.h"

namespace
{
    // standaloneChromeHeight in the geometry code counts this 36 again. Change both together, or
    // the standalone opens at a size that no longer gives the simulated screen its exact room.
    constexpr int barHeight = 36;
    constexpr int timerHz = 30;
    // Counted in timer ticks: 60 at 30 Hz last 2 s, and the 150 below last 5 s. A new timerHz
    // changes both times.
    constexpr int messageTicks = 60;
    constexpr int noticeTicks = 150;
    constexpr const char* defaultSampleName = "Full_Drums_120";
}

// The processor makes its editor here, so the processor's own units need not know the window.
juce::AudioProcessorEditor* KorvaneAudioProcessor::createEditor()
{
    return new KorvanePluginEditor (*this);
}

KorvanePluginEditor::KorvanePluginEditor (KorvaneAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      audioTab1 (*processorToEdit.formatManager),
      audioTab2 (*processorToEdit.formatManager),
      blendComponent (processorToEdit),
      screenFrame (*this, blendComponent),
      shotController (*this),
      demoController (*this),
      autoRunController (*this)
{
    // Kept in the processor, this reference to the shared skin outlives the window: closing the
    // editor does not free the skin, and the next editor finds it already made.
    if (processorRef.windowResources == nullptr)
        processorRef.windowResources = std::make_shared<juce::SharedResourcePointer<KV::SkeuomorphicSkin>>();
    setLookAndFeel (&mainLookAndFeel);
    // The bar and tabs keep the dark scheme whatever theme is chosen, because recolour() touches
    // mainLookAndFeel alone. The pointer must be set before a button is drawn, since the drawing
    // code dereferences it.
    chromeLookAndFeel.scheme = &KV::kDark;
    applySchemeColours (chromeLookAndFeel, KV::kDark);
    recolour();

    setUpWindowSize();
    setUpStandaloneBar();

    trackLabel.setJustificationType (juce::Justification::centredRight);
    // Set on the label itself, so it wins over the look-and-feel and stays grey through every
    // theme change.
    trackLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    trackLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (trackLabel);
    trackLabel.setVisible (! isStandalone());

    wireSamplePage (audioTab1, KorvaneAudioProcessor::Audio1);
    wireSamplePage (audioTab2, KorvaneAudioProcessor::Audio2);

    // Added after the track label, so the view (or the tabs) lies above it.
    if (isStandalone())
    {
        // In the standalone the view sits inside the tabs and would inherit their dark
        // look-and-feel. Its own setting keeps it on the themed one.
        blendComponent.setLookAndFeel (&mainLookAndFeel);
        for (auto* chrome : std::initializer_list<juce::Component*> { &tabs, &audioTab1, &audioTab2, &playButton, &loopButton,
                                                                       &viewLabel, &viewButton, &demoMenu, &demoButton })
            chrome->setLookAndFeel (&chromeLookAndFeel);
        screenFrame.addAndMakeVisible (blendComponent);
        // No outline around the pages, so the "Blend" page is exactly the simulated screen.
        tabs.setOutline (0);
        // The final false leaves ownership here: the pages are members of this editor, and the
        // tabs must not delete them.
        tabs.addTab ("Blend", KV::kDark.background, &screenFrame, false);
        tabs.addTab ("Audio", KV::kDark.background, &audioTab1, false);
        addAndMakeVisible (tabs);
    }
    else
    {
        addAndMakeVisible (blendComponent);
    }

    // Joined before the samples are loaded, so a status message sent during loading already finds
    // this editor.
    installProcessorCallbacks();
    if (isStandalone())
        loadDefaultSamples();

    blendComponent.onThemeChanged = [this] (int index)
    {
        // The index is limited to the existing themes (-1 becomes 0) and stored first, because
        // recolour() reads the theme back from the processor.
        processorRef.themeIndex.exchange (juce::jlimit (0, KV::kNumThemes - 1, index));
        recolour();
    };
    // The first recolour() ran before the view had its parent and look-and-feel. This one colours
    // the finished tree.
    recolour();

    KV::makeButtonsUnfocusable (*this);
    // Sizing the window ran the layout before the views were added, and the size has not changed
    // since, so nothing else would lay them out now.
    resized();
    if (isStandalone())
        updateAudioDeviceWarning();
    startTimerHz (timerHz);
    // Last, because the scripted runs reach everything through the editor and need it complete.
    autoRunController.begin();
}

KorvanePluginEditor::~KorvanePluginEditor()
{
    // Leaves the relays first, while this object is still whole, so no notice reaches a
    // half-destroyed window. The timer needs no call here: its base class stops it.
    removeProcessorCallbacks();

    // The editor's base class outlives the look-and-feel members, so it must let go of them before
    // they are destroyed. The children set individually in the standalone are released in the same
    // way below; for the others this changes nothing.
    setLookAndFeel (nullptr);
    for (auto* child : std::initializer_list<juce::Component*> { &blendComponent, &tabs, &audioTab1, &audioTab2, &playButton,
                                                                  &loopButton, &viewLabel, &viewButton, &demoMenu, &demoButton })
        child->setLookAndFeel (nullptr);
}

bool KorvanePluginEditor::isStandalone() const noexcept
{
    return processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

//==============================================================================
void KorvanePluginEditor::setUpWindowSize()
{
    if (isStandalone())
    {
        setResizable (true, true);
        takeStandaloneOpenSize();
        return;
    }

    setResizable (true, false);
    // The window has no size yet, so nativeCanvas() falls back to the layout class's default
    // canvas. For the desktop's 720 x 572 the limits become 576 x 457 and 1800 x 1430, fractions
    // cut off.
    const auto canvas = nativeCanvas();
    setResizeLimits ((int) (canvas.getWidth() * 0.8), (int) (canvas.getHeight() * 0.8),
                     (int) (canvas.getWidth() * 2.5), (int) (canvas.getHeight() * 2.5));
    // Holding the canvas's proportions lets layoutPlugin() fill the window without bands beside or
    // below the view.
    getConstrainer()->setFixedAspectRatio ((double) canvas.getWidth() / (double) canvas.getHeight());
    setSize (canvas.getWidth(), canvas.getHeight());
}

void KorvanePluginEditor::setUpStandaloneBar()
{
    const bool standalone = isStandalone();

    playButton.onClick = [this]
    {
        // Any mode but Blended counts as not playing here, so a click while a page plays its
        // source dry switches to the blended sound instead of stopping.
        const bool playing = processorRef.playMode.load() == KorvaneAudioProcessor::Blended;
        processorRef.setPlayMode (playing ? KorvaneAudioProcessor::Stopped : KorvaneAudioProcessor::Blended);
        // Reads the mode back instead of assuming it, so the button shows what the processor
        // really took.
        showPlayState (processorRef.playMode.load());
    };

    loopButton.setToggleState (processorRef.loopEnabled.load(), juce::dontSendNotification);
    // The button has already flipped when onClick runs, so its toggle state is the new value.
    loopButton.onClick = [this] { processorRef.loopEnabled.exchange (loopButton.getToggleState()); };

    viewLabel.setFont (KV::uiFont (14.0f));
    viewLabel.setJustificationType (juce::Justification::centredRight);

    viewButton.setButtonText (KV::previewViewName (KV::previewView()));
    viewButton.onClick = [this] { applyPreviewView (KV::nextPreviewView (KV::previewView())); };

    // Tours play in the standalone only: the plug-in's window never looks for their files, which
    // would be looked for above whatever host runs it.
    if (standalone)
        fillDemoMenu();
    // No script is passed: the menu's onChange has already left the chosen id in the controller's
    // selectedScriptId.
    demoButton.onClick = [this] { demoController.start(); };

    for (auto* control : std::initializer_list<juce::Component*> { &playButton, &loopButton, &viewLabel, &viewButton, &demoMenu, &demoButton })
    {
        addChildComponent (*control);
        control->setVisible (standalone);
    }
}

void KorvanePluginEditor::fillDemoMenu()
{
    for (const auto& script : DemoController::availableScripts())
    {
        demoScriptIds.add (script.id);
        // Added after its script id, the item gets the list's new size as its own id: 1 for the
        // first script, 2 for the second. A combo box reserves 0 for "nothing selected", and
        // selectDemoScript() relies on this offset of one.
        demoMenu.addItem (script.title, demoScriptIds.size());
    }
    demoMenu.onChange = [this]
    {
        // The index is -1 when nothing is selected; the range check then leaves the controller's
        // id alone.
        const int index = demoMenu.getSelectedItemIndex();
        if (juce::isPositiveAndBelow (index, demoScriptIds.size()))
            demoController.selectedScriptId = demoScriptIds[index];
    };
    // Must follow the onChange assignment: the synchronous notification hands the first script's
    // id to the controller before this returns.
    demoMenu.setSelectedItemIndex (0, juce::sendNotificationSync);
}

// A page plays its source dry and feeds it: page 1 source 1, page 2 source 2. A refused file is
// told in the info bar too, since the page that refused it may not be on screen.
void KorvanePluginEditor::wireSamplePage (AudioTabComponent& page, KorvaneAudioProcessor::PlayMode mode)
{
    page.setStandaloneMode (isStandalone());
    page.onPlay = [this, mode]
    {
        processorRef.setPlayMode (mode);
        // Shows the requested mode at once. In the standalone the next timer tick replaces it with
        // the processor's actual mode.
        showPlayState (mode);
    };
    page.onStop = [this]
    {
        processorRef.setPlayMode (KorvaneAudioProcessor::Stopped);
        showPlayState (KorvaneAudioProcessor::Stopped);
    };
    page.onLoadRequested = [this, mode] (const juce::File& file, StandalonePlayer::LoadCallback done)
    {
        // Sources are numbered from 1. The page's callback is passed on with the file, so the page
        // itself learns how the load ended.
        processorRef.loadSourceFile (mode == KorvaneAudioProcessor::Audio1 ? 1 : 2, file, std::move (done));
    };
    page.onLoadRefused = [this] (const juce::String& why) { showMessage (why); };
}

void KorvanePluginEditor::loadDefaultSamples()
{
    // Fills source 1 through the first page; source 2 is not touched.
    if (! audioTab1.loadSampleByName (defaultSampleName))
        blendComponent.showInfoMessage ("The demo sample \"" + juce::String (defaultSampleName) + "\" is not in "
                                            + SampleFiles::samplesFolder().getFullPathName() + ": load a file on the Audio tab.",
                                        noticeTicks);
}

// The processor holds one callback of each kind, yet a host may open several editors on it. So
// each callback is a relay to every open editor: an editor joins the relay it finds there (or
// installs a new one in place of whatever was set) and leaves it when it closes; the last to leave
// clears the callback. A callback that someone else set meanwhile is theirs and stays.
class KorvanePluginEditor::NoticeRelay
{
public:
    void operator() (const juce::String& text) const
    {
        // The text is captured by value, because delivery may be posted and run after the caller's
        // string is gone.
        deliver ([text] (KorvanePluginEditor& editor) { editor.showMessage (text); });
    }

    void operator()() const
    {
        deliver ([] (KorvanePluginEditor& editor) { editor.stateApplied(); });
    }

    template <typename Callback>
    static void join (Callback& callback, KorvanePluginEditor& editor)
    {
        // target() gives null when the callback is empty or holds something other than a relay;
        // both cases get a new relay below. Duplicates are not checked, so an editor must join
        // each callback just once, as its constructor does.
        if (auto* relay = callback.template target<NoticeRelay>())
        {
            relay->editors->push_back (&editor);
            return;
        }
        NoticeRelay relay;
        relay.editors->push_back (&editor);
        callback = std::move (relay);
    }

    template <typename Callback>
    static void leave (Callback& callback, KorvanePluginEditor& editor)
    {
        auto* relay = callback.template target<NoticeRelay>();
        if (relay == nullptr)
            return;
        auto& editors = *relay->editors;
        // The safe pointers still resolve here because leave() runs in the editor's own
        // destructor. Once the component base is being destroyed they read as null, and the entry
        // would no longer match.
        const auto gone = std::remove (editors.begin(), editors.end(), &editor);
        if (gone == editors.end())
            return;
        editors.erase (gone, editors.end());
        // Must stay the last step: clearing the callback destroys the relay, and perhaps the list
        // that "editors" refers to.
        if (editors.empty())
            callback = nullptr;
    }

private:
    using Editors = std::vector<SafePointer<KorvanePluginEditor>>;

    // Shared by the copies of the relay; changed and read on the message thread only.
    std::shared_ptr<Editors> editors = std::make_shared<Editors>();

    // On the message thread, to the editors open when it runs: a host may call the processor's
    // callbacks from another thread, and a post may outlive every editor.
    template <typename Action>
    void deliver (Action action) const
    {
        // Holds the list by shared pointer, so a posted call stays valid after the relay is gone.
        // It then finds an empty list, or skips the entries whose editor has closed.
        const auto toEveryEditor = [list = editors, action]
        {
            // A copy: an action may open or close an editor.
            for (auto& editor : Editors (*list))
                if (auto* open = editor.getComponent())
                    action (*open);
        };
        // On the message thread the editors are told before the processor's call returns; from
        // another thread they are told later.
        if (juce::MessageManager::existsAndIsCurrentThread())
            toEveryEditor();
        else
            juce::MessageManager::callAsync (toEveryEditor);
    }
};

void KorvanePluginEditor::installProcessorCallbacks()
{
    NoticeRelay::join (processorRef.onStatusMessage, *this);
    NoticeRelay::join (processorRef.onStateApplied, *this);
}

void KorvanePluginEditor::removeProcessorCallbacks()
{
    NoticeRelay::leave (processorRef.onStatusMessage, *this);
    NoticeRelay::leave (processorRef.onStateApplied, *this);
}

void KorvanePluginEditor::stateApplied()
{
    // The view keeps its own picture of the processor's state, so each part is read again after a
    // state is applied. The modulator picked here also decides whose phase stepPlayhead() reports.
    blendComponent.selectFirstActiveModulator();
    blendComponent.refreshStepSequencerFromProcessor();
    blendComponent.refreshSpiceFromProcessor();
    recolour();
}

//==============================================================================
void KorvanePluginEditor::showMessage (const juce::String& text)
{
    blendComponent.showInfoMessage (text, messageTicks);
}

void KorvanePluginEditor::applyTheme()
{
    recolour();
}

void KorvanePluginEditor::recolour()
{
    const auto& scheme = activeSchemeOf (processorRef);
    // The look-and-feel keeps this pointer, so the scheme must outlive it; a temporary copy would
    // leave it dangling.
    mainLookAndFeel.scheme = &scheme;
    applySchemeColours (mainLookAndFeel, scheme);
    blendComponent.applyColourScheme();
    // Changing look-and-feel colours does not redraw anything by itself.
    repaint();
}

bool KorvanePluginEditor::selectDemoScript (const juce::String& id)
{
    const int index = demoScriptIds.indexOf (id);
    if (index < 0)
        return false;
    // Item ids are one above the index, so the third script has index 2 and id 3. The synchronous
    // notification updates the controller before this returns, so a caller can start the tour
    // straight away.
    demoMenu.setSelectedId (index + 1, juce::sendNotificationSync);
    return true;
}

void KorvanePluginEditor::applyPreviewView (KV::PreviewView view)
{
    // Comes first, because the layout class and screen profile that geometry() reads follow from
    // the chosen view.
    KV::setPreviewView (view);
    viewButton.setButtonText (KV::previewViewName (view));
    blendComponent.applyLayoutClass();
    takeStandaloneOpenSize();
    // setSize() lays out only when the size changes; this call covers a view that opens at the
    // current size.
    resized();
}

// The size that shows the canvas at one pixel per unit, resizable from 0.75 to 2.5 times it.
void KorvanePluginEditor::takeStandaloneOpenSize()
{
    const auto geometryNow = geometry();
    const auto limits = geometryNow.standaloneSizeLimits();
    // Limits go first, as setting them may pull the current size into the new range; setSize()
    // then gives the exact one. The desktop layout opens at 720 x 638 (572 plus 66 for bar and
    // tabs), with limits of 540 x 478 and 1800 x 1595.
    setResizeLimits (limits.smallest.getWidth(), limits.smallest.getHeight(), limits.largest.getWidth(), limits.largest.getHeight());
    const auto size = geometryNow.standaloneOpenSize();
    setSize (size.getWidth(), size.getHeight());
}

//==============================================================================
void KorvanePluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (isStandalone() ? KV::kDark.background : mainLookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void KorvanePluginEditor::resized()
{
    if (isStandalone())
        layoutStandalone();
    else
        layoutPlugin();
}

void KorvanePluginEditor::layoutStandalone()
{
    auto bounds = getLocalBounds();
    auto bar = bounds.removeFromTop (std::min (barHeight, bounds.getHeight())).reduced (8, 4);
    tabs.setTransform ({});
    // This also places the view: the tabs size the screen frame, whose resized() fits the canvas
    // into it. So the view is not positioned here.
    tabs.setBounds (bounds);

    struct Slot { juce::Component* control; int width, gapAfter; };
    // Widths and gaps add up to 522, or 538 with the bar's side margins, which just fits the
    // desktop layout's smallest window width of 540. A wider slot needs that limit checked.
    const Slot slots[] = { { &playButton, 70, 8 }, { &loopButton, 60, 8 }, { &viewLabel, 38, 4 },
                           { &viewButton, 132, 8 }, { &demoMenu, 120, 4 }, { &demoButton, 70, 0 } };
    for (const auto& slot : slots)
    {
        slot.control->setTransform ({});
        // When the bar runs out, later controls shrink, down to nothing. In a window 500 wide the
        // bar has 484, the first five slots use 452, and the last button gets 32 instead of 70.
        slot.control->setBounds (bar.removeFromLeft (std::min (slot.width, bar.getWidth())));
        bar.removeFromLeft (std::min (slot.gapAfter, bar.getWidth()));
    }
}

void KorvanePluginEditor::layoutPlugin()
{
    const auto canvas = nativeCanvas();
    if (canvas.isEmpty())
        return;
    // The view keeps its canvas size as bounds and is scaled by the transform alone: a window of
    // 1080 x 858 shows the 720 x 572 canvas at 1.5. An empty canvas is turned away above because
    // the fit divides by its sides.
    const auto transform = CanvasGeometry::fitCanvas (canvas, getLocalBounds());
    // In canvas units, ending 8 short of the right edge. It shares the view's transform, so the
    // two scale together.
    trackLabel.setBounds (canvas.getWidth() - 228, 0, 220, 14);
    trackLabel.setTransform (transform);
    blendComponent.setBounds (canvas);
    blendComponent.setTransform (transform);
}

//==============================================================================
void KorvanePluginEditor::timerCallback()
{
    // Relaxed loads are enough: each level is a lone number for display, and no other data depends
    // on its order.
    blendComponent.updateLevels (processorRef.inputLevel.load (std::memory_order_relaxed),
                                 processorRef.outputLevel.load (std::memory_order_relaxed));
    if (! isStandalone())
        updateTrackLabel();
    blendComponent.refreshModulatedDials();

    const double playhead = stepPlayhead();
    if (isStandalone())
    {
        updateAudioDeviceWarning();
        followStandalonePlayer (playhead);
        return;
    }
    showSamplePlayheads (0.0, 0.0);
    blendComponent.setStepPlaybackPosition (playhead);
}

void KorvanePluginEditor::updateTrackLabel()
{
    const auto name = processorRef.getHostTrackName();
    // Skips the text update on the ticks, nearly all of them, where the host's name is unchanged.
    // An empty name clears the label.
    if (name == lastTrackName)
        return;
    lastTrackName = name;
    trackLabel.setText (name.isEmpty() ? juce::String() : "on: " + name, juce::dontSendNotification);
}

double KorvanePluginEditor::stepPlayhead() const
{
    // The view's selection is limited before it indexes the phase array. A modulator that is not
    // running gives -1.0, the same value the view gets when the standalone player is stopped.
    const int modulator = juce::jlimit (0, KorvaneAudioProcessor::kNumModulators - 1, blendComponent.selectedModulator);
    return processorRef.modulatorRunning (modulator) ? processorRef.modPhase[(size_t) modulator].load() : -1.0;
}

// The playheads move only while the player plays a source that has samples; the Play buttons follow
// the player, also when it stops by itself.
void KorvanePluginEditor::followStandalonePlayer (double playhead)
{
    // Read once, so that buttons, length and playheads in this tick all follow the same mode even
    // if it changes meanwhile.
    const auto mode = processorRef.playMode.load();
    showPlayState (mode);
    int length = 0;
    switch (mode)
    {
        case KorvaneAudioProcessor::Stopped:
            showSamplePlayheads (0.0, 0.0);
            blendComponent.setStepPlaybackPosition (-1.0);
            return;
        // Falls through: blended playback and source 1 alone are both measured against the blended
        // length, source 2 against its own.
        case KorvaneAudioProcessor::Blended:
        case KorvaneAudioProcessor::Audio1: length = processorRef.getBlendedLength(); break;
        case KorvaneAudioProcessor::Audio2: length = processorRef.getSourceLength (2); break;
        default: return;
    }
    // Prevents a division by zero below; the markers stay where they were.
    if (length <= 0)
        return;

    blendComponent.setStepPlaybackPosition (playhead);
    // A fraction of the length: sample 24000 of 96000 gives 0.25. Blended playback moves the
    // markers on both pages, dry playback just its own page's, with the other held at 0.
    const double position = (double) processorRef.playerPosition() / (double) length;
    showSamplePlayheads (mode == KorvaneAudioProcessor::Audio2 ? 0.0 : position,
                         mode == KorvaneAudioProcessor::Audio1 ? 0.0 : position);
}

// A button's text changes, and it repaints, only when the player's mode changed.
void KorvanePluginEditor::showPlayState (KorvaneAudioProcessor::PlayMode mode)
{
    playButton.setButtonText (mode == KorvaneAudioProcessor::Blended ? "Stop" : "Play");
    audioTab1.showPlaying (mode == KorvaneAudioProcessor::Audio1);
    audioTab2.showPlaying (mode == KorvaneAudioProcessor::Audio2);
}

void KorvanePluginEditor::showSamplePlayheads (double page1, double page2)
{
    audioTab1.setPlaybackPosition (page1);
    audioTab2.setPlaybackPosition (page2);
}

// Without an open device the standalone plays nothing; the info bar says so until one opens. Only
// this warning is taken back: a notice someone else left stays.
void KorvanePluginEditor::updateAudioDeviceWarning()
{
    const bool warn = ! processorRef.isAudioDeviceOpen();
    // Acts on a change of device state alone, so a warning that something else has replaced is not
    // put back on every tick.
    if (warn == audioDeviceWarningShown)
        return;
    audioDeviceWarningShown = warn;
    if (warn)
        blendComponent.setStickyWarning (KorvaneAudioProcessor::noAudioDeviceMessage);
    else if (blendComponent.stickyWarning == KorvaneAudioProcessor::noAudioDeviceMessage)
        blendComponent.setStickyWarning ({});
}

//==============================================================================
void KorvanePluginEditor::PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                                   bool highlighted, bool down)
{
    // The skin gets the first try and returns true when it has drawn the whole button. What
    // remains is drawn by the framework in the Flat style, and as a key by the skin otherwise.
    if (skin->drawButtonArt (g, button, *scheme, highlighted, down))
        return;
    if (scheme->style == KV::Skin::Flat)
    {
        juce::LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
        return;
    }
    // contains() tests that the property exists, not its value, so setting it to false still
    // counts as pressed. Remove it to release the key.
    skin->drawButtonKey (g, button.getLocalBounds().toFloat(), *scheme, highlighted, down, button.isEnabled(),
                         button.getProperties().contains (KV::SkeuomorphicSkin::kButtonPressed), juce::Colours::transparentBlack);
}

// One fitted line, never squashed: the label area makes room for the whole label wherever the key has it.
void KorvanePluginEditor::PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto area = labelArea (button);
    if (area.isEmpty())
        return;
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // With a minimum scale of 1.0, a label too long for its area is shortened with an ellipsis.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 1.0f);
}

juce::Rectangle<int> KorvanePluginEditor::PluginLookAndFeel::labelArea (juce::TextButton& button)
{
    if (KV::SkeuomorphicSkin::usesButtonArt (button, *scheme))
        return {};
    const auto font = getTextButtonFont (button, button.getHeight());
    const int width = button.getWidth(), height = button.getHeight();

    // The plate keeps its text off its round ends; the framework's classic drawing keeps off the
    // corners of a free-standing key by up to six tenths of the font's height.
    int side = 6, top = 1, bottom = 3;
    if (! KV::SkeuomorphicSkin::usesButtonPlate (button, *scheme))
    {
        // For a 70 x 28 key and a font height of 14 the side margin is the smaller of 8 and 2 + 28
        // / 4 = 9, so 8; top and bottom get 4.
        side = std::min (juce::roundToInt (font.getHeight() * 0.6f), 2 + std::min (width, height) / 4);
        top = bottom = std::min (4, button.proportionOfHeight (0.3f));
    }
    constexpr int closestToEdge = 3;
    const int room = (width - KV::textWidth (font, button.getButtonText())) / 2;
    // Takes the wanted margin, less if the label needs the room. With a margin of 8 on a key 70
    // wide, a label of 30 keeps 8, one of 60 gets 5, and one of 68 stops at 3 and is shortened.
    // The inner minimum keeps the limits in order on tiny keys, where the margin may be just 2.
    side = juce::jlimit (std::min (closestToEdge, side), side, room);
    // Never negative: a plate 3 high leaves no height after its margins of 1 and 3, so the area is
    // empty and no text is drawn.
    return { side, top, std::max (width - 2 * side, 0), std::max (height - top - bottom, 0) };
}

// Ignores the button's height. labelArea() measures with this same font, so the margins stay right
// if it changes here.
juce::Font KorvanePluginEditor::PluginLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return KV::uiFont (14.0f); }
juce::Font KorvanePluginEditor::PluginLookAndFeel::getPopupMenuFont() { return KV::uiFont (14.0f); }
juce::Font KorvanePluginEditor::PluginLookAndFeel::getComboBoxFont (juce::ComboBox&) { return KV::uiFont (14.0f); }
juce::Font KorvanePluginEditor::PluginLookAndFeel::getLabelFont (juce::Label&) { return KV::uiFont (14.0f); }
juce::Font KorvanePluginEditor::PluginLookAndFeel::getTabButtonFont (juce::TabBarButton&, float) { return KV::uiFont (14.0f); }

void KorvanePluginEditor::applySchemeColours (PluginLookAndFeel& lookAndFeel, const KV::ColourScheme& scheme)
{
    // Must come before the colours below, since installing a base palette resets the
    // look-and-feel's colours. Ids missing from the table keep the palette's values.
    lookAndFeel.setColourScheme (scheme.dark ? juce::LookAndFeel_V4::getDarkColourScheme() : juce::LookAndFeel_V4::getLightColourScheme());

    // Skinned styles set button labels in the scheme's ink, Flat in its ordinary text colour. The
    // on and off states share one colour, so a toggled button's label looks the same.
    const auto buttonText = scheme.style != KV::Skin::Flat ? scheme.ink : scheme.text;
    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, scheme.background },
        { juce::Label::textColourId, scheme.text },
        { juce::TextButton::textColourOnId, buttonText },
        { juce::TextButton::textColourOffId, buttonText },
        { juce::ComboBox::textColourId, scheme.text },
        { juce::ToggleButton::textColourId, scheme.text },
        { juce::TextButton::buttonColourId, scheme.control },
        { juce::TextButton::buttonOnColourId, scheme.control },
        { juce::ComboBox::backgroundColourId, scheme.control },
        { juce::ComboBox::outlineColourId, scheme.controlOutline },
        { juce::ScrollBar::thumbColourId, scheme.controlOutline },
        { juce::ScrollBar::trackColourId, juce::Colours::transparentBlack },
        { juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack },
        { juce::PopupMenu::backgroundColourId, scheme.panel },
        { juce::PopupMenu::textColourId, scheme.text },
        { juce::PopupMenu::headerTextColourId, scheme.heading },
        { juce::PopupMenu::highlightedBackgroundColourId, scheme.accent },
        { juce::PopupMenu::highlightedTextColourId, scheme.accent.contrasting (0.8f) },
    };
    for (const auto& [id, colour] : colours)
        lookAndFeel.setColour (id, colour);
}
