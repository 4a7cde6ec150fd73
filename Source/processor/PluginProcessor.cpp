#include "processor/PluginProcessor.h"

#include "processor/BlockLevels.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Truncates a stored parameter value; a non-finite value counts as 0.
    int truncatedInt (float value) noexcept
    {
        return std::isfinite (value) ? (int) value : 0;
    }

    void zeroNonFinite (juce::AudioBuffer<float>& view) noexcept
    {
        if (view.hasBeenCleared())
            return;
        for (int c = 0; c < view.getNumChannels(); ++c)
        {
            auto* x = view.getWritePointer (c);
            for (int i = 0; i < view.getNumSamples(); ++i)
                if (! std::isfinite (x[i]))
                    x[i] = 0.0f;
        }
    }

    // Output channel c takes input channel min(c, last); the host's buffer is usually shared
    // between input and output, so a channel is never copied onto itself.
    void copyInputToOutput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output) noexcept
    {
        const int n = std::min (input.getNumSamples(), output.getNumSamples());
        if (input.getNumChannels() < 1 || output.getNumChannels() < 1 || n < 1)
            return;
        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            const int source = std::min (c, input.getNumChannels() - 1);
            const float* from = input.getReadPointer (source);
            if (from != output.getReadPointer (c))
                juce::FloatVectorOperations::copy (output.getWritePointer (c), from, n);
        }
    }

    bool bypassesEngine (BlendMode mode) noexcept
    {
        switch ((int) mode)
        {
            case 0: case 3: case 5: case 6: case 7: case 8: case 9: case 12: case 13: case 19: case 32:
                return true;
            default:
                return false;
        }
    }

    // Seconds for a feedback loop of the given period and gain to fall by 60 dB.
    double feedbackRingOutSeconds (double periodSeconds, double gain) noexcept
    {
        if (gain >= 1.0)
            return std::numeric_limits<double>::infinity();
        if (gain <= 0.0)
            return periodSeconds;
        return periodSeconds * (1.0 + std::log (0.001) / std::log (gain));
    }

    // The framework reverb's combs (about 37 ms long) feed back room size x 0.28 + 0.7.
    double reverbRingOutSeconds (double roomSize) noexcept
    {
        return feedbackRingOutSeconds (0.037, roomSize * 0.28 + 0.7);
    }

    // What the latency follows: the mode, the resolution, and the Dial modulators that may reach it.
    juce::StringArray latencySettingIds()
    {
        juce::StringArray ids { ParamIDs::mode, ParamIDs::resolution, ParamIDs::modsEnabled };
        for (int target = KorvaneAudioProcessor::kFirstDialTarget; target < KorvaneAudioProcessor::kFirstDialTarget + kNumDialSlots; ++target)
            ids.addArray ({ ParamIDs::seqEnabledFor[target], ParamIDs::modDepthFor[target] });
        return ids;
    }
}

//==============================================================================
KorvaneAudioProcessor::BusesProperties KorvaneAudioProcessor::makeBusLayout()
{
    // The wrapper type is not set yet while the base is built; the standalone plays its own sources.
    auto buses = BusesProperties();
    if (juce::PluginHostType::getPluginLoadedAs() != wrapperType_Standalone)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);
    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

KorvaneAudioProcessor::KorvaneAudioProcessor()
    : AudioProcessor (makeBusLayout()),
      apvts (*this, nullptr, "Brimvale", makeLayout()),
      latencyReporter (*this, apvts, latencySettingIds(), [this] { return latencyForSettings(); })
{
    formatManager->registerBasicFormats();
    applyFirstPreset();
    selfReference = this;
    sourceLoader = std::make_unique<SourceLoader> (
        formatManager, playerRate,
        [this] (int source, StandalonePlayer::Playback& converted, bool newSample) { takeConverted (source, converted, newSample); },
        [this] (const juce::String& message) { tellUser (message); });
}

KorvaneAudioProcessor::~KorvaneAudioProcessor() = default;

