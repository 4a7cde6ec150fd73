// Spice and the randomisers. The Random button invents a sound: a new mode with values for its
// dials, perhaps new tone and envelope settings, and new patterns, lengths, smoothing and depths for
// a random choice of modulators; the modulator section's Random redraws the edited pattern only.
// Spice (0..100) says how far the draws stray from tame values. Every draw comes from the
// framework's shared generator, in a fixed order, so a seeded generator repeats a result.

#include "view/BlendComponent.h"

#include "processor/ParameterLayout.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr int kLineTicks = 60;
    constexpr int kRandomLineTicks = 150;
    constexpr int kDialDragPixels = 120;
    constexpr int kNumSteps = StepSequencerComponent::kNumSteps;
    constexpr int kNumTargets = ParamIDs::kNumModulators;
    constexpr int kFirstDialTarget = 3, kLastDialTarget = 7;
    constexpr double kDefaultSpice = 50.0;

    using ModSpeed = BlendComponent::ModSpeed;
    using Pattern = std::array<float, kNumSteps>;

    juce::Random& generator() { return juce::Random::getSystemRandom(); }

    // A weighted draw: the index whose share of the weights r falls in (the last takes any rest).
    template <size_t N>
    int drawWeighted (juce::Random& random, const std::array<int, N>& weights)
    {
        int sum = 0;
        for (int w : weights)
            sum += w;
        int r = random.nextInt (sum < 2 ? 1 : sum);
        for (size_t i = 0; i + 1 < N; ++i)
        {
            if (r < weights[i])
                return (int) i;
            r -= weights[i];
        }
        return (int) N - 1;
    }

    //==============================================================================
    // The mood of one randomisation: the weights of Short, Medium and Slow patterns.
    enum class ModScene { AllShort, Long, Mixed };
    constexpr std::array<std::array<int, 3>, 3> kSceneWeights { { { 100, 0, 0 }, { 0, 70, 30 }, { 20, 50, 30 } } };

    ModSpeed drawModSpeed (juce::Random& random, ModScene scene)
    {
        return (ModSpeed) drawWeighted (random, kSceneWeights[(size_t) scene]);
    }

    ModSpeed drawSceneAndSpeed (juce::Random& random)
    {
        return drawModSpeed (random, (ModScene) random.nextInt (3));
    }

    //==============================================================================
    // The five flavours of a drawn pattern, and how likely each is at each speed: slow patterns
    // never jump about.
    enum class Flavour { Drift, Motif, Accents, Pulses, Curve };
    constexpr std::array<std::array<int, 5>, 3> kFlavourWeights { { { 20, 20, 20, 20, 20 }, { 25, 20, 15, 15, 25 }, { 40, 20, 0, 0, 40 } } };

    float clampStep (float value) { return juce::jlimit (-1.0f, 1.0f, value); }

    Pattern drawDrift (juce::Random& random)
    {
        Pattern steps {};
        steps[0] = random.nextFloat() * 1.6f - 0.8f;
        for (int i = 1; i < kNumSteps; ++i)
            steps[(size_t) i] = clampStep (steps[(size_t) i - 1] + random.nextFloat() * 0.6f - 0.3f);
        return steps;
    }

    // A motif of 4 or 8 values, repeated; every copy after the first may be raised, lowered,
    // reversed or inverted.
    Pattern drawMotif (juce::Random& random)
    {
        const int length = random.nextInt (2) == 1 ? 8 : 4;
        float motif[8] {};
        for (int k = 0; k < length; ++k)
            motif[k] = random.nextFloat() * 2.0f - 1.0f;

        Pattern steps {};
        for (int copy = 0; copy < kNumSteps / length; ++copy)
        {
            const int variation = copy == 0 ? 0 : random.nextInt (5);
            const float d = random.nextFloat() * 0.2f + 0.3f;
            for (int k = 0; k < length; ++k)
            {
                const float value = motif[k];
                const float varied = variation == 1 ? value + d
                                   : variation == 2 ? value - d
                                   : variation == 3 ? motif[length - 1 - k]
                                   : variation == 4 ? -value
                                                    : value;
                steps[(size_t) (copy * length + k)] = clampStep (varied);
            }
        }
        return steps;
    }

    struct Hit
    {
        int step;
        float value;
    };

    // Strong steps that may leave fading echoes after them; the hits are written over the echoes.
    struct Echoes
    {
        float chance, gain;
        int count;

        static Echoes draw (juce::Random& random)
        {
            const float chance = random.nextFloat();
            const int count = random.nextInt (3) + 2;
            return { chance, random.nextFloat(), count };
        }

        void writeWithHits (Pattern& steps, std::array<bool, kNumSteps>& written, const std::vector<Hit>& hits) const
        {
            if (chance < 0.6f)
            {
                const float decay = gain * 0.35f + 0.4f;
                for (const auto& hit : hits)
                    for (int j = 1; j <= count; ++j)
                    {
                        const auto at = (size_t) ((hit.step + j) % kNumSteps);
                        steps[at] = hit.value * std::pow (decay, (float) j);
                        written[at] = true;
                    }
            }
            for (const auto& hit : hits)
            {
                steps[(size_t) hit.step] = hit.value;
                written[(size_t) hit.step] = true;
            }
        }
    };

    // Four accents a beat apart, every other one with the drawn polarity, over quiet noise.
    Pattern drawAccents (juce::Random& random)
    {
        const float polarity = random.nextInt (2) == 0 ? -1.0f : 1.0f;
        const int o = random.nextInt (100);
        const int offset = o < 15 ? 1 : o < 30 ? 2 : o < 45 ? 3 : 0;
        const auto echoes = Echoes::draw (random);
        std::vector<Hit> accents;
        for (int i = 0; i < 4; ++i)
            accents.push_back ({ offset + 4 * i, (random.nextFloat() * 0.3f + 0.7f) * (i % 2 == 1 ? polarity : 1.0f) });

        Pattern steps {};
        std::array<bool, kNumSteps> written {};
        echoes.writeWithHits (steps, written, accents);
        for (int i = 0; i < kNumSteps; ++i)
            if (! written[(size_t) i])
                steps[(size_t) i] = random.nextFloat() * 0.4f - 0.2f;
        return steps;
    }

    // Four to seven evenly spaced pulses of either sign; silent steps get a faint wobble.
    Pattern drawPulses (juce::Random& random)
    {
        const int count = random.nextInt (4) + 4;
        std::vector<Hit> pulses;
        for (int i = 0; i < count; ++i)
        {
            const bool negative = random.nextInt (2) == 1;
            const float amplitude = random.nextFloat() * 0.2f + 0.8f;
            pulses.push_back ({ i * kNumSteps / count, negative ? -amplitude : amplitude });
        }
        const auto echoes = Echoes::draw (random);

        Pattern steps {};
        std::array<bool, kNumSteps> written {};
        echoes.writeWithHits (steps, written, pulses);
        for (auto& step : steps)
            if (step == 0.0f)
                step = random.nextFloat() * 0.1f - 0.05f;
        return steps;
    }

    // A rise, a fall, an arch, a dip or two sine cycles, roughened a little.
    Pattern drawCurve (juce::Random& random)
    {
        const int shape = random.nextInt (5);
        const float phase = random.nextFloat() * juce::MathConstants<float>::twoPi;
        Pattern steps {};
        for (int i = 0; i < kNumSteps; ++i)
        {
            const float x = (float) i / 15.0f;
            const float curve = shape == 0 ? 2.0f * x - 1.0f
                              : shape == 1 ? 1.0f - 2.0f * x
                              : shape == 2 ? 8.0f * x * (1.0f - x) - 1.0f
                              : shape == 3 ? 1.0f - 8.0f * x * (1.0f - x)
                                           : std::sin (4.0f * juce::MathConstants<float>::pi * x + phase);
            steps[(size_t) i] = clampStep (curve + random.nextFloat() * 0.16f - 0.08f);
        }
        return steps;
    }

    Pattern drawPattern (juce::Random& random, ModSpeed speed)
    {
        switch ((Flavour) drawWeighted (random, kFlavourWeights[(size_t) speed]))
        {
            case Flavour::Drift: return drawDrift (random);
            case Flavour::Motif: return drawMotif (random);
            case Flavour::Accents: return drawAccents (random);
            case Flavour::Pulses: return drawPulses (random);
            case Flavour::Curve: break;
        }
        return drawCurve (random);
    }

    //==============================================================================
    // The lengths of longer patterns, in bars over a divider, with their weights (each set sums to 100).
    struct Length
    {
        int bars, division, weight;
    };
    constexpr Length kMediumLengths[] = { { 1, 3, 1 }, { 1, 2, 3 }, { 2, 3, 2 }, { 1, 1, 15 }, { 3, 2, 4 }, { 2, 1, 30 },
                                          { 3, 1, 17 }, { 4, 1, 13 }, { 5, 1, 6 }, { 6, 1, 5 }, { 8, 1, 3 }, { 12, 1, 1 } };
    constexpr Length kSlowLengths[] = { { 1, 1, 1 }, { 3, 2, 1 }, { 2, 1, 2 }, { 3, 1, 6 }, { 4, 1, 17 },
                                        { 5, 1, 11 }, { 6, 1, 30 }, { 8, 1, 25 }, { 12, 1, 5 }, { 16, 1, 2 } };

    template <size_t N>
    Length drawLength (juce::Random& random, const Length (&lengths)[N])
    {
        std::array<int, N> weights {};
        for (size_t i = 0; i < N; ++i)
            weights[i] = lengths[i].weight;
        return lengths[drawWeighted (random, weights)];
    }

    // The number a menu item reads, 1 for an index the menu does not hold.
    double itemNumber (const juce::ComboBox& menu, int index)
    {
        return index >= 0 && index < menu.getNumItems() ? menu.getItemText (index).getDoubleValue() : 1.0;
    }

    int itemIndexReading (const juce::ComboBox& menu, int number)
    {
        for (int i = 0; i < menu.getNumItems(); ++i)
            if (menu.getItemText (i).getIntValue() == number)
                return i;
        return 0;
    }

    //==============================================================================
    // What the whole-sound randomiser does with each target when it chooses it: how likely that is
    // at low and at full spice, the depth it gets, and what becomes of the value it moves.
    enum class Base { Unchanged, KeptInside, Fixed };
    struct TargetPlan
    {
        float chanceLow, chanceHigh;
        float depth;
        Base base;
        float fixedValue = 0.0f;
    };
    constexpr TargetPlan kTargetPlans[kNumTargets] = {
        { 0.1f, 0.4f, 60.0f, Base::Unchanged },     // Mix: "morph" is set afterwards
        { 0.2f, 0.5f, 100.0f, Base::KeptInside },   // Tube
        { 0.1f, 0.4f, 40.0f, Base::Fixed, 0.0f },   // Dynamics
        { 0.5f, 1.0f, 100.0f, Base::KeptInside },   // Dial 1
        { 0.5f, 1.0f, 100.0f, Base::KeptInside },   // Dial 2
        { 0.5f, 1.0f, 100.0f, Base::KeptInside },   // Dial 3
        { 0.5f, 1.0f, 100.0f, Base::KeptInside },   // Dial 4
        { 0.5f, 1.0f, 100.0f, Base::KeptInside },   // Dial 5
        { 0.1f, 0.3f, 100.0f, Base::KeptInside },   // Release
        { 0.0f, 0.1f, 50.0f, Base::Fixed, 60.0f },  // Low Cut
        { 0.0f, 0.15f, 50.0f, Base::Fixed, 8000.0f }, // High Cut
        { 0.0f, 0.1f, 25.0f, Base::Fixed, 0.0f },   // Volume
    };
    // A moving target keeps room to move both ways.
    constexpr float kKeptLow = 0.15f, kKeptHigh = 0.85f;

    float inclusionChance (const TargetPlan& plan, float amount)
    {
        return amount <= 0.5f ? 2.0f * amount * plan.chanceLow
                              : plan.chanceLow + (plan.chanceHigh - plan.chanceLow) * (amount - 0.5f) * 2.0f;
    }

    // Up to a spice of 50 nothing strays; from there to 100 the draws spread to their full reach.
    double spreadFor (float amount) { return juce::jlimit (0.0, 1.0, ((double) amount - 0.5) * 2.0); }

    //==============================================================================
    // The mode dials that drawn evenly would too often sound harsh or run away, drawn their own way.
    struct SpecialDial
    {
        const char* paramId;
        double (*draw) (juce::Slider& dial, double u, double spread);
    };

    // Evenly along the dial's own (skewed) travel, on its step.
    double alongTravel (juce::Slider& dial, double u, double)
    {
        const double value = dial.proportionOfLengthToValue (u);
        const double step = dial.getInterval();
        return step > 0.0 ? std::round (value / step) * step : value;
    }

    const SpecialDial kSpecialDials[] = {
        { ParamIDs::mathDrive, [] (juce::Slider&, double u, double spread)
          { return juce::jlimit (0.0, 100.0, std::round ((50.0 + 50.0 * spread) * std::pow (u, 2.0 - spread))); } },
        { ParamIDs::drvCrush, [] (juce::Slider&, double u, double spread) { return std::round (100.0 * std::pow (u, 2.0 - spread)); } },
        { ParamIDs::dlyFeedback, [] (juce::Slider&, double u, double spread) { return std::round ((85.0 + 15.0 * spread) * u); } },
        { ParamIDs::acdCutoff, alongTravel },
        { ParamIDs::crsRate, alongTravel },
        { ParamIDs::bpfRate1, alongTravel },
        { ParamIDs::bpfRate2, alongTravel },
        { ParamIDs::bpfRate3, alongTravel },
        { ParamIDs::hlxFeedback, [] (juce::Slider&, double u, double spread) { return std::round ((70.0 + 30.0 * spread) * u); } },
        { ParamIDs::acdReso, [] (juce::Slider&, double u, double spread) { return std::round ((85.0 + 15.0 * spread) * u); } },
    };

    bool isSpecialDial (const char* paramId)
    {
        for (const auto& special : kSpecialDials)
            if (std::strcmp (special.paramId, paramId) == 0)
                return true;
        return false;
    }

    // The tone and envelope dials the Random button may redraw above a spice of 50: how likely
    // each is at full spread, and the value a uniform draw gives.
    struct GlobalDraw
    {
        const char* paramId;
        double chance;
        double (*value) (double u);
    };

    const GlobalDraw kGlobalDraws[] = {
        { ParamIDs::heat, 1.0, [] (double u) { return std::round (100.0 * u * u); } },
        { ParamIDs::dynamics, 1.0, [] (double u) { return std::round (200.0 * u - 100.0); } },
        { ParamIDs::dynRelease, 1.0, [] (double u) { return std::round (20.0 * std::pow (50.0, u)); } },    // 20..1000 ms
        { ParamIDs::fxLowCut, 0.6, [] (double u) { return 20.0 * std::pow (12.5, u); } },                  // 20..250 Hz
        { ParamIDs::fxHiCut, 0.6, [] (double u) { return 2500.0 * std::pow (2.0, 3.0 * u); } },            // 2.5..20 kHz
    };
}

