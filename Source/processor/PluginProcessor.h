#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/BlendParams.h"
#include "engine/BlendProcessor.h"
#include "processor/RawParameterTable.h"
#include "processor/LatencyDelay.h"
#include "processor/LatencyReporter.h"
#include "processor/ParameterLayout.h"
#include "processor/PresetManager.h"
#include "processor/SourceLoader.h"
#include "processor/StandalonePlayer.h"
#include "processor/StepModulators.h"
#include "processor/TourLoudnessStage.h"


// The audio processor the host creates: owns the parameters and the blend engine, runs the block
// road (input, modulator clock, chunked engine calls, levels) and publishes values for the editor.
class KorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kNumModulators = ParamIDs::kNumModulators;
    static constexpr int kNumSteps = 16;
    static constexpr int kChunkSamples = 64;
    static constexpr int kFirstDialTarget = 3;

    enum PlayMode : int
    {
        Stopped = 0,
        Blended = 1,
        Audio1 = 2,
        Audio2 = 3
    };

    // Filled by the audio thread while a screenshot clip records.
    struct ClipAudioCapture;

    KorvaneAudioProcessor();
    ~KorvaneAudioProcessor() override;

    const juce::String getName() const override { return "Brimvale"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Services for the editor, the blend view and the scripted runs.
    float getStepValue (int modulator, int step) const noexcept;
    void setStepValue (int modulator, int step, float value) noexcept;
    juce::String getHostTrackName() const;
    BlendMode currentBlendMode() const noexcept;
    MathOp currentMathOp() const noexcept;
    int currentDirection() const noexcept;
    BlendParams readBlendParams() const noexcept;
    float readRawParam (const char* id) const noexcept;
    void applyInputChannelChoice (juce::AudioBuffer<float>& buffer) const noexcept;
    bool modulatorRunning (int modulator) const noexcept;
    // True while a spectral mode's bank is not yet running at the stored resolution, or fading to it.
    bool resolutionChangePending (BlendMode mode) const noexcept;
    SmoothingShape currentSmoothingShape() const noexcept;
    float modSwing (int modulator) const noexcept;
    ModOverride resolveModOverride (int target, double phase) const noexcept;
    ModOverride modOverrideForStep (int target, float stepValue) const noexcept;
    float modulatedValueForStep (int target, float stepValue) const noexcept;
    void publishModulatorsIdle() noexcept;

    // The standalone player (message thread unless said otherwise). A source is handed over at its
    // own rate and played at the device's: the player's loading thread converts it, and again
    // whenever the device's rate changes (the sources are silent until then). The source before it
    // plays until the new one is in; a refused one (a rate or length the player does not take, a
    // file it cannot read, not enough memory) leaves it playing.
    // Reads a file as source 1 or 2; `done` is told on the message thread how it went.
    void loadSourceFile (int source, const juce::File& file, StandalonePlayer::LoadCallback done);
    // Audio already in memory, at its own rate: waits until it is converted. The sample pages load
    // files through loadSourceFile, which never waits.
    juce::Result setAudio1Buffer (const juce::AudioBuffer<float>& buffer, double sampleRate);
    juce::Result setAudio2Buffer (const juce::AudioBuffer<float>& buffer, double sampleRate);
    // Any thread: whether a source is being read or converted; it takes its place when done.
    bool isLoadingSources() const noexcept;
    // Another mode rewinds the position and the player clock when the audio thread next runs.
    void setPlayMode (PlayMode mode) noexcept;
    int getBlendedLength() const noexcept;
    // Any thread: the samples source 1 or 2 plays at the device's rate (0 when empty).
    int getSourceLength (int source) const noexcept;
    // The rate of the file loaded as source 1 or 2 (0 when none), for display.
    double getSourceFileSampleRate (int source) const;
    int getStandaloneCycleLengthSamples (int modulator) const noexcept;
    // The player clock (samples played through the engine) and the play position as the next
    // block will go on from them: 0 while a rewind is still waiting for the audio thread. Read
    // these rather than playedSamples and playPosition.
    juce::int64 playerClock() const noexcept;
    int playerPosition() const noexcept;
    // Whether an audio device (or a host) has prepared the processor and not released it: with
    // none, the standalone plays nothing and the editor says so.
    bool isAudioDeviceOpen() const noexcept;

    // Clip capture hand-off (message thread): publish a capture that is fully set up; withdraw it,
    // waiting until the audio thread can no longer see it, before reading or freeing it.
    void publishClipCapture (ClipAudioCapture* capture) noexcept;
    ClipAudioCapture* withdrawClipCapture() noexcept;

    // Preset state: a JSON object describing the current sound in the terms the user sees.
    // Applying one resets everything it does not name (except "direction") and then notifies.
    juce::var capturePresetState() const;
    void applyPresetState (const juce::var& state);

    // For the mode menu: selects a row of the mode registry as one complete gesture, and tells the
    // host the new latency at once, or where an open settings batch ends. An index outside the
    // registry changes nothing.
    void selectMode (int registryIndex);

    // Held while one action sets many parameters (and steps) one by one: a preset, host state, a
    // Random draw. Until the last open batch ends, the audio thread keeps rendering the settings it
    // last read whole, and the host is told the latency once, where the batches end; each parameter
    // still tells the host its new value as it is set. Batches may nest. Never on the audio thread.
    class SettingsBatch
    {
    public:
        explicit SettingsBatch (KorvaneAudioProcessor& processor);
        ~SettingsBatch();
        SettingsBatch (const SettingsBatch&) = delete;
        SettingsBatch& operator= (const SettingsBatch&) = delete;

    private:
        KorvaneAudioProcessor& processor;
    };

    // A line for the window's info bar. The window sets both callbacks for every open editor of the
    // processor and clears only its own.
    std::function<void (const juce::String&)> onStatusMessage;
    // Told after host state or a preset was applied; always called on the message thread.
    std::function<void()> onStateApplied;
    bool lastSectionUser = false;
    // What the window keeps between its openings (its decoded and scaled art), held here so that
    // reopening the window draws at once instead of decoding it again. Message thread only; the
    // processor never looks inside.
    std::shared_ptr<void> windowResources;
    // Built before the parameters: it only reads the preset files.
    PresetManager presetManager { *this };
    juce::AudioProcessorValueTreeState apvts;
    // The formats the sample player reads: the window lists files by them, and the loading thread,
    // which may outlive the processor, shares them.
    const std::shared_ptr<juce::AudioFormatManager> formatManager = std::make_shared<juce::AudioFormatManager>();
    std::atomic<int> playPosition { 0 };
    std::atomic<bool> loopEnabled { true };
    std::atomic<PlayMode> playMode { Stopped };
    std::atomic<juce::int64> playedSamples { 0 };
    std::atomic<ClipAudioCapture*> clipCapture { nullptr };
    std::atomic<bool> clipCaptureInUse { false };
    std::atomic<double> standaloneBpm { 120.0 };
    static constexpr const char* noAudioDeviceMessage = "No audio device is open. Choose one in Options > Audio/MIDI Settings.";
    // 0 Stereo, 1 Left, 2 Right: the settings page writes it while the audio thread reads it.
    std::atomic<int> inputChannels { 1 };
    bool inputMutedByRoute = false;
    bool stateRestored = false;
    std::atomic<int> themeIndex { 3 };
    std::atomic<float> spice { 50.0f };
    std::atomic<float> inputLevel { 0.0f }, audio2Level { 0.0f }, outputLevel { 0.0f };
    std::array<std::atomic<double>, kNumModulators> modPhase {};
    std::array<std::atomic<float>, kNumModulators> liveModValue {};
    std::array<std::atomic<bool>, kNumModulators> liveModActive {};
    std::atomic<bool> tourMasterActive { false };

private:
    static BusesProperties makeBusLayout();
    float stored (const char* id) const noexcept;
    const BlendModeEntry& currentRegistryEntry() const noexcept;
    bool isStandalone() const noexcept;

    void processBlockPlugin (juce::AudioBuffer<float>& buffer);
    void finishBlock (juce::AudioBuffer<float>& output) noexcept;
    juce::AudioBuffer<float> inputView (juce::AudioBuffer<float>& buffer);
    void feedInputDelay (const juce::AudioBuffer<float>& input);
    juce::AudioBuffer<float> alignedDry (const juce::AudioBuffer<float>& inputChunk, int latency) noexcept;
    // What the engine runs a chunk with, read as one.
    struct ChunkSettings
    {
        BlendMode mode = BlendMode::None;
        int latency = 0;
        BlendParams params;
    };

    void processModulatedChunks (BlendMode mode, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                 const ModulatorClock& clock, std::uint32_t generation);
    const ChunkSettings& settingsForChunk (const ModulatorClock& clock, int offset, std::uint32_t generation) noexcept;
    template <typename Settings, typename Read>
    const Settings& keptWhole (Settings& kept, std::uint32_t generation, Read&& read) noexcept;
    ChunkSettings readChunkSettings() const noexcept;
    int chunkLength (BlendMode mode, const ModulatorClock& clock) const noexcept;
    int latencyForSettings() const noexcept;
    int maximumLatencySamples() const noexcept;
    float highestReachable (const char* id) const noexcept;
    float modulatedReach (const char* id, float value) const noexcept;

    // Seams for work that builds on this road.
    ModulatorClock advanceModulatorClock (int numSamples, std::uint32_t generation) noexcept;
    const ModulatorClockSettings& clockSettings (std::uint32_t generation) noexcept;
    bool renderStandaloneBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void applyTourMasterIfNeeded (juce::AudioBuffer<float>& output) noexcept;
    void captureClipAudio (ClipAudioCapture& capture, const juce::AudioBuffer<float>& output) noexcept;
    void applyFirstPreset();
    void notifyStateApplied();
    // Appends to a state to be saved what it holds beside the parameters.
    void appendSections (juce::ValueTree& state) const;

    // The standalone player's steps (StandalonePlayer.cpp).
    void preparePlayer (double sampleRate, int maximumExpectedSamplesPerBlock);
    void startLoading (int index, StandalonePlayer::Origin origin, StandalonePlayer::LoadCallback answer);
    juce::Result setSource (int index, const juce::AudioBuffer<float>& buffer, double sampleRate);
    void takeConverted (int index, StandalonePlayer::Playback& converted, bool newSample) noexcept;
    void tellUser (const juce::String& message);
    const StandalonePlayer::Playback* playbackFor (PlayMode mode) const noexcept;
    bool renderDry (juce::AudioBuffer<float>& block, PlayMode mode, int start, int length, bool loop) noexcept;
    bool renderBlended (juce::AudioBuffer<float>& block, int start, int length, bool loop) noexcept;
    void stopAtSourceEnd (PlayMode mode, bool rewindClock) noexcept;

    VocoderParams readVocoderParams() const noexcept;
    FMParams readFMParams() const noexcept;
    MathParams readMathParams() const noexcept;
    SidechainParams readSidechainParams() const noexcept;
    FreqSpliceParams readFreqSpliceParams() const noexcept;
    AMParams readAMParams() const noexcept;
    SpectralGateParams readSpectralGateParams() const noexcept;
    PhaseSwapParams readPhaseSwapParams() const noexcept;
    BinInterleaveParams readBinInterleaveParams() const noexcept;
    ProbabilisticParams readProbabilisticParams() const noexcept;
    WaveshapeParams readWaveshapeParams() const noexcept;
    ScrubParams readScrubParams() const noexcept;
    RelayParams readRelayParams() const noexcept;
    FallingStarsParams readFallingStarsParams() const noexcept;
    GranularParams readGranularParams() const noexcept;
    DriveParams readDriveParams() const noexcept;
    LeadParams readLeadParams() const noexcept;
    DelayParams readDelayParams() const noexcept;
    ResonatorParams readResonatorParams() const noexcept;
    HelixParams readHelixParams() const noexcept;
    AcidParams readAcidParams() const noexcept;
    VowelParams readVowelParams() const noexcept;
    CrushParams readCrushParams() const noexcept;
    BandpassParams readBandpassParams() const noexcept;
    LoopholeParams readLoopholeParams() const noexcept;
    OutputMixParams readOutputMixParams() const noexcept;

    RawParameterTable rawParameters { apvts };
    BlendProcessor blendProcessor;
    juce::AudioBuffer<float> scratchBuffer;
    juce::SpinLock sourceLock;
    double engineSampleRate = 44100.0;
    StepStore steps;
    StepModulation::OverrideSlots modOverrides {};
    StepModulators modulators { apvts, steps, { modPhase, liveModValue, liveModActive } };
    int preparedBlockSize = 0;
    juce::String hostTrackName;
    mutable juce::SpinLock trackNameLock;
    TourLoudnessStage tourStage;

    // The player's sources at the rate they were converted to, under sourceLock, and their lengths
    // for the window; the rate the device runs at, which a source must have to be played.
    std::array<StandalonePlayer::Playback, 2> playback;
    std::array<std::atomic<int>, 2> sourceLengths {};
    double playerRate = 44100.0;
    // What the loading thread's messages reach the processor through, once it is gone or not.
    juce::WeakReference<KorvaneAudioProcessor> selfReference;
    StandalonePlayer::Request positionRewind, clockRewind;
    std::atomic<bool> audioDeviceOpen { false };

    // The input delayed by the latency the host was told: the dry reference of the mix, so dry and
    // wet stay in step at every Mix, and the output of the host's bypass, so a bypassed track stays in time.
    LatencyDelay inputDelay;
    juce::AudioBuffer<float> dryScratch;

    LatencyReporter latencyReporter;
    // The settings batches open now, and a count that moves as each one opens and as it ends: a
    // chunk keeps what it read only when no batch was open and the count stood still meanwhile.
    std::atomic<int> openSettingsBatches { 0 };
    std::atomic<std::uint32_t> settingsGeneration { 0 };
    ChunkSettings wholeSettings;
    ModulatorClockSettings wholeClockSettings;

    // Made last and so destroyed first: once it is gone its thread never reaches what it fills,
    // even a thread it let go inside a reader that never returned.
    std::unique_ptr<SourceLoader> sourceLoader;

    // Lets the player's tests hold the source lock, as a file being swapped in does.
    friend struct SourceLockHolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KorvaneAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessor)
};