bool KorvaneAudioProcessor::isStandalone() const noexcept
{
    return wrapperType == wrapperType_Standalone;
}

bool KorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (input.isDisabled() || input == juce::AudioChannelSet::stereo());
}

//==============================================================================
float KorvaneAudioProcessor::stored (const char* id) const noexcept
{
    auto* value = rawParameters.find (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

float KorvaneAudioProcessor::readRawParam (const char* id) const noexcept
{
    if (id == nullptr)
        return 0.0f;
    for (const auto& slot : modOverrides)
        if (slot.paramId != nullptr && std::strcmp (slot.paramId, id) == 0)
            return slot.value;
    return stored (id);
}

const BlendModeEntry& KorvaneAudioProcessor::currentRegistryEntry() const noexcept
{
    return registryEntryForModeValue (stored (ParamIDs::mode));
}

BlendMode KorvaneAudioProcessor::currentBlendMode() const noexcept
{
    return currentRegistryEntry().mode;
}

MathOp KorvaneAudioProcessor::currentMathOp() const noexcept
{
    return currentRegistryEntry().mathOp;
}

int KorvaneAudioProcessor::currentDirection() const noexcept
{
    const int direction = truncatedInt (stored (ParamIDs::direction));
    return direction == 1 || direction == 2 ? direction : 0;
}

float KorvaneAudioProcessor::getStepValue (int modulator, int step) const noexcept
{
    return steps.get (modulator, step);
}

void KorvaneAudioProcessor::setStepValue (int modulator, int step, float value) noexcept
{
    steps.set (modulator, step, value);
}

juce::String KorvaneAudioProcessor::getHostTrackName() const
{
    const juce::SpinLock::ScopedLockType lock (trackNameLock);
    return hostTrackName;
}

void KorvaneAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    const juce::SpinLock::ScopedLockType lock (trackNameLock);
    hostTrackName = properties.name;
}

void KorvaneAudioProcessor::applyInputChannelChoice (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int choice = inputChannels.load (std::memory_order_relaxed);
    if ((choice != 1 && choice != 2) || buffer.getNumChannels() < 2 || buffer.hasBeenCleared())
        return;
    const int chosen = choice - 1;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (c != chosen)
            buffer.copyFrom (c, 0, buffer, chosen, 0, buffer.getNumSamples());
}

//==============================================================================
void KorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engineSampleRate = sampleRate;
    preparedBlockSize = std::max (maximumExpectedSamplesPerBlock, 1);
    const int channels = std::max (getTotalNumOutputChannels(), 1);
    blendProcessor.prepare (channels, preparedBlockSize, sampleRate, readBlendParams());
    wholeSettings = readChunkSettings();
    wholeClockSettings = modulators.readClockSettings();
    inputDelay.prepare (channels, maximumLatencySamples());
    dryScratch.setSize (channels, preparedBlockSize);
    preparePlayer (sampleRate, preparedBlockSize);
    // Many hosts read the latency only when they activate the plug-in, before its first block.
    latencyReporter.reportNow();
}

int KorvaneAudioProcessor::maximumLatencySamples() const noexcept
{
    const int maxResolution = truncatedInt (apvts.getParameterRange (ParamIDs::resolution).end);
    int latency = 0;
    for (const auto& row : kBlendModeRegistry)
        for (int resolution = 0; resolution <= maxResolution; ++resolution)
            latency = std::max (latency, blendProcessor.getRealtimeLatencySamples (row.mode, resolution));
    return latency;
}

// The latency of the largest frame a running Dial modulator can reach on the resolution (the
// spectral banks hold smaller frames back to it), so the host's compensation stays true while the
// order moves. Lock-free: the audio thread and the message thread work it out alike.
int KorvaneAudioProcessor::latencyForSettings() const noexcept
{
    const auto storedResolution = (float) truncatedInt (stored (ParamIDs::resolution));
    const int reach = truncatedInt (modulatedReach (ParamIDs::resolution, storedResolution));
    return blendProcessor.getRealtimeLatencySamples (currentBlendMode(), reach);
}

