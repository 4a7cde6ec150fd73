/*
 * Turns 16-step patterns into moving parameter values, block by block. The readings from
 * readClockSettings and the transport go into advance or advanceStandalone, which fix each
 * modulator's phase and per-sample increment for the block and fill the data for modulator 0.
 * refreshOverrides then samples the patterns at a chunk's offset and swings each target around its
 * stored parameter value, and publishOverrides shows the result once the chunks are done. When
 * nothing is processed, publishModulatorsIdle takes the place of that whole sequence. Between
 * blocks the clock lives in two places: freePhase, where a free-running modulator continues, and
 * the published phases, where a halted one holds.
 */
#include "processor/StepModulators.h"

#include "engine/StepPattern.h"

#include <algorithm>
#include <cmath>

using namespace StepModulation;

namespace
{
    constexpr int kNumBarsChoices = (int) std::size (barsTable);
    // Target numbers index the tables below, so these constants must keep step with
    // kFixedTargetIds: 9 and 10 are the positions of the two cut filters there, and the entries
    // from 3 to 7 are null because they belong to the dials.
    constexpr int kFirstDialTarget = 3;
    constexpr int kLowCutTarget = 9;
    constexpr int kHiCutTarget = 10;

    // The parameter each target moves; the dial targets follow the current mode instead.
    constexpr const char* kFixedTargetIds[kNumModulators] = {
        nullptr, ParamIDs::heat, ParamIDs::dynamics, nullptr, nullptr, nullptr, nullptr, nullptr,
        ParamIDs::dynRelease, ParamIDs::fxLowCut, ParamIDs::fxHiCut, ParamIDs::outputVolDb
    };

    bool isDialTarget (int target) noexcept
    {
        return target >= kFirstDialTarget && target < kFirstDialTarget + kNumDialSlots;
    }

    // Brings a phase into 0 up to but not including 1, also from below: 2.25 and -0.75 both give
    // 0.25.
    double wrapPhase (double phase) noexcept
    {
        if (! std::isfinite (phase))
            return 0.0;
        // A tiny negative phase such as -1e-20 rounds to exactly 1.0 in this subtraction, which
        // would lie past the last step, so it becomes 0.
        const double wrapped = phase - std::floor (phase);
        return wrapped < 1.0 ? wrapped : 0.0;
    }

    float unitFromPercent (float percent) noexcept
    {
        return std::isfinite (percent) ? std::clamp (percent * 0.01f, 0.0f, 1.0f) : 0.0f;
    }

    // A choice parameter's index, truncated; -1 when the value is unusable.
    int choiceIndex (float raw) noexcept
    {
        // The clamp comes before the cast because converting a float that does not fit an int is
        // undefined. The upper bound only has to exceed any real choice; callers still check the
        // index against their own table.
        return std::isfinite (raw) ? (int) std::clamp (raw, -1.0f, 1000.0f) : -1;
    }

    // An unusable value falls to the low end of the range, since std::clamp would pass NaN
    // through.
    float withinRange (float value, float lo, float hi) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, lo, hi) : lo;
    }

    // Moves a value toward one end of its range by a step value in -1..1: the swing is the depth
    // times the larger headroom, but never passes the end the step points to.
    float swingWithin (float value, float lo, float hi, float stepValue, float depth) noexcept
    {
        const float up = std::max (hi - value, 0.0f);
        const float down = std::max (value - lo, 0.0f);
        // With value 30 in 0..100 and depth 0.5, the larger headroom is 70, so the swing is 35.
        // Step 1 gives 65. Step -1 is limited to the 30 available below and lands on 0, and step
        // -0.5 gives 15.
        const float amount = std::min (depth * std::max (up, down), stepValue < 0.0f ? down : up);
        return std::clamp (value + stepValue * amount, lo, hi);
    }

    bool validIndex (int modulator) noexcept
    {
        return modulator >= 0 && modulator < kNumModulators;
    }

    // Samples in a synced cycle of the given bars of 4/4 on the standalone clock; 0 when unusable.
    juce::int64 cycleSamples (double bars, double bpm, double sampleRate) noexcept
    {
        if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || ! std::isfinite (bpm) || bpm <= 0.0)
            return 0;
        // One bar at 120 bpm and 48000 Hz is 0.5 s * 48000 * 4 = 96000 samples. Rounding to whole
        // samples lets the caller take an exact integer remainder. A default HostTiming supplies
        // the 4/4 bar.
        return std::llround (60.0 / bpm * sampleRate * (bars * HostTiming {}.quarterNotesPerBar()));
    }
}

