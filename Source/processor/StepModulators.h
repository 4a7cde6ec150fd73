#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "engine/BlendParams.h"
#include "processor/DialSlots.h"
#include "processor/ParameterLayout.h"

// One override slot: a modulator's value for a parameter, used instead of the stored value.
// Ids are compared by their text, never by address.
struct ModOverride
{
    const char* paramId = nullptr; // null: slot empty
    float value = 0.0f;
};

namespace StepModulation
{
    constexpr int kNumModulators = ParamIDs::kNumModulators;
    constexpr int kNumSteps = 16;

    using Row = std::array<float, kNumSteps>;
    using OverrideSlots = std::array<ModOverride, kNumModulators>;

    // Every way into the step store goes through this: a pattern value is finite and in -1..1.
    float sanitizeStepValue (float value) noexcept;
}

// The 12 x 16 step values, shared lock-free between the editor, preset and state code and the audio thread.
class StepStore
{
public:
    float get (int modulator, int step) const noexcept;
    void set (int modulator, int step, float value) noexcept;
    StepModulation::Row row (int modulator) const noexcept;

private:
    std::array<std::array<std::atomic<float>, StepModulation::kNumSteps>, StepModulation::kNumModulators> values {};
};

// The host transport as the modulator clock needs it, with the defaults for whatever the host leaves out.
struct HostTiming
{
    double numerator = 4.0;
    double denominator = 4.0;
    double bpm = 120.0;
    double ppq = -1.0;
    bool playing = false;

    static HostTiming fromPlayHead (const juce::AudioPlayHead* playHead) noexcept;
    bool clockValid() const noexcept;
    // Tempo for tempo-following engine stages: the host's when usable, else 120.
    double tempoOr120() const noexcept;
    double quarterNotesPerBar() const noexcept;
};

// What the modulator clock follows, read as one: while a settings batch is open the audio thread
// advances the clock from the last of these it read whole, as it renders the engine's settings.
struct ModulatorClockSettings
{
    struct Modulator
    {
        bool running = false;
        bool sync = false;
        float rate = 0.0f;
        // A synced cycle's length in bars (the bars choice over the divider).
        double cycleBars = 1.0;
    };

    std::array<Modulator, StepModulation::kNumModulators> modulators {};
};

// What the clock hands to the chunk loop for one block.
struct ModulatorClock
{
    RealtimeStepData mix;
    std::array<double, StepModulation::kNumModulators> phase {};
    std::array<double, StepModulation::kNumModulators> increment {};
    std::array<bool, StepModulation::kNumModulators> running {};
    double tempo = 120.0;

    // Any of targets 1..11 moving within the block, so the block must be cut into short chunks.
    bool anyTargetMoving() const noexcept;
};

// Values the audio thread publishes for the user interface; owned by the processor.
struct ModulatorPublication
{
    std::array<std::atomic<double>, StepModulation::kNumModulators>& modPhase;
    std::array<std::atomic<float>, StepModulation::kNumModulators>& liveModValue;
    std::array<std::atomic<bool>, StepModulation::kNumModulators>& liveModActive;
};

// The twelve step modulators: their clock, the override each one makes of its target, and the
// values shown to the user. Parameters are resolved once at construction, so nothing here looks up
// a parameter by name, allocates or locks while audio runs.
class StepModulators
{
public:
    StepModulators (juce::AudioProcessorValueTreeState& parameters, const StepStore& steps,
                    ModulatorPublication published);

    // Any thread: what the clock follows now.
    ModulatorClockSettings readClockSettings() const noexcept;
    // Audio thread, once per processed block: phases, increments and running flags of all twelve,
    // the Mix modulator's per-sample data, and the Mix modulator's published value.
    ModulatorClock advance (const ModulatorClockSettings& settings, const HostTiming& host, double sampleRate,
                            int numSamples) noexcept;
    // The same for the standalone player, whose own clock counts `clockSamples` at `bpm` in 4/4.
    // A modulator that does not move does not act there.
    ModulatorClock advanceStandalone (const ModulatorClockSettings& settings, juce::int64 clockSamples, double bpm,
                                      double sampleRate, int numSamples) noexcept;
    // Samples in one cycle of a modulator on the standalone clock; 0 when the rate is unusable.
    juce::int64 standaloneCycleSamples (int modulator, double bpm, double sampleRate) const noexcept;
    // Audio thread, per chunk: the override slots of targets 1..11 at the chunk's offset in the block.
    void refreshOverrides (const ModulatorClock& clock, int offset, StepModulation::OverrideSlots& slots) const noexcept;
    // Audio thread, after the last chunk: what the slots hold becomes the targets' live values.
    void publishOverrides (const StepModulation::OverrideSlots& slots) noexcept;
    // Audio thread, while nothing runs through the engine: empties the slots and shows where the targets would sit.
    void publishModulatorsIdle (StepModulation::OverrideSlots& slots) noexcept;

    // Any thread.
    bool modulatorRunning (int modulator) const noexcept;
    SmoothingShape currentSmoothingShape() const noexcept;
    float modSwing (int modulator) const noexcept;
    ModOverride resolveModOverride (int target, double phase) const noexcept;
    ModOverride modOverrideForStep (int target, float stepValue) const noexcept;
    float modulatedValueForStep (int target, float stepValue) const noexcept;

private:
    struct Param
    {
        const std::atomic<float>* raw = nullptr;
        const juce::RangedAudioParameter* parameter = nullptr;

        float load() const noexcept;
    };

    struct Target
    {
        const char* id = nullptr;
        Param param;
    };

    struct ModulatorParams
    {
        Param on, sync, rate, bars, divider, smoothing, depth;
    };

    static Param find (juce::AudioProcessorValueTreeState& parameters, const juce::String& id);
    Target targetFor (int target) const noexcept;
    bool modsEnabled() const noexcept;
    float smoothingOf (int modulator) const noexcept;
    float depthOf (int modulator) const noexcept;
    float stepValueAt (int modulator, double phase) const noexcept;
    float mixForStep (float stepValue) const noexcept;
    void publishMix (const RealtimeStepData& mix) noexcept;
    void setPhase (ModulatorClock& clock, int modulator, double phase, double increment, int numSamples) noexcept;
    void finishClock (ModulatorClock& clock) noexcept;
    double cycleBars (int modulator) const noexcept;

    const StepStore& steps;
    ModulatorPublication published;
    std::array<double, StepModulation::kNumModulators> freePhase {};

    Param modsEnabledParam, smoothShapeParam, morphParam, modeParam;
    std::array<ModulatorParams, StepModulation::kNumModulators> modulators;
    std::array<Target, StepModulation::kNumModulators> fixedTargets;
    std::array<std::array<Target, kNumDialSlots>, kNumBlendModes> dialTargets;
};