void KorvaneAudioProcessor::selectMode (int registryIndex)
{
    auto* mode = apvts.getParameter (ParamIDs::mode);
    if (mode == nullptr || registryIndex < 0 || registryIndex >= kNumBlendModes)
        return;
    mode->beginChangeGesture();
    mode->setValueNotifyingHost (mode->convertTo0to1 ((float) registryIndex));
    mode->endChangeGesture();
    latencyReporter.reportNow();
}

void KorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (isStandalone())
    {
        if (! renderStandaloneBlock (buffer))
        {
            publishModulatorsIdle();
            blendProcessor.markAllModesStale();
        }
        finishBlock (buffer);
    }
    else
    {
        processBlockPlugin (buffer);
        auto output = getBusBuffer (buffer, false, 0);
        finishBlock (output);
    }
}

void KorvaneAudioProcessor::finishBlock (juce::AudioBuffer<float>& output) noexcept
{
    outputLevel.store (peakOf (output), std::memory_order_relaxed);
    applyTourMasterIfNeeded (output);

    clipCaptureInUse.store (true);
    if (auto* capture = clipCapture.load())
        captureClipAudio (*capture, output);
    clipCaptureInUse.store (false);
}

// With its input bus disabled (a host may deactivate it) the effect hears silence, so its tails
// still ring out: the output channels, which the host need not have cleared, are silenced and
// stand in for the input, as a host's shared buffer would.
juce::AudioBuffer<float> KorvaneAudioProcessor::inputView (juce::AudioBuffer<float>& buffer)
{
    const auto* bus = getBus (true, 0);
    if (bus == nullptr || ! bus->isEnabled())
    {
        auto silence = getBusBuffer (buffer, false, 0);
        silence.clear();
        return silence;
    }
    auto view = getBusBuffer (buffer, true, 0);
    // Non-finite host samples would poison the engine's filters and delay lines.
    zeroNonFinite (view);
    return view;
}

void KorvaneAudioProcessor::feedInputDelay (const juce::AudioBuffer<float>& input)
{
    const int channels = std::min (input.getNumChannels(), inputDelay.numChannels());
    for (int c = 0; c < channels; ++c)
        inputDelay.write (c, input.getReadPointer (c), input.getNumSamples());
    inputDelay.advance (input.getNumSamples());
}

// Chunks never pass the prepared block size; should one (before any prepare), the engine finds the
// dry copy short and mixes with its input instead.
juce::AudioBuffer<float> KorvaneAudioProcessor::alignedDry (const juce::AudioBuffer<float>& inputChunk, int latency) noexcept
{
    const int n = std::min (inputChunk.getNumSamples(), dryScratch.getNumSamples());
    const int channels = std::min (inputChunk.getNumChannels(), dryScratch.getNumChannels());
    for (int c = 0; c < channels; ++c)
        inputDelay.process (c, inputChunk.getReadPointer (c), dryScratch.getWritePointer (c), n, latency);
    inputDelay.advance (n);
    return { dryScratch.getArrayOfWritePointers(), channels, 0, n };
}

void KorvaneAudioProcessor::processBlockPlugin (juce::AudioBuffer<float>& buffer)
{
    const auto input = inputView (buffer);
    const bool hasInput = input.getNumChannels() > 0 && buffer.getNumSamples() > 0;
    inputLevel.store (peakOf (input), std::memory_order_relaxed);
    audio2Level.store (0.0f, std::memory_order_relaxed);

    auto output = getBusBuffer (buffer, false, 0);
    const BlendMode mode = currentBlendMode();
    if (! hasInput || bypassesEngine (mode))
    {
        // Keeps the delayed copy of the input current for the mix and the host's bypass.
        feedInputDelay (input);
        copyInputToOutput (input, output);
        blendProcessor.markAllModesStale();
        return;
    }

    const auto generation = settingsGeneration.load();
    const auto clock = advanceModulatorClock (buffer.getNumSamples(), generation);
    processModulatedChunks (mode, input, output, clock, generation);
}

void KorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto input = inputView (buffer);
    auto output = getBusBuffer (buffer, false, 0);
    const int latency = latencyForSettings();
    // The meters keep showing what passes while the host bypasses the plug-in.
    inputLevel.store (peakOf (input), std::memory_order_relaxed);

    const int n = buffer.getNumSamples();
    const int channels = std::min (input.getNumChannels(), inputDelay.numChannels());
    if (channels < 1)
    {
        output.clear();
    }
    else
    {
        // The host compensates for the reported latency, so the dry signal is delayed by the same amount.
        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            if (c < channels)
                inputDelay.process (c, input.getReadPointer (c), output.getWritePointer (c), n, latency);
            else
                output.copyFrom (c, 0, output, channels - 1, 0, n);
        }
        inputDelay.advance (n);
    }
    blendProcessor.markAllModesStale();
    outputLevel.store (peakOf (output), std::memory_order_relaxed);
}

//==============================================================================
// Short chunks while a modulator moves or a resolution change is under way; otherwise as long as the
// engine was prepared for, since a host may pass a longer block than it announced.
int KorvaneAudioProcessor::chunkLength (BlendMode mode, const ModulatorClock& clock) const noexcept
{
    const int longest = std::max (preparedBlockSize, 1);
    return clock.anyTargetMoving() || resolutionChangePending (mode) ? std::min (kChunkSamples, longest) : longest;
}

bool KorvaneAudioProcessor::resolutionChangePending (BlendMode mode) const noexcept
{
    const int resolution = truncatedInt (stored (ParamIDs::resolution));
    const bool fading = blendProcessor.resolutionFadeState != 0;
    // Modes without a spectral bank never wait for one.
    switch ((int) mode)
    {
        case (int) BlendMode::VocoderDistorted:
        case (int) BlendMode::VocoderClassic:
            return fading || std::clamp (resolution, 0, 10) != blendProcessor.vcActiveResolution();
        case (int) BlendMode::VocoderFFT:
            return fading || std::clamp (resolution, 3, 12) != blendProcessor.vfActiveOrder();
        case (int) BlendMode::SpectralGate:
            return fading || std::clamp (resolution, 3, 12) != blendProcessor.sgActiveOrder();
        case (int) BlendMode::PhaseSwap:
            return fading || std::clamp (resolution, 3, 12) != blendProcessor.psActiveOrder();
        default:
            return false;
    }
}

void KorvaneAudioProcessor::processModulatedChunks (BlendMode mode, const juce::AudioBuffer<float>& input,
                                                    juce::AudioBuffer<float>& output, const ModulatorClock& clock,
                                                    std::uint32_t generation)
{
    const int n = output.getNumSamples();
    if (n < 1)
        return;

    const int longest = chunkLength (mode, clock);
    // The engine only reads its sources; the framework's views need writable pointers.
    auto* const* sources = const_cast<float* const*> (input.getArrayOfReadPointers());

    for (int offset = 0; offset < n; offset += longest)
    {
        const int length = std::min (longest, n - offset);
        const auto& settings = settingsForChunk (clock, offset, generation);
        auto params = settings.params;
        params.mixModulator.phase = clock.mix.phase + clock.mix.phaseIncrement * offset;
        params.mixModulator.phaseIncrement = clock.mix.phaseIncrement;
        params.lead.tempo = clock.tempo;

        const juce::AudioBuffer<float> inputChunk (sources, input.getNumChannels(), offset, length);
        const auto dryChunk = alignedDry (inputChunk, settings.latency);
        juce::AudioBuffer<float> outputChunk (output.getArrayOfWritePointers(), output.getNumChannels(), offset, length);
        blendProcessor.processRealtime (settings.mode, inputChunk, inputChunk, dryChunk, outputChunk, engineSampleRate, params);
    }

    modulators.publishOverrides (modOverrides);
}

