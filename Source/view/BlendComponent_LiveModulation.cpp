// What a running modulator does, shown where the user looks: a dot on each target dial where the
// modulation puts it now, the range the modulator reaches drawn as an arc on demand, and the step
// editor's playhead. The stored parameter values never move; these come from what the processor
// publishes. Runs 30 times a second, so a dial repaints only when what it draws changes.

#include "view/BlendComponent.h"

#include "view/DialProperties.h"

#include <cmath>

namespace
{
    // Stores a proportion; false when the property already held exactly that value.
    bool storeProportion (juce::Slider& dial, const juce::Identifier& key, double proportion)
    {
        auto& dialProperties = dial.getProperties();
        if (const auto* held = dialProperties.getVarPointer (key); held != nullptr && (double) *held == proportion)
            return false;
        dialProperties.set (key, proportion);
        return true;
    }

    // Where a value sits along the dial, through its own range and skew; outside the range it sits
    // at the nearer end.
    double proportionOf (juce::Slider& dial, double value)
    {
        if (! std::isfinite (value))
            value = dial.getMinimum();
        return dial.valueToProportionOfLength (juce::jlimit (dial.getMinimum(), dial.getMaximum(), value));
    }
}

void BlendComponent::refreshModulatedDials()
{
    // The edited modulator's range shows while the user works on its pattern or its depth.
    const bool editHover = stepSequencer.isMouseOverOrDragging (true) || depthDial.isMouseOverOrDragging();

    for (int target = 0; target < ParamIDs::kNumModulators; ++target)
    {
        const char* id = modTargetParamId (target);
        const auto found = id != nullptr ? dialsByParam.find (id) : dialsByParam.end();
        juce::Slider* dial = found != dialsByParam.end() ? found->second : nullptr;
        const bool active = dial != nullptr && processor.liveModActive[(size_t) target].load();

        // A mode change moves a Dial target to another dial; a stopped modulator leaves its dial.
        auto& shownOn = modOverlayIds[(size_t) target];
        if (shownOn != nullptr && (! active || juce::String (shownOn) != id))
        {
            if (const auto old = dialsByParam.find (shownOn); old != dialsByParam.end())
                clearModOverlay (*old->second);
            shownOn = nullptr;
        }
        if (! active)
            continue;

        setModLive (*dial, processor.liveModValue[(size_t) target].load());
        if (dial->isMouseOverOrDragging() || (editHover && target == selectedModulator))
            setModArc (*dial, target);
        else
            clearModArc (*dial);
        shownOn = id;
    }
}

void BlendComponent::setModLive (juce::Slider& dial, float value)
{
    if (storeProportion (dial, KVDialProps::live, proportionOf (dial, value)))
        dial.repaint();
}

void BlendComponent::setModArc (juce::Slider& dial, int target)
{
    const double lo = proportionOf (dial, processor.modulatedValueForStep (target, -1.0f));
    const double hi = proportionOf (dial, processor.modulatedValueForStep (target, 1.0f));
    // Both ends are stored before the one repaint.
    const bool loChanged = storeProportion (dial, KVDialProps::lo, lo);
    const bool hiChanged = storeProportion (dial, KVDialProps::hi, hi);
    if (loChanged || hiChanged)
        dial.repaint();
}

void BlendComponent::clearModArc (juce::Slider& dial)
{
    auto& dialProperties = dial.getProperties();
    if (! dialProperties.contains (KVDialProps::lo))
        return;
    dialProperties.remove (KVDialProps::lo);
    dialProperties.remove (KVDialProps::hi);
    dial.repaint();
}

void BlendComponent::clearModOverlay (juce::Slider& dial)
{
    clearModArc (dial);
    auto& dialProperties = dial.getProperties();
    if (! dialProperties.contains (KVDialProps::live))
        return;
    dialProperties.remove (KVDialProps::live);
    dial.repaint();
}

// Each pair of steps is an eighth of the cycle; swing would lengthen a pair's first step at the
// expense of the second (the processor's swing is always 0, so the steps are even).
void BlendComponent::setStepPlaybackPosition (double phase)
{
    if (phase >= 0.0 && phase < 1.0)
    {
        const double swing = juce::jlimit (0.0f, 1.0f, processor.modSwing (selectedModulator));
        const double split = 0.5 + 0.25 * swing;
        const double cycle = (phase - std::floor (phase)) * 8.0;
        const int pair = juce::jlimit (0, 7, (int) cycle);
        const double within = juce::jlimit (0.0, 1.0, cycle - pair);
        const double position = within < split ? 2 * pair + within / split : 2 * pair + 1 + (within - split) / (1.0 - split);
        phase = position / 16.0;
    }
    stepSequencer.setPlaybackPosition (phase);
}