float StepModulation::sanitizeStepValue (float value) noexcept
{
    return std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

//==============================================================================
float StepStore::get (int modulator, int step) const noexcept
{
    // An index outside the table reads as 0, the step value that leaves a target where it is
    // stored.
    if (! validIndex (modulator) || step < 0 || step >= kNumSteps)
        return 0.0f;
    return values[(size_t) modulator][(size_t) step].load (std::memory_order_relaxed);
}

void StepStore::set (int modulator, int step, float value) noexcept
{
    if (validIndex (modulator) && step >= 0 && step < kNumSteps)
        values[(size_t) modulator][(size_t) step].store (sanitizeStepValue (value), std::memory_order_relaxed);
}

// Each step is loaded on its own, so a row read during an edit may hold old and new steps side by
// side, though no single value is ever torn.
Row StepStore::row (int modulator) const noexcept
{
    Row row {};
    for (int s = 0; s < kNumSteps; ++s)
        row[(size_t) s] = get (modulator, s);
    return row;
}

//==============================================================================
HostTiming HostTiming::fromPlayHead (const juce::AudioPlayHead* playHead) noexcept
{
    // Whatever the host does not report keeps its default. The default ppq of -1 with playing
    // false makes clockValid fail, so a missing play head or position stops synced modulators
    // instead of sending them to phase 0.
    HostTiming timing;
    if (playHead == nullptr)
        return timing;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return timing;

    if (const auto signature = position->getTimeSignature())
    {
        timing.numerator = signature->numerator;
        timing.denominator = signature->denominator;
    }
    if (const auto bpm = position->getBpm())
        timing.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition())
        timing.ppq = *ppq;
    timing.playing = position->getIsPlaying();
    return timing;
}

// A negative position, as some hosts report during a count-in, counts as invalid just like a
// missing one, so synced modulators hold until the song position reaches 0.
bool HostTiming::clockValid() const noexcept
{
    return playing && std::isfinite (ppq) && ppq >= 0.0 && std::isfinite (bpm) && bpm > 0.0;
}

double HostTiming::tempoOr120() const noexcept
{
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
}

double HostTiming::quarterNotesPerBar() const noexcept
{
    // A host may report a broken signature; such a bar counts as 4/4 rather than stalling the clock.
    const auto usable = [] (double x) { return std::isfinite (x) && x > 0.0 ? x : 4.0; };
    // Converts the signature to quarter notes: 6/8 gives 6 * (4 / 8) = 3.
    return usable (numerator) * (4.0 / usable (denominator));
}

// Modulator 0 is left out because its movement travels as per-sample data in the mix. A target
// that runs but is held has increment 0 and needs no cutting either, as its value is the same
// throughout the block.
bool ModulatorClock::anyTargetMoving() const noexcept
{
    for (int t = 1; t < kNumModulators; ++t)
        if (running[(size_t) t] && increment[(size_t) t] > 0.0)
            return true;
    return false;
}

//==============================================================================
float StepModulators::Param::load() const noexcept
{
    // A parameter that was not found reads as 0, so a missing switch counts as off and a missing
    // choice as its first entry.
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
}

StepModulators::Param StepModulators::find (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return { parameters.getRawParameterValue (id), parameters.getParameter (id) };
}