// Settings read as a whole. While a settings batch is open, or when one opened or ended since the
// block began, the last settings read whole are kept, so the audio thread never runs a mixture of
// two sounds.
template <typename Settings, typename Read>
const Settings& KorvaneAudioProcessor::keptWhole (Settings& kept, std::uint32_t generation, Read&& read) noexcept
{
    if (openSettingsBatches.load() != 0)
        return kept;

    const Settings fresh = read();
    // An update that changes nothing, so it is ordered after the reads above: a batch that opened
    // while they ran has moved the count by then.
    if (settingsGeneration.fetch_add (0) == generation)
        kept = fresh;
    return kept;
}

// The settings of one chunk.
const KorvaneAudioProcessor::ChunkSettings& KorvaneAudioProcessor::settingsForChunk (const ModulatorClock& clock, int offset,
                                                                                 std::uint32_t generation) noexcept
{
    return keptWhole (wholeSettings, generation, [&]
    {
        modulators.refreshOverrides (clock, offset, modOverrides);
        auto read = readChunkSettings();
        read.params.mixModulator = clock.mix;
        return read;
    });
}

// What the modulator clock follows this block: a Random draw changes rates, sync and bars, and
// a block rendered meanwhile keeps the clock of the sound it renders.
const ModulatorClockSettings& KorvaneAudioProcessor::clockSettings (std::uint32_t generation) noexcept
{
    return keptWhole (wholeClockSettings, generation, [this] { return modulators.readClockSettings(); });
}

KorvaneAudioProcessor::ChunkSettings KorvaneAudioProcessor::readChunkSettings() const noexcept
{
    ChunkSettings settings { currentBlendMode(), latencyForSettings(), readBlendParams() };
    settings.params.reportedLatency = settings.latency;
    return settings;
}

KorvaneAudioProcessor::SettingsBatch::SettingsBatch (KorvaneAudioProcessor& p)
    : processor (p)
{
    processor.latencyReporter.holdReports();
    ++processor.openSettingsBatches;
    ++processor.settingsGeneration;
}

KorvaneAudioProcessor::SettingsBatch::~SettingsBatch()
{
    ++processor.settingsGeneration;
    --processor.openSettingsBatches;
    processor.latencyReporter.releaseReports();
}

//==============================================================================
double KorvaneAudioProcessor::getTailLengthSeconds() const
{
    // A running Dial modulator may push a dial past its stored value; the tail must cover the top of that swing.
    const auto reachable = [this] (const char* id) { return highestReachable (id); };
    const auto percent = [&reachable] (const char* id) { return (double) reachable (id) * 0.01; };
    const double frameSeconds = engineSampleRate > 0.0
                                    ? (double) (1 << std::clamp (truncatedInt (reachable (ParamIDs::resolution)), 0, 12)) / engineSampleRate
                                    : 0.0;
    switch ((int) currentBlendMode())
    {
        case (int) BlendMode::Delay:
            return feedbackRingOutSeconds (reachable (ParamIDs::dlyTime) * 0.001, percent (ParamIDs::dlyFeedback))
                 + (percent (ParamIDs::dlySpace) > 0.001 ? reverbRingOutSeconds (0.62) : 0.0);
        case (int) BlendMode::Helix:
            return feedbackRingOutSeconds (reachable (ParamIDs::hlxTime) * 0.001, std::min (percent (ParamIDs::hlxFeedback), 0.95))
                 + (percent (ParamIDs::hlxSpace) > 0.001 ? reverbRingOutSeconds (0.8) : 0.0);
        case (int) BlendMode::Resonator:
            return 0.04 * std::pow (200.0, std::clamp (percent (ParamIDs::rsnDecay), 0.0, 1.0));
        case (int) BlendMode::Lead:
            // The echo repeats at up to 1.2 s with a loop gain of 0.38, into a room of size 0.72.
            return feedbackRingOutSeconds (1.2, 0.38) + reverbRingOutSeconds (0.72);
        case (int) BlendMode::Scrub:
            return 0.6;
        case (int) BlendMode::FallingStars:
            return 0.45 + reachable (ParamIDs::starsDecay) * 0.001 + 0.003;
        case (int) BlendMode::Granular:
            return 1.0 + reachable (ParamIDs::granSize) * 0.001;
        case (int) BlendMode::Relay:
            return 5.0;
        case (int) BlendMode::VocoderFFT:
        case (int) BlendMode::VocoderDistorted:
            return 2.0 * frameSeconds + reachable (ParamIDs::vocRelease) * 0.001;
        case (int) BlendMode::SpectralGate:
            return 2.0 * frameSeconds;
        case (int) BlendMode::PhaseSwap:
            return 2.0 * frameSeconds + reachable (ParamIDs::psDelay) * 0.001;
        case (int) BlendMode::Math:
            return reachable (ParamIDs::mathDelay) * 0.001;
        case (int) BlendMode::Acid:
        case (int) BlendMode::Bandpass:
        case (int) BlendMode::Vowel:
            // Resonant filters ring briefly.
            return 0.2;
        default:
            return 0.0;
    }
}

