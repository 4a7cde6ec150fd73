/*
 * Takes a timed series of screenshots of the plugin window in several themes, then records a clip,
 * as a run on the base class's beat clock. Planning turns a fixed table of subjects and themes
 * into entries that name the bar at which to load a preset and the bar at which to capture. Each
 * clock tick works on the entry at the front of the queue and takes it through load, prepare and
 * capture; the clip is reached once the stills are done. The first entry is loaded and prepared
 * before the clock starts, so its flags are already set at the first tick. However a run ends, its
 * clean-up closes the overlays and restores the theme found at the start.
 */
#include "runs/ShotController.h"

#include "widgets/LayoutClass.h"
#include "editor/PluginEditor.h"
#include "widgets/SharedInterface.h"
#include "runs/RunFiles.h"

namespace
{
    struct ThemeRun
    {
        int theme;
        bool allSubjects; // false: only the "Delay" subject
    };

    // Two full passes of six subjects and two of the "Delay" subject alone make 14 stills.
    constexpr ThemeRun kThemeRuns[] = { { 1, true }, { 3, true }, { 0, false }, { 2, false } };

    constexpr const char* drumSample = "Full_Drums_120";
    constexpr const char* chordSample = "Chord Sequence C Minor_120";
    constexpr const char* clipPresetName = "Delay Jombra";
    constexpr int clipTheme = 1;
    constexpr int sourceTreeLevels = 12;

    // In bars: a new preset plays this long before its still, the clip's preset (and sample) this
    // long before the clip.
    constexpr double presetLeadBars = 2.0, clipLeadBars = 4.0;
    // In beats: the view is prepared this long before the bar line, the still taken this long after.
    constexpr double prepareLead = 0.5, captureLag = 0.15;
    constexpr int stillLineTicks = 150;

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

// The order matters to the schedule: "Modes" and "Settings" share a preset and stand together, so
// the second needs no load. "Delay" comes last, so its preset is still loaded when the two short
// theme runs begin.
const ShotController::Subject ShotController::kSubjects[6] = {
    { "Main", "Siren", ShotOverlay::None },
    { "Modes", "Engine Room", ShotOverlay::ModeDropdown },
    { "Settings", "Engine Room", ShotOverlay::SettingsPage },
    { "Vocoder", "Android", ShotOverlay::None },
    { "Granular", "Cloudbank", ShotOverlay::None },
    { clipSubject, clipPresetName, ShotOverlay::None },
};

ShotController::ShotController (KorvanePluginEditor& editorToDrive)
    : ScriptedRun (editorToDrive, "Screenshots run in the desktop standalone only", "Screenshots cancelled")
{
}

ShotController::~ShotController()
{
    // The base destructor stops just the timer and does not call runStopped, so a clip still open
    // has to be closed here.
    closeClipFile (false);
}

juce::String ShotController::themeName (int theme)
{
    // An index outside the theme table falls back to the dark scheme's name.
    return juce::isPositiveAndBelow (theme, KV::kNumThemes) ? KV::schemeForThemeIndex (theme).name : KV::kDark.name;
}

//==============================================================================
// A failed plan returns at once and leaves the previous schedule in place.
bool ShotController::plan (juce::String& error)
{
    bool stills = false, clip = false;
    if (! planStage (stills, clip, error))
        return false;

    stillPrefix = prefixForLayout();
    const auto resources = sourceTreeResources();
    if (resources == juce::File())
    {
        error = "Screenshots: source tree not found next to the app";
        return false;
    }
    stillsFolder = resources.getChildFile ("Screenshots");
    // estimateSeconds plans too, so merely asking for the length of a run creates the folders.
    if (! createFolder (stillsFolder, error) || ! findSamples (error))
        return false;

    // Stays empty when no stills are wanted; schedule then never indexes it. Otherwise it runs
    // parallel to kSubjects.
    std::vector<int> subjectPresets;
    for (const auto& subject : kSubjects)
    {
        if (! stills)
            break;
        subjectPresets.push_back (presetNamed (subject.preset));
        if (subjectPresets.back() < 0)
        {
            error = "Screenshots: preset " + quoted (subject.preset) + " not found";
            return false;
        }
    }

    // -1 tells schedule to plan no clip.
    const int clipPreset = clip ? presetNamed (clipPresetName) : -1;
    if (clip && clipPreset < 0)
    {
        error = "Screenshots: clip preset " + quoted (clipPresetName) + " not found";
        return false;
    }
    clipsFolder = stillsFolder.getSiblingFile ("Clips");
    if (clip && ! createFolder (clipsFolder, error))
        return false;

    schedule (stills, subjectPresets, clipPreset);
    return ! shots.empty() || ! clips.empty();
}

bool ShotController::planStage (bool& stills, bool& clip, juce::String& error) const
{
    // An unset variable counts as "both"; spaces around the value and its case are ignored, so "
    // Stills " is accepted.
    const auto stage = juce::SystemStats::getEnvironmentVariable ("BRIMVALE_AUTORUN_STAGE", "both").trim().toLowerCase();
    if (stage != "both" && stage != "stills" && stage != "clips")
    {
        error = "Screenshots: BRIMVALE_AUTORUN_STAGE must be both, stills or clips";
        return false;
    }
    stills = stage != "clips";
    // Tablet and phone runs take no clip.
    clip = stage != "stills" && KV::layoutClass() == KV::kDesktopLayout;
    return true;
}

juce::String ShotController::prefixForLayout()
{
    switch (KV::layoutClass())
    {
        case KV::kTabletLayout: return "Screenshot_iPad_";
        case KV::kPhoneLayout:
        {
            // A screen exactly as wide as it is high counts as portrait.
            const auto screen = KV::screenProfile();
            return juce::String ("Screenshot_iPhone_") + (screen.width > screen.height ? "Landscape" : "Portrait") + "_";
        }
        default: return "Screenshot_Desktop_";
    }
}

// The "Resources" folder of the first folder above the program that also holds a CMakeLists.txt:
// the source tree the program was built in. None: no file.
juce::File ShotController::sourceTreeResources() const
{
    // The search covers at most 12 folders, beginning with the program's own, and the nearest
    // match wins.
    for (const auto& folder : RunFiles::foldersAbove (programFile, sourceTreeLevels))
        if (folder.getChildFile ("CMakeLists.txt").existsAsFile() && folder.getChildFile ("Resources").isDirectory())
            return folder.getChildFile ("Resources");
    return {};
}

bool ShotController::createFolder (const juce::File& folder, juce::String& error)
{
    // A folder that already exists counts as success.
    if (folder.createDirectory())
        return true;
    error = "Screenshots: could not create " + folder.getFullPathName();
    return false;
}

// Both samples are needed whatever the stage: the drums play under the stills, the chords under the clip.
bool ShotController::findSamples (juce::String& error) const
{
    const std::pair<const char*, const char*> samples[] = { { "sample ", drumSample }, { "clip sample ", chordSample } };
    for (const auto& [role, name] : samples)
    {
        if (! hasSample (name))
        {
            error = juce::String ("Screenshots: ") + role + quoted (name) + " not found in samples/";
            return false;
        }
    }
    return true;
}

// Gives the first match, ignoring case, as the index that loadPreset expects; -1 when no preset
// has the name.
int ShotController::presetNamed (const juce::String& name) const
{
    const auto& presets = editor.processorRef.presetManager.allPresets;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.equalsIgnoreCase (name))
            return (int) i;
    return -1;
}

