#pragma once

#include "runs/ScriptedRun.h"

#include "processor/ClipAudioCapture.h"

#include <memory>
#include <vector>

// The screenshot runner: the program's own picture material. While the player plays a sample
// through the effect it takes stills of the blend view in several colour themes, each with a chosen
// factory preset and, for two subjects, an overlay open; then it records one clip of the view (raw
// frames at 30 frames a second plus the processed audio). The whole run is planned in bars before
// it starts and driven by the musical clock. Its outputs go into the "Screenshots" and "Clips"
// folders of the source tree's "Resources" folder, found above the program. BRIMVALE_AUTORUN_STAGE
// chooses stills, clips or both.
//
// The class spans two units: ShotController.cpp (plan, schedule, view preparation, end of a run)
// and ShotController_Outputs.cpp (the still, frame and audio files, and the clip's audio capture).
class ShotController : public ScriptedRun
{
public:
    enum class ShotOverlay { None = 0, ModeDropdown = 1, PresetList = 2, SettingsPage = 3 };

    struct Subject
    {
        const char* name;   // goes into the file name
        const char* preset; // looked up by name
        ShotOverlay overlay;
    };

    struct Shot
    {
        int subject = 0;     // row of kSubjects
        int theme = 1;       // the processor's theme index
        int presetIndex = 0;
        double captureBar = 0.0;
        double loadBar = -1.0; // -1: the preset is already loaded
    };

    struct ClipShot
    {
        int theme = 1;
        int presetIndex = 0;
        double startBar = 0.0; // the first frame and the audio start here
        double loadBar = -1.0;
        bool switchSample = false; // at the load bar, the chord sample takes the drums' place
    };

    static const Subject kSubjects[6];
    // The subject whose preset the clip plays, named in the clip's files; the clip's length.
    static constexpr const char* clipSubject = "Delay";
    static constexpr double clipBars = 4.0;

    explicit ShotController (KorvanePluginEditor& editor);
    // Takes the clip's audio back from the processor before freeing it; a clip still recording is
    // discarded.
    ~ShotController() override;

    bool plan (juce::String& error) override;
    double planSeconds() const override;
    void tick (double beats) override;

    const std::vector<Shot>& plannedShots() const noexcept { return shots; }
    const std::vector<ClipShot>& plannedClips() const noexcept { return clips; }
    double plannedLength() const noexcept { return plannedBars; }
    const juce::File& stillsOutput() const noexcept { return stillsFolder; }
    const juce::File& clipsOutput() const noexcept { return clipsFolder; }

    // Theme names as the file names use them: "Light", "Dark", "Cream", "Steel"; "Dark" otherwise.
    static juce::String themeName (int theme);

protected:
    void runStarting() override;
    void runStopped() override;

private:
    bool planStage (bool& stills, bool& clip, juce::String& error) const;
    static juce::String prefixForLayout();
    juce::File sourceTreeResources() const;
    static bool createFolder (const juce::File& folder, juce::String& error);
    bool findSamples (juce::String& error) const;
    int presetNamed (const juce::String& name) const;
    void schedule (bool stills, const std::vector<int>& subjectPresets, int clipPreset);

    void tickShots (double beats);
    void tickClips (double beats);
    void prepare (size_t index);
    void prepareClip (size_t index);
    void showTheme (int theme);
    void openOverlay (ShotOverlay overlay);
    void closeOverlays();
    void finishRun();

    // Outputs (ShotController_Outputs.cpp).
    void capture (size_t index);
    juce::Image renderView (juce::Image::PixelFormat format, int width, int height) const;
    void paintView (juce::Image& image) const;
    void openClip (size_t index);
    void writeDueFrames (double startBeat, double beats);
    void renderClipFrame();
    bool emitClipFrame();
    void withdrawCapture();
    void closeClipFile (bool keep);
    bool writeClipAudio();

    std::vector<Shot> shots;
    std::vector<ClipShot> clips;
    juce::File stillsFolder, clipsFolder;
    double plannedBars = 0.0;
    juce::String stillPrefix;
    size_t nextShot = 0;
    int stillsWritten = 0;
    size_t nextClip = 0;
    int framesWritten = 0, frameCount = 0, frameWidth = 0, frameHeight = 0;
    int clipsWritten = 0;
    std::unique_ptr<juce::FileOutputStream> frameStream;
    juce::File frameFile;
    juce::Image frameImage;
    juce::HeapBlock<char> frameBytes; // the frame as the file holds it, gathered from frameImage's rows
    std::unique_ptr<KorvaneAudioProcessor::ClipAudioCapture> clipAudio;
    juce::String clipBaseName;
    bool clipPresetLoaded = false, clipPrepared = false;
    bool shotPresetLoaded = false, shotPrepared = false;
    int savedTheme = 1;
};