float KorvaneAudioProcessor::highestReachable (const char* id) const noexcept
{
    float value = stored (id);
    // A host may have stored a non-finite value; the engine then runs the dial at its default.
    if (auto* parameter = apvts.getParameter (id); parameter != nullptr && ! std::isfinite (value))
        value = parameter->convertFrom0to1 (parameter->getDefaultValue());
    return modulatedReach (id, value);
}

// The larger of value and the top of the swing of any running Dial modulator on the parameter.
float KorvaneAudioProcessor::modulatedReach (const char* id, float value) const noexcept
{
    for (int target = kFirstDialTarget; target < kFirstDialTarget + kNumDialSlots; ++target)
    {
        if (! modulatorRunning (target))
            continue;
        // The modulated value grows with the step value, and no shape passes the pattern's largest step.
        float largestStep = -1.0f;
        for (int step = 0; step < kNumSteps; ++step)
            largestStep = std::max (largestStep, getStepValue (target, step));
        const auto modulated = modOverrideForStep (target, largestStep);
        if (modulated.paramId != nullptr && std::strcmp (modulated.paramId, id) == 0)
            value = std::max (value, modulated.value);
    }
    return value;
}

//==============================================================================
// The modulator services and the first preset. The standalone player, the tour loudness stage
// and the clip capture have units of their own beside this one.

bool KorvaneAudioProcessor::modulatorRunning (int modulator) const noexcept
{
    return modulators.modulatorRunning (modulator);
}

SmoothingShape KorvaneAudioProcessor::currentSmoothingShape() const noexcept
{
    return modulators.currentSmoothingShape();
}

float KorvaneAudioProcessor::modSwing (int modulator) const noexcept
{
    return modulators.modSwing (modulator);
}

ModulatorClock KorvaneAudioProcessor::advanceModulatorClock (int numSamples, std::uint32_t generation) noexcept
{
    return modulators.advance (clockSettings (generation), HostTiming::fromPlayHead (getPlayHead()), engineSampleRate, numSamples);
}

ModOverride KorvaneAudioProcessor::resolveModOverride (int target, double phase) const noexcept
{
    return modulators.resolveModOverride (target, phase);
}

ModOverride KorvaneAudioProcessor::modOverrideForStep (int target, float stepValue) const noexcept
{
    return modulators.modOverrideForStep (target, stepValue);
}

float KorvaneAudioProcessor::modulatedValueForStep (int target, float stepValue) const noexcept
{
    return modulators.modulatedValueForStep (target, stepValue);
}

void KorvaneAudioProcessor::publishModulatorsIdle() noexcept
{
    modulators.publishModulatorsIdle (modOverrides);
}

// A new instance starts with the first factory preset.
void KorvaneAudioProcessor::applyFirstPreset()
{
    presetManager.applyByIndex (0);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneAudioProcessor();
}