//==============================================================================
void BlendComponent::makeRandomisers()
{
    spiceLabel.setText ("Spice", juce::dontSendNotification);
    spiceLabel.setJustificationType (juce::Justification::centredRight);
    spiceLabel.setBorderSize ({});
    spiceLabel.setFont (KV::uiFont (14.0f));
    addAndMakeVisible (spiceLabel);

    spiceDial.setRange (0.0, 100.0, 1.0);
    spiceDial.setValue (processor.spice.load(), juce::dontSendNotification);
    spiceDial.setDoubleClickReturnValue (true, kDefaultSpice);
    spiceDial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    spiceDial.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    spiceDial.setMouseDragSensitivity (kDialDragPixels);
    spiceDial.setLookAndFeel (&flatDotLookAndFeel);
    spiceDial.onValueChange = [this] { onSpiceChanged(); };
    addAndMakeVisible (spiceDial);

    randomButton.onClick = [this] { randomiseEverything(); };
    shapeButton.onClick = [this] { applyNextShape(); };
    modRandomButton.onClick = [this] { randomiseEditedModulator(); };
    for (auto* button : { &randomButton, &shapeButton, &modRandomButton })
        addAndMakeVisible (*button);
}

void BlendComponent::onSpiceChanged()
{
    const int spice = juce::roundToInt (spiceDial.getValue());
    processor.spice.store ((float) juce::jlimit (0, 100, spice));
    showInfoMessage (withHelp ("Spice: " + juce::String (spice) + "%", "action.spice"), kLineTicks);
}