// Both the step store and the arrays behind the publication are held by reference, so they must
// outlive this object.
StepModulators::StepModulators (juce::AudioProcessorValueTreeState& parameters, const StepStore& stepStore,
                                ModulatorPublication publication)
    : steps (stepStore),
      published (publication),
      modsEnabledParam (find (parameters, ParamIDs::modsEnabled)),
      smoothShapeParam (find (parameters, ParamIDs::smoothShape)),
      morphParam (find (parameters, ParamIDs::morph)),
      modeParam (find (parameters, ParamIDs::mode))
{
    for (int m = 0; m < kNumModulators; ++m)
    {
        const auto param = [&] (ParamIDs::ModulatorIds& ids) { return find (parameters, ids[m]); };
        // The values are assigned by position, so this order must match the member order of
        // ModulatorParams. All of them are the same type, and a swapped pair would compile without
        // complaint.
        modulators[(size_t) m] = { param (ParamIDs::seqEnabledFor), param (ParamIDs::modSyncFor), param (ParamIDs::modRateFor),
                                   param (ParamIDs::seqBarsFor), param (ParamIDs::seqDivFor), param (ParamIDs::smoothingFor),
                                   param (ParamIDs::modDepthFor) };

        // Null entries leave an empty target, which modOverrideForStep answers with an empty
        // override.
        if (const char* id = kFixedTargetIds[m])
            fixedTargets[(size_t) m] = { id, find (parameters, id) };
    }

    // Dial targets are resolved for every mode in advance, so a mode change while audio runs only
    // selects another row. The ids are kept as bare pointers and need storage that lasts as long
    // as this object.
    for (size_t row = 0; row < kBlendModeRegistry.size(); ++row)
    {
        for (int slot = 0; slot < kNumDialSlots; ++slot)
        {
            const auto info = dialSlotInfoForMode (kBlendModeRegistry[row].mode, kBlendModeRegistry[row].mathOp, slot);
            if (info.paramId != nullptr)
                dialTargets[row][(size_t) slot] = { info.paramId, find (parameters, info.paramId) };
        }
    }
}

//==============================================================================
ModulatorClockSettings StepModulators::readClockSettings() const noexcept
{
    ModulatorClockSettings settings;
    for (int m = 0; m < kNumModulators; ++m)
    {
        const auto& params = modulators[(size_t) m];
        // The running flag already combines the global switch with the modulator's own, so the
        // clock needs no further parameter reads to decide who runs.
        settings.modulators[(size_t) m] = { modulatorRunning (m), params.sync.load() > 0.5f, params.rate.load(), cycleBars (m) };
    }
    return settings;
}

// Phases advance for stopped modulators too; only the running flag tells them apart. One switched
// on later therefore joins at the position it would have had.
ModulatorClock StepModulators::advance (const ModulatorClockSettings& settings, const HostTiming& host, double sampleRate,
                                        int numSamples) noexcept
{
    ModulatorClock clock;
    clock.tempo = host.tempoOr120();
    const double sr = std::isfinite (sampleRate) ? sampleRate : 0.0;
    const bool hostValid = host.clockValid();

    for (int m = 0; m < kNumModulators; ++m)
    {
        const auto index = (size_t) m;
        const auto& modulator = settings.modulators[index];
        double phase = freePhase[index];
        double increment = 0.0;

        // A free modulator also comes here when the sample rate is unusable, which keeps the
        // division by sr below away from zero and lets it hold its phase.
        if (modulator.sync || sr <= 0.0)
        {
            const double cycle = modulator.cycleBars * host.quarterNotesPerBar();
            if (cycle > 0.0 && hostValid && sr > 0.0)
            {
                // The cycle is in quarter notes. With a cycle of 4, ppq 10 gives 2.5 and so phase
                // 0.5; at 120 bpm and 48000 Hz the increment is 2 / 48000 / 4, one cycle in 96000
                // samples. Deriving the phase from the song position on each block makes it follow
                // loops and jumps.
                phase = wrapPhase (host.ppq / cycle);
                increment = (host.bpm / 60.0) / sr / cycle;
            }
            else
            {
                // Transport stopped or unknown: hold where the modulator last stood.
                phase = published.modPhase[index].load (std::memory_order_relaxed);
            }
        }
        else
        {
            // The rate is in cycles per second, so 2 Hz at 48000 Hz passes through the pattern
            // once in 24000 samples.
            increment = std::isfinite (modulator.rate) ? modulator.rate / sr : 0.0;
        }

        setPhase (clock, m, phase, increment, numSamples);
        // Unlike in advanceStandalone, a running modulator stays running while held, so its target
        // keeps the value of the step it stopped on.
        clock.running[index] = modulator.running;
    }

    // Has to follow the loop, because it copies the phase, increment and running flag of modulator
    // 0 out of the clock.
    finishClock (clock);
    return clock;
}