// Stills first, theme run by theme run; a still whose preset the one before it already loaded is
// taken one bar later without loading it again. Then the clip, after its own lead-in.
void ShotController::schedule (bool stills, const std::vector<int>& subjectPresets, int clipPreset)
{
    shots.clear();
    clips.clear();
    // `bar` is the first free bar. With all stills, the first preset loads at bar 0 and is
    // captured at 2, the next loads at 3 and is captured at 5, and "Settings" reuses that preset
    // at 6. A full theme run takes 16 bars, the two short ones a bar each, so the stills end at
    // bar 34.
    double bar = 0.0;
    int lastPreset = -1;
    for (const auto& run : kThemeRuns)
    {
        for (int subject = 0; stills && subject < (int) std::size (kSubjects); ++subject)
        {
            if (! run.allSubjects && juce::String (kSubjects[subject].name) != clipSubject)
                continue;
            const int preset = subjectPresets[(size_t) subject];
            // lastPreset carries over from one theme run to the next, which is why the short runs
            // load nothing.
            const bool loaded = preset == lastPreset;
            const double loadBar = loaded ? -1.0 : bar;
            const double captureBar = loaded ? bar : bar + presetLeadBars;
            shots.push_back ({ subject, run.theme, preset, captureBar, loadBar });
            bar = captureBar + 1.0;
            lastPreset = preset;
        }
    }
    if (clipPreset >= 0)
    {
        // After 34 bars of stills the clip's preset loads at bar 34 and recording starts at bar
        // 38. The sample is switched just when stills came first; a run with the clip alone starts
        // on the chords.
        clips.push_back ({ clipTheme, clipPreset, bar + clipLeadBars, bar, ! shots.empty() });
        bar += clipLeadBars + clipBars;
    }
    plannedBars = bar;
}

double ShotController::planSeconds() const
{
    // Stills alone take 34 bars of 4 beats, or 68 s at 120 BPM.
    return secondsForBeats (plannedBars * beatsPerBar);
}

//==============================================================================
void ShotController::runStarting()
{
    // Must be read before anything is prepared, because preparing changes the theme and runStopped
    // gives this value back.
    savedTheme = editor.processorRef.themeIndex.load();
    nextShot = 0;
    stillsWritten = 0;
    nextClip = 0;
    clipsWritten = 0;
    framesWritten = 0;
    clipPresetLoaded = false;
    clipPrepared = false;

    // A successful plan has at least one still or clip, so the front of the clips is valid when
    // there are no stills.
    loadSample (shots.empty() ? chordSample : drumSample, 0.0);
    if (! shots.empty())
    {
        loadPreset (shots.front().presetIndex);
        prepare (0);
        shotPresetLoaded = shotPrepared = true;
    }
    else
    {
        loadPreset (clips.front().presetIndex);
        prepareClip (0);
        clipPresetLoaded = clipPrepared = true;
    }
}

