#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/AudioTabComponent.h"
#include "widgets/LayoutClass.h"
#include "widgets/SharedInterface.h"
#include "widgets/SkeuomorphicSkin.h"
#include "processor/PluginProcessor.h"
#include "runs/AutoRunController.h"
#include "runs/DemoController.h"
#include "runs/ShotController.h"
#include "view/BlendComponent.h"

#include <optional>

// The one window of the program, in the plug-in and in the desktop standalone. It scales the blend
// view's fixed design canvas into whatever size it has, keeps the colours in step with the
// processor's theme, and carries the processor's published values into the views at 30 Hz.
// Everything here runs on the message thread.
class KorvanePluginEditor : public juce::AudioProcessorEditor,
                            public juce::Timer
{
public:
    explicit KorvanePluginEditor (KorvaneAudioProcessor& processor);
    ~KorvanePluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // 30 Hz: levels, the host's track name, live modulation and the step playhead into the views.
    void timerCallback() override;

    // A line in the view's info bar for 2 s.
    void showMessage (const juce::String& text);
    // Re-reads the processor's theme into the main look-and-feel and the view.
    void applyTheme();
    // Selects a tour of the demo menu by id (exact); false, changing nothing, when no tour has it.
    bool selectDemoScript (const juce::String& id);
    // Switches the standalone's simulated device and sizes the window for it.
    void applyPreviewView (KV::PreviewView view);
    // Loads the demo drum loop into the "Audio" tab, or says in the info bar that it is missing.
    void loadDefaultSamples();

    // The look-and-feel of the window and of every view control without one of its own.
    class PluginLookAndFeel : public juce::LookAndFeel_V4,
                              public KV::SchemeHolder
    {
    public:
        PluginLookAndFeel() = default;
        ~PluginLookAndFeel() override = default;

        // Skinned styles: the button's whole art, or a key or plate behind it; Flat: the framework's.
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

        juce::Font getPopupMenuFont() override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Font getLabelFont (juce::Label&) override;
        juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;

        // Where a button's label is set, in the button's coordinates: inside the steel plate's or the
        // framework's classic margins, narrowed where the label needs the room, never closer than 3
        // to the key's edges; empty where the skin draws the button's art instead.
        juce::Rectangle<int> labelArea (juce::TextButton& button);

    private:
        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
    };

    // Installs the framework base palette of the scheme and the scheme's colours on a look-and-feel.
    // The caller points the look-and-feel's scheme at the same constant first.
    static void applySchemeColours (PluginLookAndFeel& lookAndFeel, const KV::ColourScheme& scheme);

    // The sizes the window and the view take, from the layout class and the simulated screen.
    struct CanvasGeometry
    {
        int layoutClass = KV::kDesktopLayout;
        KV::ScreenProfile profile;
        bool standalone = false;

        static CanvasGeometry current (bool standalone);

        // The design canvas of the layout class: 720 x 572, or a phone canvas.
        juce::Rectangle<int> panelCanvas() const;
        // The canvas for an area: a phone canvas follows the area's orientation and proportions.
        juce::Rectangle<int> panelCanvasFor (juce::Rectangle<int> area) const;
        // The simulated screen's safe area when a tablet or phone is simulated, else the canvas.
        juce::Rectangle<int> screenCanvas() const;
        // The scale at which the standalone opens so that the canvas shows one pixel per unit.
        float previewOpenScale() const;
        // The standalone window: the scaled screen plus the 36-pixel bar and the 30-pixel tab row.
        // A screen of extreme proportions is cut to the largest window side a display can show.
        juce::Rectangle<int> standaloneOpenSize() const;
        // The standalone's resize limits: 0.75 and 2.5 times its open size (each truncated).
        struct SizeLimits
        {
            juce::Rectangle<int> smallest, largest;
        };
        SizeLimits standaloneSizeLimits() const;

        // Where the view goes in the standalone's "Blend" tab of this size: the simulated screen
        // centred in the frame, the canvas centred in the screen. Nothing when either has no area.
        struct Placement
        {
            juce::Rectangle<int> canvas;
            juce::AffineTransform transform;
        };
        std::optional<Placement> screenPlacement (juce::Rectangle<int> frame) const;

        // Scales a canvas uniformly into an area and centres it there.
        static juce::AffineTransform fitCanvas (juce::Rectangle<int> canvas, juce::Rectangle<int> area);
    };

    CanvasGeometry geometry() const;
    // The canvas the view is given in the plug-in window at its current size.
    juce::Rectangle<int> nativeCanvas() const;

    // The standalone's "Blend" tab: the view as on the simulated device's screen.
    class ScreenFrame : public juce::Component
    {
    public:
        ScreenFrame (KorvanePluginEditor& editor, BlendComponent& view);
        ~ScreenFrame() override = default;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        KorvanePluginEditor& editor;
        BlendComponent* view;
    };

    //==============================================================================
    // Public for the scripted runs, which reach everything through the editor.
    KorvaneAudioProcessor& processorRef;
    PluginLookAndFeel mainLookAndFeel, chromeLookAndFeel;
    // The sample player pages: source 1 is the standalone's "Audio" tab; source 2 is wired to the
    // player but never shown.
    AudioTabComponent audioTab1, audioTab2;
    BlendComponent blendComponent;
    ScreenFrame screenFrame;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TextButton playButton { "Play" };
    juce::ToggleButton loopButton { "Loop" };
    juce::Label viewLabel { {}, "View" };
    juce::TextButton viewButton;
    juce::TextButton demoButton { "Demo" };
    juce::ComboBox demoMenu;
    juce::StringArray demoScriptIds;
    juce::Label trackLabel;
    juce::String lastTrackName;
    // Destroyed first, the auto-run controller before the runners: a run still in progress when the
    // window closes is ended and reported while its runner is still there.
    ShotController shotController;
    DemoController demoController;
    AutoRunController autoRunController;

private:
    class NoticeRelay;

    bool isStandalone() const noexcept;
    void setUpWindowSize();
    void takeStandaloneOpenSize();
    void setUpStandaloneBar();
    void wireSamplePage (AudioTabComponent& page, KorvaneAudioProcessor::PlayMode mode);
    void fillDemoMenu();
    void installProcessorCallbacks();
    void removeProcessorCallbacks();
    void recolour();
    void stateApplied();
    void layoutStandalone();
    void layoutPlugin();

    void updateTrackLabel();
    double stepPlayhead() const;
    void followStandalonePlayer (double playhead);
    // Both Play buttons say what the player does: the bar's "Stop" while it plays through the
    // effect, a page's while it plays that page's source dry.
    void showPlayState (KorvaneAudioProcessor::PlayMode mode);
    void showSamplePlayheads (double page1, double page2);
    void updateAudioDeviceWarning();

    bool audioDeviceWarningShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanePluginEditor)
};