ModulatorClock StepModulators::advanceStandalone (const ModulatorClockSettings& settings, juce::int64 clockSamples,
                                                  double bpm, double sampleRate, int numSamples) noexcept
{
    ModulatorClock clock;
    clock.tempo = bpm;
    const double sr = std::isfinite (sampleRate) ? sampleRate : 0.0;

    for (int m = 0; m < kNumModulators; ++m)
    {
        const auto index = (size_t) m;
        const auto& modulator = settings.modulators[index];
        double phase = freePhase[index];
        double increment = sr > 0.0 && std::isfinite (modulator.rate) ? modulator.rate / sr : 0.0;

        if (modulator.sync)
        {
            // Whole samples into the cycle, so the phase stays exact however long the player runs.
            if (const auto cycle = cycleSamples (modulator.cycleBars, bpm, sr); cycle > 0)
            {
                // With a cycle of 96000 samples, clock position 240000 leaves a remainder of 48000
                // and so phase 0.5. Negative positions count as 0, since % would otherwise give a
                // negative phase.
                phase = (double) (std::max<juce::int64> (clockSamples, 0) % cycle) / (double) cycle;
                increment = 1.0 / (double) cycle;
            }
            else
            {
                phase = published.modPhase[index].load (std::memory_order_relaxed);
                increment = 0.0;
            }
        }

        setPhase (clock, m, phase, increment, numSamples);
        clock.running[index] = modulator.running && increment > 0.0;
    }

    finishClock (clock);
    return clock;
}

// The modulator number is clamped before cycleBars indexes with it, so a number out of range
// answers for the nearest modulator.
juce::int64 StepModulators::standaloneCycleSamples (int modulator, double bpm, double sampleRate) const noexcept
{
    return cycleSamples (cycleBars (std::clamp (modulator, 0, kNumModulators - 1)), bpm, sampleRate);
}

void StepModulators::setPhase (ModulatorClock& clock, int modulator, double phase, double increment, int numSamples) noexcept
{
    const auto index = (size_t) modulator;
    // The published phase is the one at the start of the block, while freePhase below is the one
    // at its end. A hold reads the published phase back, so repeated held blocks stay put.
    published.modPhase[index].store (phase, std::memory_order_relaxed);
    // A synced modulator leaves its free phase where its synced phase ends, so a switch to free
    // running continues from there.
    freePhase[index] = wrapPhase (phase + increment * std::max (numSamples, 0));
    clock.phase[index] = phase;
    clock.increment[index] = increment;
}

// Samples the steps, smoothing, shape and depth of modulator 0 once, so they stay constant for the
// whole block while its phase moves per sample.
void StepModulators::finishClock (ModulatorClock& clock) noexcept
{
    auto& mix = clock.mix;
    mix.enabled = clock.running[0];
    mix.steps = steps.row (0);
    mix.smoothing = smoothingOf (0);
    mix.swing = 0.0f;
    mix.shape = currentSmoothingShape();
    mix.phase = clock.phase[0];
    mix.phaseIncrement = clock.increment[0];
    mix.depth = depthOf (0);
    publishMix (mix);
}