void ShotController::tick (double beats)
{
    if (nextShot < shots.size())
        tickShots (beats);
    else if (nextClip < clips.size())
        tickClips (beats);
}

void ShotController::tickShots (double beats)
{
    const auto& shot = shots[nextShot];
    const double captureBeat = shot.captureBar * beatsPerBar;
    // A reused preset has loadBar -1 and skips this step; its shotPresetLoaded stays false, which
    // holds nothing up because the capture waits for shotPrepared alone.
    if (! shotPresetLoaded && shot.loadBar >= 0.0 && beats >= shot.loadBar * beatsPerBar)
    {
        loadPreset (shot.presetIndex);
        shotPresetLoaded = true;
    }
    // For a capture at bar 5, beat 20, the view is prepared from beat 19.5 and the still taken
    // from beat 20.15, about a third of a second later.
    if (! shotPrepared && beats >= captureBeat - prepareLead)
    {
        prepare (nextShot);
        shotPrepared = true;
    }
    if (! shotPrepared || beats < captureBeat + captureLag)
        return;

    capture (nextShot);
    // Going on after a failure could reach finishRun, which would stop the run a second time and
    // put a summary over the error.
    if (! running)
        return; // the still could not be written: the run has failed
    shotPresetLoaded = shotPrepared = false;
    if (++nextShot == shots.size() && clips.empty())
        finishRun();
}

void ShotController::tickClips (double beats)
{
    const auto& clip = clips[nextClip];
    const double startBeat = clip.startBar * beatsPerBar;
    if (! clipPresetLoaded && clip.loadBar >= 0.0 && beats >= clip.loadBar * beatsPerBar)
    {
        // The clock waits while the chords load and then resumes from the planned load beat, not
        // the slightly later beat of this tick, so the clip keeps its full lead-in of 16 beats.
        if (clip.switchSample)
            loadSample (chordSample, clip.loadBar * beatsPerBar);
        loadPreset (clip.presetIndex);
        clipPresetLoaded = true;
    }
    if (! clipPrepared && beats >= startBeat - prepareLead)
    {
        prepareClip (nextClip);
        clipPrepared = true;
    }
    if (! clipPrepared || beats < startBeat || frameStream == nullptr)
        return;

    writeDueFrames (startBeat, beats);
    if (! running || framesWritten < frameCount)
        return;
    // Has to come before finishRun, whose clean-up discards a clip that is still recording.
    closeClipFile (true);
    if (! running)
        return; // the clip's audio could not be written: the run has failed
    clipPresetLoaded = clipPrepared = false;
    if (++nextClip == clips.size())
        finishRun();
}

//==============================================================================
void ShotController::prepare (size_t index)
{
    const auto& shot = shots[index];
    showTheme (shot.theme);
    editor.blendComponent.showCurrentBlendModeMessage (stillLineTicks);
    openOverlay (kSubjects[shot.subject].overlay);
}

void ShotController::prepareClip (size_t index)
{
    showTheme (clips[index].theme);
    // The mode's line stays for the whole clip.
    editor.blendComponent.showCurrentBlendModeMessage (0);
    openClip (index);
}

void ShotController::showTheme (int theme)
{
    // Skips the restyling when consecutive entries share a theme.
    if (editor.processorRef.themeIndex.load() == theme)
        return;
    editor.processorRef.themeIndex.exchange (theme);
    editor.applyTheme();
}

void ShotController::openOverlay (ShotOverlay overlay)
{
    auto& view = editor.blendComponent;
    switch (overlay)
    {
        case ShotOverlay::SettingsPage: view.setSettingsViewOpen (true); break;
        case ShotOverlay::PresetList: view.presetBar->openPanel(); break;
        // Exactly what a click on the mode menu does: the view opens its own list.
        case ShotOverlay::ModeDropdown: view.modeCombo.showPopup(); break;
        case ShotOverlay::None: break;
    }
}

// Closes all the kinds of overlay without asking which is open, since a run can be stopped at any
// moment.
void ShotController::closeOverlays()
{
    auto& view = editor.blendComponent;
    view.dismissDropdownPanel (0);
    view.presetBar->dismissPanel (-1);
    view.setSettingsViewOpen (false);
}

// Overlays closed, a clip still recording discarded, and the theme of the run's start given back,
// however the run ended.
void ShotController::runStopped()
{
    closeOverlays();
    closeClipFile (false);
    // Applied without comparing themes first, unlike showTheme.
    editor.processorRef.themeIndex.exchange (savedTheme);
    editor.applyTheme();
}

void ShotController::finishRun()
{
    juce::String summary;
    // With 14 stills and one clip the line reads "14 screenshots written to Screenshots, 1 clips
    // written to Clips".
    if (! shots.empty())
        summary << stillsWritten << " screenshots written to " << stillsFolder.getFileName();
    if (clipsWritten > 0)
        summary << (summary.isEmpty() ? "" : ", ") << clipsWritten << " clips written to " << clipsFolder.getFileName();
    stop (summary, true);
}