//==============================================================================
// Engine settings for the current moment: every field from the parameter of the same id, where
// an override slot naming that id wins.

BlendParams KorvaneAudioProcessor::readBlendParams() const noexcept
{
    BlendParams p;
    p.vocoder = readVocoderParams();
    p.fm = readFMParams();
    p.math = readMathParams();
    p.sidechain = readSidechainParams();
    p.freqSplice = readFreqSpliceParams();
    p.am = readAMParams();
    p.spectralGate = readSpectralGateParams();
    p.phaseSwap = readPhaseSwapParams();
    p.binInterleave = readBinInterleaveParams();
    p.probabilistic = readProbabilisticParams();
    p.waveshape = readWaveshapeParams();
    p.scrub = readScrubParams();
    p.relay = readRelayParams();
    p.fallingStars = readFallingStarsParams();
    p.granular = readGranularParams();
    p.drive = readDriveParams();
    p.lead = readLeadParams();
    p.delay = readDelayParams();
    p.resonator = readResonatorParams();
    p.helix = readHelixParams();
    p.acid = readAcidParams();
    p.vowel = readVowelParams();
    p.crush = readCrushParams();
    p.bandpass = readBandpassParams();
    p.loophole = readLoopholeParams();
    p.output = readOutputMixParams();
    return p;
}

VocoderParams KorvaneAudioProcessor::readVocoderParams() const noexcept
{
    using namespace ParamIDs;
    return { truncatedInt (readRawParam (resolution)), readRawParam (vocAttack), readRawParam (vocRelease),
             readRawParam (hfEmphasis), readRawParam (vocDrive) * 0.01f };
}

FMParams KorvaneAudioProcessor::readFMParams() const noexcept
{
    return { readRawParam (ParamIDs::fmDepth), readRawParam (ParamIDs::fmFeedback) };
}

MathParams KorvaneAudioProcessor::readMathParams() const noexcept
{
    using namespace ParamIDs;
    return { currentMathOp(), readRawParam (mathBalance), readRawParam (mathRectify), readRawParam (mathTame),
             readRawParam (mathDrive), readRawParam (mathBody), readRawParam (mathTilt), readRawParam (mathDelay) };
}

SidechainParams KorvaneAudioProcessor::readSidechainParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (scAttack), readRawParam (scRelease), readRawParam (scThreshold), readRawParam (scDepth) };
}

FreqSpliceParams KorvaneAudioProcessor::readFreqSpliceParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (fsCrossover), readRawParam (fsWidth), readRawParam (fsTilt), readRawParam (fsLFORate) };
}

AMParams KorvaneAudioProcessor::readAMParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (amDepth), readRawParam (amDCOffset), readRawParam (amLFORate), readRawParam (amTrack),
             readRawParam (amStereo) };
}

SpectralGateParams KorvaneAudioProcessor::readSpectralGateParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (sgThreshold), readRawParam (sgTilt), readRawParam (sgDistortion),
             truncatedInt (readRawParam (resolution)) };
}

PhaseSwapParams KorvaneAudioProcessor::readPhaseSwapParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (psAmount), readRawParam (psTilt), readRawParam (psDelay),
             truncatedInt (readRawParam (resolution)) };
}

BinInterleaveParams KorvaneAudioProcessor::readBinInterleaveParams() const noexcept
{
    using namespace ParamIDs;
    return { 1 << std::clamp (truncatedInt (readRawParam (biChunk)), 0, 3), readRawParam (biTilt),
             readRawParam (biDelay), truncatedInt (readRawParam (resolution)) };
}

ProbabilisticParams KorvaneAudioProcessor::readProbabilisticParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (probBias), readRawParam (probHold), readRawParam (probStereo), readRawParam (probCrossfade) };
}

WaveshapeParams KorvaneAudioProcessor::readWaveshapeParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (wsWindow), readRawParam (wsDrive), readRawParam (wsSmoothing) };
}