double StepModulators::cycleBars (int modulator) const noexcept
{
    const auto& params = modulators[(size_t) modulator];
    const int barsIndex = choiceIndex (params.bars.load());
    const double bars = barsIndex >= 0 && barsIndex < kNumBarsChoices ? barsTable[barsIndex] : 1.0;
    // The divider choice counts from 0, so index 0 divides by 1 and index 3 by 4: a table entry of
    // 2 bars then gives a cycle of half a bar. An unusable index also divides by 1, which rules
    // out a division by zero.
    const double divider = std::max (choiceIndex (params.divider.load()), 0) + 1;
    return bars / divider;
}

void StepModulators::refreshOverrides (const ModulatorClock& clock, int offset, OverrideSlots& slots) const noexcept
{
    // Slot 0 stays empty because modulator 0 acts through the clock's mix, not through an
    // override.
    slots[0] = {};
    for (int t = 1; t < kNumModulators; ++t)
    {
        const auto index = (size_t) t;
        // From phase 0.25 with an increment of 1/96000, a chunk at offset 960 is sampled at 0.26.
        // A modulator that is not running gets an empty slot, which clears what an earlier chunk
        // or block left there.
        slots[index] = clock.running[index]
                         ? resolveModOverride (t, clock.phase[index] + clock.increment[index] * offset)
                         : ModOverride {};
    }
}

void StepModulators::publishOverrides (const OverrideSlots& slots) noexcept
{
    // Starts at 1 because publishMix writes entry 0.
    for (size_t t = 1; t < (size_t) kNumModulators; ++t)
    {
        published.liveModActive[t].store (slots[t].paramId != nullptr, std::memory_order_relaxed);
        published.liveModValue[t].store (slots[t].value, std::memory_order_relaxed);
    }
}

void StepModulators::publishModulatorsIdle (OverrideSlots& slots) noexcept
{
    // Overrides from the last processed block must not linger, or they would still replace stored
    // values when processing resumes.
    slots.fill ({});

    RealtimeStepData mix;
    mix.enabled = modsEnabled() && modulators[0].on.load() > 0.5f;
    mix.steps = steps.row (0);
    mix.smoothing = smoothingOf (0);
    mix.shape = currentSmoothingShape();
    mix.phase = published.modPhase[0].load (std::memory_order_relaxed);
    // When modulator 0 is off only its flag is cleared; the last live value stays behind and means
    // nothing without the flag.
    if (mix.enabled)
        publishMix (mix);
    else
        published.liveModActive[0].store (false, std::memory_order_relaxed);

    // Where the targets would sit; the slots themselves stay empty while nothing is processed.
    OverrideSlots wouldBe {};
    // Phases are read but not advanced, so the display stays at the last position yet still
    // follows edits to steps, depth and stored values.
    for (int t = 1; t < kNumModulators; ++t)
        if (modulatorRunning (t))
            wouldBe[(size_t) t] = resolveModOverride (t, published.modPhase[(size_t) t].load (std::memory_order_relaxed));
    publishOverrides (wouldBe);
}

// The published value is the resulting morph position in 0..100, not the raw step value.
void StepModulators::publishMix (const RealtimeStepData& mix) noexcept
{
    const float v = sampleStepPattern (mix.steps, mix.phase, mix.smoothing, mix.swing, mix.shape);
    published.liveModActive[0].store (mix.enabled, std::memory_order_relaxed);
    published.liveModValue[0].store (mixForStep (v), std::memory_order_relaxed);
}

//==============================================================================
bool StepModulators::modsEnabled() const noexcept
{
    return modsEnabledParam.load() > 0.5f;
}