void BlendComponent::refreshSpiceFromProcessor()
{
    spiceDial.setValue (processor.spice.load(), juce::dontSendNotification);
}

void BlendComponent::setParamValue (const char* paramId, float value)
{
    if (auto* parameter = apvts.getParameter (paramId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

//==============================================================================
void BlendComponent::randomiseEverything()
{
    // One draw is one change: the audio plays the old sound until the whole new one is set, and the
    // host hears of one latency, where the draw ends.
    const KorvaneAudioProcessor::SettingsBatch draw (processor);
    const float amount = juce::jlimit (0.0f, 1.0f, processor.spice.load() * 0.01f);
    const bool modulatorsOn = isParameterOn (ParamIDs::modsEnabled);
    randomiseBlendModeAndSettings (amount);
    randomiseGlobalDials (amount);
    if (modulatorsOn)
        randomiseAllModulators (amount);
    else
        selectModulator (0);
    setParamValue (ParamIDs::morph, 100.0f);
    // Replaces the lines the mode change and the modulator selection wrote on the way.
    showInfoMessage (withHelp ("Random", "action.random"), kRandomLineTicks);
}

void BlendComponent::randomiseBlendModeAndSettings (float amount)
{
    auto& random = generator();
    std::vector<int> candidates;
    for (const auto& row : kBlendModeRegistry)
        candidates.push_back (row.id);
    // The Random button never keeps the current mode.
    if (candidates.size() >= 2)
        candidates.erase (std::remove (candidates.begin(), candidates.end(), modeCombo.getSelectedId()), candidates.end());
    if (! candidates.empty())
        modeCombo.setSelectedId (candidates[(size_t) random.nextInt ((int) candidates.size())], juce::sendNotificationSync);

    // Only the dials the new mode shows: hidden ones (and all of them under the settings page) stay.
    for (const auto& row : modeDialTable)
    {
        auto& dial = *row.dial;
        if (isSpecialDial (row.paramId) || ! dial.isVisible())
            continue;
        const double minimum = dial.getMinimum(), maximum = dial.getMaximum(), step = dial.getInterval();
        double value = minimum + random.nextDouble() * (maximum - minimum);
        if (step > 0.0)
            value = minimum + std::round ((value - minimum) / step) * step;
        dial.setValue (juce::jlimit (minimum, maximum, value), juce::sendNotificationSync);
    }

    const double spread = spreadFor (amount);
    for (const auto& special : kSpecialDials)
    {
        const auto* row = modeDialFor (special.paramId);
        if (row == nullptr || ! row->dial->isVisible())
            continue;
        row->dial->setValue (special.draw (*row->dial, random.nextDouble(), spread), juce::sendNotificationSync);
    }
}

void BlendComponent::randomiseGlobalDials (float amount)
{
    const double spread = spreadFor (amount);
    if (spread <= 0.0)
        return;
    auto& random = generator();
    for (const auto& draw : kGlobalDraws)
        if (random.nextFloat() < draw.chance * spread)
            setParamValue (draw.paramId, (float) draw.value (random.nextDouble()));
}

void BlendComponent::randomiseAllModulators (float amount)
{
    auto& random = generator();
    std::array<bool, kNumTargets> chosen {};
    std::vector<int> availableDials;
    for (int target = 0; target < kNumTargets; ++target)
    {
        if (! isModulatorAvailable (target))
            continue;
        if (target >= kFirstDialTarget && target <= kLastDialTarget)
            availableDials.push_back (target);
        const float f = random.nextFloat();
        chosen[(size_t) target] = inclusionChance (kTargetPlans[target], amount) > f;
    }

    const auto scene = (ModScene) random.nextInt (3);
    // From a little spice on, something always moves one of the mode's dials.
    const float f = random.nextFloat();
    const bool anyDial = std::any_of (chosen.begin() + kFirstDialTarget, chosen.begin() + kLastDialTarget + 1, [] (bool c) { return c; });
    if (f < std::min (2.0f * amount, 1.0f) && ! anyDial && ! availableDials.empty())
        chosen[(size_t) availableDials[(size_t) random.nextInt ((int) availableDials.size())]] = true;

    for (int target = 0; target < kNumTargets; ++target)
    {
        const bool isChosen = chosen[(size_t) target];
        setParamValue (ParamIDs::seqEnabledFor[target], isChosen ? 1.0f : 0.0f);
        if (! isChosen)
            continue;

        const auto& plan = kTargetPlans[target];
        randomiseModulator (target, drawModSpeed (random, scene));
        setParamValue (ParamIDs::modDepthFor[target], plan.depth);

        const char* moved = modTargetParamId (target);
        auto* parameter = moved != nullptr ? apvts.getParameter (moved) : nullptr;
        if (parameter == nullptr || plan.base == Base::Unchanged)
            continue;
        if (plan.base == Base::Fixed)
        {
            setParamValue (moved, plan.fixedValue);
            continue;
        }
        const float position = parameter->getValue();
        const float kept = juce::jlimit (kKeptLow, kKeptHigh, position);
        if (kept != position)
        {
            const auto& range = parameter->getNormalisableRange();
            setParamValue (moved, range.snapToLegalValue (range.convertFrom0to1 (kept)));
        }
    }

    for (int target : ModTargets::displayOrder)
        if (chosen[(size_t) target])
        {
            selectModulator (target);
            return;
        }
}

void BlendComponent::randomiseModulator (int target, ModSpeed speed)
{
    if (target < 0 || target >= kNumTargets)
        return;
    const auto pattern = drawPattern (generator(), speed);
    for (int step = 0; step < kNumSteps; ++step)
    {
        const float value = clampStep (std::round (pattern[(size_t) step] * 100.0f) / 100.0f);
        processor.setStepValue (target, step, value);
        if (target == selectedModulator)
            stepSequencer.setStepValueSilent (step, value);
    }
    randomiseLengthAndSmoothing (target, speed);
}

void BlendComponent::randomiseLengthAndSmoothing (int target, ModSpeed speed)
{
    if (target < 0 || target >= kNumTargets)
        return;
    auto& random = generator();
    const float spice = juce::jlimit (0.0f, 1.0f, processor.spice.load() * 0.01f);
    const float fullSmoothingChance = spice <= 0.5f ? 1.0f - 0.5f * spice : 0.75f - 1.5f * (spice - 0.5f);

    int barIndex = 0, divIndex = 0;
    if (speed == ModSpeed::Short)
    {
        // A short pattern: seldom more than a bar, and never longer than four.
        const int barItems = barsCombo.getNumItems();
        while (barItems >= 2)
        {
            if (random.nextFloat() < 0.5f)
                break;
            if (++barIndex >= barItems - 1)
                break;
        }
        const float f = random.nextFloat();
        divIndex = f < 0.5f ? 0 : f < 0.75f ? 1 : 2;
        const auto ratioNow = [&] { return itemNumber (barsCombo, barIndex) / itemNumber (divCombo, divIndex); };
        const double ratio = ratioNow();
        if (ratio < 1.0)
        {
            if (random.nextFloat() < 0.5f)
                divIndex = 0;
        }
        else if (itemNumber (divCombo, divIndex) != 1.0 && std::abs (ratio - std::round (ratio)) <= 1.0e-9)
        {
            divIndex = 0;
        }
        if (ratioNow() > 4.0)
            barIndex = divIndex = 0;
        else if (ratioNow() > 2.0 && random.nextFloat() < 0.5f)
            barIndex = divIndex = 0;
    }
    else
    {
        const auto length = speed == ModSpeed::Medium ? drawLength (random, kMediumLengths) : drawLength (random, kSlowLengths);
        barIndex = itemIndexReading (barsCombo, length.bars);
        divIndex = itemIndexReading (divCombo, length.division);
    }
    const double bars = itemNumber (barsCombo, barIndex), division = itemNumber (divCombo, divIndex);

    setParamValue (ParamIDs::modSyncFor[target], 1.0f);
    setParamValue (ParamIDs::seqBarsFor[target], (float) barIndex);
    setParamValue (ParamIDs::seqDivFor[target], (float) divIndex);

    float smoothing = 100.0f;
    if (random.nextFloat() >= fullSmoothingChance)
    {
        const float u = random.nextFloat();
        smoothing = speed != ModSpeed::Short && bars >= 4.0 * division ? 60.0f + 40.0f * u : 100.0f * u;
    }
    setParamValue (ParamIDs::smoothingFor[target], smoothing);
}

void BlendComponent::randomiseEditedModulator()
{
    const KorvaneAudioProcessor::SettingsBatch draw (processor);
    randomiseModulator (selectedModulator, drawSceneAndSpeed (generator()));
    // Switched on through its button, so its attachment sets its On as one gesture.
    modOnButton.setToggleState (true, juce::sendNotificationSync);
    showInfoMessage (withHelp ("Modulator randomized", "action.randomizeModulator"), kLineTicks);
}