ScrubParams KorvaneAudioProcessor::readScrubParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (scrubScale), readRawParam (scrubBias), readRawParam (scrubSmoothing) };
}

RelayParams KorvaneAudioProcessor::readRelayParams() const noexcept
{
    using namespace ParamIDs;
    // The top of the range picks a random pattern each chunk.
    const int pattern = relayPatternIndexFor (readRawParam (relayPulse));
    return { pattern, pattern >= relayPatternCount(), readRawParam (relayTime), readRawParam (relayCrossfade),
             readRawParam (relayFreeze), readRawParam (relayStereo) };
}

FallingStarsParams KorvaneAudioProcessor::readFallingStarsParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (starsDecay), readRawParam (starsBias), readRawParam (starsRate), readRawParam (starsSpread),
             readRawParam (starsFilter) };
}

GranularParams KorvaneAudioProcessor::readGranularParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (granSize), readRawParam (granDensity), readRawParam (granBias), readRawParam (granPitch),
             readRawParam (granSpread) };
}

DriveParams KorvaneAudioProcessor::readDriveParams() const noexcept
{
    using namespace ParamIDs;
    // The engine sets the shape from the mode.
    return { 0, readRawParam (drvAmount), readRawParam (drvCrush), readRawParam (drvTone), readRawParam (drvBias),
             readRawParam (drvSymmetry), readRawParam (drvBuzz), readRawParam (drvBite) };
}

LeadParams KorvaneAudioProcessor::readLeadParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (leadDrive), readRawParam (leadTone), readRawParam (leadComp), readRawParam (leadVib),
             readRawParam (leadSpace), 120.0 };
}

DelayParams KorvaneAudioProcessor::readDelayParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (dlyTime), readRawParam (dlyFeedback), readRawParam (dlyDrive), readRawParam (dlyTone),
             readRawParam (dlySpace) };
}

ResonatorParams KorvaneAudioProcessor::readResonatorParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (rsnPitch), readRawParam (rsnDecay), readRawParam (rsnDrive), readRawParam (rsnDamp),
             readRawParam (rsnSpread) };
}

HelixParams KorvaneAudioProcessor::readHelixParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (hlxTime), readRawParam (hlxFeedback), readRawParam (hlxPitch), readRawParam (hlxDrive),
             readRawParam (hlxSpace) };
}

AcidParams KorvaneAudioProcessor::readAcidParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (acdCutoff), readRawParam (acdReso), readRawParam (acdDrive), readRawParam (acdTrack),
             readRawParam (acdDecay) };
}

VowelParams KorvaneAudioProcessor::readVowelParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (vowAEIOU), readRawParam (vowThroat), readRawParam (vowDrive), readRawParam (vowPeak),
             readRawParam (vowAir) };
}

CrushParams KorvaneAudioProcessor::readCrushParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (crsRate), readRawParam (crsBits), readRawParam (crsDrive), readRawParam (crsTone),
             readRawParam (crsJitter) };
}

BandpassParams KorvaneAudioProcessor::readBandpassParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (bpfRate1), readRawParam (bpfRate2), readRawParam (bpfRate3), readRawParam (bpfDrive),
             readRawParam (bpfStereo) };
}

LoopholeParams KorvaneAudioProcessor::readLoopholeParams() const noexcept
{
    using namespace ParamIDs;
    return { readRawParam (lphLow), readRawParam (lphHigh), readRawParam (lphReso), readRawParam (lphDrive) };
}

OutputMixParams KorvaneAudioProcessor::readOutputMixParams() const noexcept
{
    using namespace ParamIDs;
    // The Mix modulator moves "morph" per sample inside the engine, and the clip ceiling is never modulated.
    return { stored (morph), readRawParam (fxLowCut), readRawParam (heat), readRawParam (fxHiCut),
             readRawParam (dynamics), readRawParam (dynRelease), stored (clipCeilingDb), readRawParam (outputVolDb) };
}