bool StepModulators::modulatorRunning (int modulator) const noexcept
{
    // The index check must come first, as it guards the array access at the end.
    return validIndex (modulator) && modsEnabled() && modulators[(size_t) modulator].on.load() > 0.5f;
}

SmoothingShape StepModulators::currentSmoothingShape() const noexcept
{
    // An unusable reading becomes -1 and is raised to 0, and anything above 2 becomes 2, so the
    // cast always receives 0, 1 or 2.
    return static_cast<SmoothingShape> (std::clamp (choiceIndex (smoothShapeParam.load()), 0, 2));
}

float StepModulators::modSwing (int) const noexcept
{
    return 0.0f;
}

float StepModulators::smoothingOf (int modulator) const noexcept
{
    return unitFromPercent (modulators[(size_t) modulator].smoothing.load());
}

float StepModulators::depthOf (int modulator) const noexcept
{
    return unitFromPercent (modulators[(size_t) modulator].depth.load());
}

float StepModulators::stepValueAt (int modulator, double phase) const noexcept
{
    return sampleStepPattern (steps.row (modulator), phase, smoothingOf (modulator), 0.0f, currentSmoothingShape());
}

// With morph 40 and depth 50 %, the larger headroom is 60 and the swing 30, so step 1 gives 70 and
// step -1 gives 10.
float StepModulators::mixForStep (float stepValue) const noexcept
{
    const float morph = withinRange (morphParam.load(), 0.0f, 100.0f);
    return swingWithin (morph, 0.0f, 100.0f, sanitizeStepValue (stepValue), depthOf (0));
}

// Does not check its argument; modOverrideForStep admits only 1 to kNumModulators - 1 before
// calling. The mode is read on each call, so a dial target follows a mode change at the next
// chunk.
StepModulators::Target StepModulators::targetFor (int target) const noexcept
{
    if (! isDialTarget (target))
        return fixedTargets[(size_t) target];

    const auto row = (size_t) registryIndexForModeValue (modeParam.load());
    return dialTargets[row][(size_t) (target - kFirstDialTarget)];
}

ModOverride StepModulators::resolveModOverride (int target, double phase) const noexcept
{
    if (! validIndex (target))
        return {};
    return modOverrideForStep (target, stepValueAt (target, phase));
}

ModOverride StepModulators::modOverrideForStep (int target, float stepValue) const noexcept
{
    if (target < 1 || target >= kNumModulators)
        return {};

    const auto resolved = targetFor (target);
    if (resolved.id == nullptr || resolved.param.parameter == nullptr)
        return {};

    const auto& range = resolved.param.parameter->getNormalisableRange();
    const float v = sanitizeStepValue (stepValue);
    const float depth = depthOf (target);
    // The swing starts from the stored parameter value each time, never from the previous
    // override, so modulation does not accumulate and a step of 0 returns the user's setting.
    const float stored = withinRange (resolved.param.load(), range.start, range.end);

    // The cut filters move in the skewed space of their dials: a step is a musical interval, not a fixed number of hertz.
    if (target == kLowCutTarget || target == kHiCutTarget)
    {
        // From position 0.2 with depth 0.5, step 1 moves by 0.5 * 0.8 = 0.4 to position 0.6, which
        // is then converted back to the parameter's own units.
        const float position = swingWithin (range.convertTo0to1 (stored), 0.0f, 1.0f, v, depth);
        return { resolved.id, withinRange (range.convertFrom0to1 (position), range.start, range.end) };
    }

    return { resolved.id, swingWithin (stored, range.start, range.end, v, depth) };
}

// Returns the bare value for modulator 0 and the targets alike. The 0 given for a target without a
// parameter looks the same as a real value of 0, so a caller that must tell them apart needs
// modOverrideForStep.
float StepModulators::modulatedValueForStep (int target, float stepValue) const noexcept
{
    if (target == 0)
        return mixForStep (stepValue);

    const auto result = modOverrideForStep (target, stepValue);
    return result.paramId != nullptr ? result.value : 0.0f;
}
