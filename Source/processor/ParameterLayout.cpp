/*
 * Builds the parameter set the host sees, from rows and calls that give an id, a host name, a
 * range or a list of choices, a default and an automation flag. The add helpers turn each into a
 * JUCE parameter and hand it to one Layout, which then owns it. Floats and switches ask
 * ParameterText once, by id, how their value is written, and their text functions keep that kind;
 * choices match typed text against their own entries. The order of the add calls is the order of
 * the list, so moving a call or a row moves a parameter in the host.
 */
#include "processor/ParameterLayout.h"
#include "processor/ParameterText.h"
#include "engine/BlendParams.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // Filled by position in braces, so the field order is part of each row below: a swapped
    // interval and skew would still compile. A skew of 1 spreads the range evenly over the travel,
    // one below 1 gives the low end more of it, and an interval of 0 leaves the values unstepped.
    struct FloatSpec
    {
        const char* id;
        juce::String name;
        // With skew k, the middle of the travel stands for start + (end - start) * 0.5^(1/k). The
        // low cut, 20 to 2000 with k = 0.3, gives 20 + 1980 * 0.099, about 216 Hz, where a linear
        // dial would give 1010 Hz.
        float start, end, interval, skew, defaultValue;
        bool automatable;
    };

    // A parameter's own text, as the host shows it, cut to the length the host asks for (0: any).
    template <typename Value>
    auto textOf (ParameterText::Kind kind)
    {
        // The kind is captured by value, since the parameter keeps this function long after textOf
        // has returned.
        return [kind] (Value value, int maximumLength)
        {
            const auto text = ParameterText::textFor (kind, (double) value);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    // The value a host's typed text stands for; a text it cannot read gives the default.
    template <typename Value>
    auto valueOf (ParameterText::Kind kind, Value defaultValue)
    {
        return [kind, defaultValue] (const juce::String& text)
        {
            const auto value = ParameterText::valueFor (kind, text);
            // Tests whether there is a value, not whether it is non-zero: a typed "0" or "Off"
            // gives 0 and not the default.
            return value ? static_cast<Value> (*value) : defaultValue;
        };
    }

    // An id with no row in ParameterText's tables is written as a percentage, so a new dial in
    // another unit needs a row there as well as its spec here. The modulators' Smoothing and Depth
    // rely on that fallback.
    void addFloat (Layout& layout, const FloatSpec& s)
    {
        const auto kind = ParameterText::kindFor (s.id);
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            s.id, s.name, juce::NormalisableRange<float> (s.start, s.end, s.interval, s.skew), s.defaultValue,
            juce::AudioParameterFloatAttributes().withAutomatable (s.automatable)
                .withStringFromValueFunction (textOf<float> (kind))
                .withValueFromStringFunction (valueOf<float> (kind, s.defaultValue))));
    }

    // The parameter's value is the position in choices, counted from 0. The id is wrapped in a
    // juce::String for the comparison because two const char* would be compared by address, not by
    // their letters.
    void addChoice (Layout& layout, const char* id, const juce::String& name, const juce::StringArray& choices,
                    int defaultIndex, bool automatable)
    {
        // The lambda holds its own copy of choices, so a list written in braces at the call may go
        // away. Typed text that matches no entry gives defaultIndex. For the mode, "Unused 29" is
        // an entry too and gives index 28.
        auto attributes = juce::AudioParameterChoiceAttributes().withAutomatable (automatable)
            .withValueFromStringFunction ([choices, defaultIndex] (const juce::String& text)
                                          { return ParameterText::choiceIndexFor (choices, text).value_or (defaultIndex); });
        // The mode reads as the mode it plays (a placeholder as the last mode); other choices by their own texts.
        if (juce::String (id) == ParamIDs::mode)
            attributes = attributes.withStringFromValueFunction (textOf<int> (ParameterText::Kind::ModeName));
        layout.add (std::make_unique<juce::AudioParameterChoice> (id, name, choices, defaultIndex, attributes));
    }

    // A switch needs a row in ParameterText's tables, as modsEnabled, seqEnabledFor and modSyncFor
    // have; without one the fallback would write it as 0% or 1%.
    void addBool (Layout& layout, const char* id, const juce::String& name, bool defaultValue, bool automatable)
    {
        const auto kind = ParameterText::kindFor (id);
        layout.add (std::make_unique<juce::AudioParameterBool> (
            id, name, defaultValue,
            juce::AudioParameterBoolAttributes().withAutomatable (automatable)
                .withStringFromValueFunction (textOf<bool> (kind))
                .withValueFromStringFunction (valueOf<bool> (kind, defaultValue))));
    }

    // The position of a name is the value that stored state carries, so a name inserted or removed
    // in the middle changes which mode a stored value selects. A new mode belongs after Cloud, at
    // index 28, in place of the first placeholder, with the loop starting one later.
    juce::StringArray modeChoices()
    {
        // The 28 names and the 36 placeholders, 29 to 64, make 64. The count matters because the
        // host sees index / 63: Cloud, index 27, is 0.43 with 64 entries and would be 1.0 with 28.
        juce::StringArray names { "Soft", "Growl", "Fold", "Fuzz", "Roar", "Lead", "Crush", "Delay", "Helix",
                                  "Resonator", "Scrub", "Lowpass", "Bandpass", "Vowel", "Vocoder", "Distorted Vocoder",
                                  "Spectral Gate", "Phase Swap", "Max", "Subtract", "Absolute Difference", "Divide",
                                  "Squared", "Sign Multiply", "XOR", "Rain", "Hail", "Cloud" };
        // Placeholders keep the choice at 64 entries; every reader clamps to the last mode.
        for (int i = 29; i <= 64; ++i)
            names.add ("Unused " + juce::String (i));
        return names;
    }

    // The id and the host name are separate: morph is listed as Mix and heat as Tube. State is
    // found by id, so a host name can change without orphaning stored values.
    void addMainParameters (Layout& layout)
    {
        using namespace ParamIDs;
        addFloat (layout, { morph, "Main - Mix", 0, 100, 1, 1, 100, true });
        addChoice (layout, mode, "Main - Mode", modeChoices(), 0, true);
        addChoice (layout, direction, "Direction", { "1 > 2", "2 > 1", "1 > 1" }, 0, false);
        addFloat (layout, { fxLowCut, "Main - Low Cut", 20, 2000, 0, 0.3f, 20, true });
        addFloat (layout, { heat, "Main - Tube", 0, 100, 1, 1, 0, true });
        addFloat (layout, { fxHiCut, "Main - High Cut", 200, 20000, 0, 0.3f, 8000, true });
        addFloat (layout, { dynamics, "Main - Dynamics", -100, 100, 1, 1, 0, true });
        addFloat (layout, { dynRelease, "Main - Release", 20, 2000, 1, 0.3f, 80, true });
        addFloat (layout, { outputVolDb, "Main - Volume", -60, 6, 0.1f, 1, 0, true });
        addFloat (layout, { clipCeilingDb, "Main - Clip", -12, 0, 0.1f, 1, -0.3f, true });
        addBool (layout, modsEnabled, "Main - Modulators", true, true);
        addChoice (layout, smoothShape, "Main - Smoothing Shape", { "Linear", "Curved", "Rhythmic" }, 0, false);
    }

    // Host name prefixes of the modulator targets (differ from the preset keys at 8, 9 and 10).
    constexpr const char* kModHostPrefixes[ParamIDs::kNumModulators] = {
        "Mix", "Tube", "Dynamics", "Dial 1", "Dial 2", "Dial 3", "Dial 4", "Dial 5",
        "Dynamics Release", "Low Cut", "High Cut", "Volume"
    };

    // target must be 0 to 11, as the table is read without a check. Target 8 with "Rate" gives
    // "Dynamics Release Mod - Rate".
    juce::String modulatorName (int target, const char* word)
    {
        return juce::String (kModHostPrefixes[target]) + " Mod - " + word;
    }

    // Adds 84 parameters: six for each of the twelve targets, then twelve depths. With the 12 main
    // parameters before and the 112 dials after, that makes the 208 of the whole layout.
    void addModulatorParameters (Layout& layout)
    {
        using namespace ParamIDs;
        // t is a target number, not a place in the list: displayOrder starts with 3, so the first
        // parameter added is seqEnabled4, named "Dial 1 Mod - On". The id tables and the name take
        // the same t, which keeps them matched whatever the listing order.
        for (int t : ModTargets::displayOrder)
        {
            addBool (layout, seqEnabledFor[t], modulatorName (t, "On"), false, true);
            addBool (layout, modSyncFor[t], modulatorName (t, "Sync"), true, false);
            // The skew puts 1 Hz in the middle of the travel: 0.001 + 19.999 * 0.5^(1/0.2313048)
            // is 1.0.
            addFloat (layout, { modRateFor[t], modulatorName (t, "Rate"), 0.001f, 20, 0.001f, 0.2313048f, 0.5f, false });
            // The entries must stay in step with barsTable, since the value is an index: index 6
            // is the entry "8", and barsTable[6] is 8.
            addChoice (layout, seqBarsFor[t], modulatorName (t, "Bars"),
                       { "1", "2", "3", "4", "5", "6", "8", "12", "16" }, 0, false);
            addChoice (layout, seqDivFor[t], modulatorName (t, "Divider"), { "1", "2", "3", "4", "5", "6", "7", "8" }, 0, false);
            addFloat (layout, { smoothingFor[t], modulatorName (t, "Smoothing"), 0, 100, 1, 1, 100, false });
        }
        // Every Depth follows all other modulator parameters.
        for (int t : ModTargets::displayOrder)
            addFloat (layout, { modDepthFor[t], modulatorName (t, "Depth"), 0, 100, 1, 1, 100, true });
    }

    // A retired row still takes its place in the list and keeps its id known to the state;
    // removing it would move the later parameters up and leave values stored under that id without
    // a parameter. relayPulse runs to the pattern count inclusive, one step more than there are
    // patterns.
    void addModeDials (Layout& layout)
    {
        using namespace ParamIDs;
        // The top of the Hail pulse range is the random pattern.
        const auto relayEnd = (float) relayPatternCount();
        // Dials of modes without a registry row are never shown and not automatable.
        constexpr bool retired = false;

        // The long skews put a round number in the middle of the travel: 2000 Hz for crsRate, 250
        // ms for dlyTime and hlxTime, 1200 Hz for acdCutoff, 200 ms for acdDecay, 0.8 Hz for the
        // bpf rates, 700 Hz for lphLow and lphHigh, 200 Hz for amLFORate. Each fits its own range,
        // so a changed start or end needs a new skew: log(0.5) / log((middle - start) / (end -
        // start)). For dlyTime that is log(0.5) / log(230 / 1180) = 0.4239.
        const FloatSpec dials[] = {
            { drvAmount, "Drive - Amount", 0, 100, 1, 1, 50, true },
            { drvCrush, "Drive - Crush", 0, 100, 1, 1, 0, true },
            { drvTone, "Drive - Tone", 0, 100, 1, 1, 100, true },
            { drvBias, "Soft - Bias", 0, 100, 1, 1, 0, true },
            { drvBite, "Growl - Bite", 0, 100, 1, 1, 50, true },
            { drvSymmetry, "Fold - Symmetry", 0, 100, 1, 1, 0, true },
            { drvBuzz, "Roar - Buzz", 0, 100, 1, 1, 100, true },

            { leadDrive, "Lead - Drive", 0, 100, 1, 1, 50, true },
            { leadTone, "Lead - Tone", -100, 100, 1, 1, 0, true },
            { leadComp, "Lead - Comp", 0, 100, 1, 1, 40, true },
            { leadVib, "Lead - Vib", 0, 100, 1, 1, 38, true },
            { leadSpace, "Lead - Space", 0, 100, 1, 1, 40, true },
            { crsRate, "Crush - Rate", 100, 20000, 1, 0.2950987f, 6000, true },
            { crsBits, "Crush - Bits", 1, 16, 1, 1, 8, true },
            { crsDrive, "Crush - Drive", 0, 100, 1, 1, 30, true },
            { crsTone, "Crush - Tone", -100, 100, 1, 1, 0, true },
            { crsJitter, "Crush - Jitter", 0, 100, 1, 1, 0, true },
            { dlyTime, "Delay - Time", 20, 1200, 1, 0.4238938f, 375, true },
            { dlyFeedback, "Delay - Feedback", 0, 110, 1, 1, 40, true },
            { dlyDrive, "Delay - Drive", 0, 100, 1, 1, 35, true },
            { dlyTone, "Delay - Tone", -100, 100, 1, 1, -25, true },
            { dlySpace, "Delay - Space", 0, 100, 1, 1, 20, true },
            { hlxTime, "Helix - Time", 20, 1200, 1, 0.4238938f, 300, true },
            { hlxFeedback, "Helix - Feedback", 0, 95, 1, 1, 55, true },
            { hlxPitch, "Helix - Pitch", -24, 24, 1, 1, 12, true },
            { hlxDrive, "Helix - Drive", 0, 100, 1, 1, 30, true },
            { hlxSpace, "Helix - Space", 0, 100, 1, 1, 35, true },
            { rsnPitch, "Resonator - Pitch", 24, 96, 1, 1, 45, true },
            { rsnDecay, "Resonator - Decay", 0, 100, 1, 1, 55, true },
            { rsnDrive, "Resonator - Drive", 0, 100, 1, 1, 25, true },
            { rsnDamp, "Resonator - Damp", 0, 100, 1, 1, 45, true },
            { rsnSpread, "Resonator - Spread", 0, 100, 1, 1, 30, true },
            { scrubScale, "Scrub - Scale", 0, 200, 1, 1, 50, true },
            { scrubBias, "Scrub - Bias", -100, 100, 1, 1, 0, true },
            { scrubSmoothing, "Scrub - Smoothing", 0, 100, 1, 1, 0, true },

            { acdCutoff, "Lowpass - Cutoff", 100, 12000, 1, 0.2910881f, 400, true },
            { acdReso, "Lowpass - Reso", 0, 100, 1, 1, 70, true },
            { acdDrive, "Lowpass - Drive", 0, 100, 1, 1, 40, true },
            { acdTrack, "Lowpass - Track", 0, 100, 1, 1, 55, true },
            { acdDecay, "Lowpass - Decay", 10, 1000, 1, 0.4199159f, 220, true },
            { bpfRate1, "Bandpass - Rate 1", 0, 10, 0.01f, 0.2744345f, 0.15f, true },
            { bpfRate2, "Bandpass - Rate 2", 0, 10, 0.01f, 0.2744345f, 0.4f, true },
            { bpfRate3, "Bandpass - Rate 3", 0, 10, 0.01f, 0.2744345f, 0.07f, true },
            { bpfDrive, "Bandpass - Drive", 0, 100, 1, 1, 45, true },
            { bpfStereo, "Bandpass - Stereo", 0, 100, 1, 1, 50, true },
            { vowAEIOU, "Vowel - AEIOU", 0, 100, 1, 1, 25, true },
            { vowThroat, "Vowel - Throat", -100, 100, 1, 1, 0, true },
            { vowDrive, "Vowel - Drive", 0, 100, 1, 1, 45, true },
            { vowPeak, "Vowel - Peak", 0, 100, 1, 1, 45, true },
            { vowAir, "Vowel - Air", 0, 100, 1, 1, 25, true },

            { resolution, "Spectral - Resolution", 0, 12, 1, 1, 7, true },
            { vocAttack, "Spectral - Attack", 0.5f, 50, 0, 0.5f, 5, true },
            { vocRelease, "Spectral - Release", 5, 500, 0, 0.5f, 50, true },
            { hfEmphasis, "Spectral - HF Emphasis", -12, 12, 0.5f, 1, 0, true },
            { vocDrive, "Distorted Vocoder - Drive", 0, 100, 1, 1, 50, true },
            { sgThreshold, "Spectral Gate - Threshold", 0, 100, 1, 1, 25, true },
            { sgTilt, "Spectral Gate - Tilt", -100, 100, 1, 1, 0, true },
            { sgDistortion, "Spectral Gate - Drive", 0, 100, 1, 1, 0, true },
            { psAmount, "Phase Swap - Amount", 0, 100, 1, 1, 100, true },
            { psTilt, "Phase Swap - Tilt", -100, 100, 1, 1, 0, true },
            { psDelay, "Phase Swap - Delay", 1, 500, 0, 0.35f, 80, true },
            { biChunk, "Bin Interleave - Chunk", 0, 3, 1, 1, 0, retired },
            { biTilt, "Bin Interleave - Tilt", -100, 100, 1, 1, 0, retired },
            { biDelay, "Bin Interleave - Delay", 1, 500, 0, 0.35f, 80, retired },
            { lphLow, "Loophole - Low", 30, 16000, 1, 0.2185764f, 16000, retired },
            { lphHigh, "Loophole - High", 30, 16000, 1, 0.2185764f, 30, retired },
            { lphReso, "Loophole - Reso", 0, 100, 1, 1, 0, retired },
            { lphDrive, "Loophole - Drive", 0, 100, 1, 1, 0, retired },
            { fmDepth, "FM - Depth", 0, 100, 1, 1, 50, retired },
            { fmFeedback, "FM - Feedback", 0, 100, 1, 1, 0, retired },
            { wsWindow, "FM - Window", 1, 50, 0.1f, 1, 10, retired },
            { wsDrive, "FM - Drive", 0, 200, 1, 1, 100, retired },
            { wsSmoothing, "FM - Smoothing", 0, 100, 1, 1, 0, retired },
            { amLFORate, "AM - Carrier", 0.1f, 4000, 0, 0.2313415f, 220, retired },
            { amDepth, "AM - Depth", 0, 100, 1, 1, 100, retired },
            { amDCOffset, "AM - Bleed", 0, 100, 1, 1, 50, retired },
            { amTrack, "AM - Track", -100, 100, 1, 1, 0, retired },
            { amStereo, "AM - Stereo", 0, 100, 1, 1, 0, retired },

            { mathBalance, "Math - Balance", 0, 100, 1, 1, 50, true },
            { mathTilt, "Math - Tilt", -100, 100, 1, 1, 0, true },
            { mathDrive, "Math - Drive", 0, 100, 1, 1, 0, true },
            { mathRectify, "Math - Rectify", 0, 100, 1, 1, 0, true },
            { mathDelay, "Math - Delay", 0, 50, 0, 0.35f, 0, true },
            { mathTame, "Math - Tame", 0, 100, 1, 1, 50, true },
            { mathBody, "Squared - Body", 0, 100, 1, 1, 0, true },

            { starsRate, "Rain - Rate", 0, 100, 1, 1, 50, true },
            { starsDecay, "Rain - Decay", 100, 2000, 1, 0.4f, 200, true },
            { starsBias, "Rain - Bias", -100, 100, 1, 1, 0, true },
            { starsSpread, "Rain - Spread", 0, 100, 1, 1, 0, true },
            { starsFilter, "Rain - Filter", 0, 100, 1, 1, 0, true },
            { relayPulse, "Hail - Pulse", 0, relayEnd, 1, 1, 5, true },
            { relayTime, "Hail - Time", 1, 100, 1, 1, 30, true },
            { relayCrossfade, "Hail - Crossfade", 0, 100, 1, 1, 100, true },
            { relayFreeze, "Hail - Freeze", 0, 100, 1, 1, 0, true },
            { relayStereo, "Hail - Stereo", 0, 100, 1, 1, 0, true },
            { granSize, "Cloud - Size", 20, 500, 1, 0.5f, 100, true },
            { granDensity, "Cloud - Density", 0, 100, 1, 1, 50, true },
            { granBias, "Cloud - Bias", -100, 100, 1, 1, 0, true },
            { granPitch, "Cloud - Pitch", 0, 12, 0.1f, 1, 0, true },
            { granSpread, "Cloud - Spread", 0, 100, 1, 1, 20, true },
            { scAttack, "Sidechain - Attack", 0.5f, 50, 0, 0.5f, 0.5f, retired },
            { scRelease, "Sidechain - Release", 5, 500, 0, 0.5f, 5, retired },
            { scThreshold, "Sidechain - Threshold", 0, 100, 1, 1, 0, retired },
            { scDepth, "Sidechain - Depth", 0, 100, 1, 1, 100, retired },
            { fsCrossover, "Frequency Splice - Crossover", 100, 10000, 0, 0.3f, 1000, retired },
            { fsWidth, "Frequency Splice - Width", 0, 100, 1, 1, 0, retired },
            { fsTilt, "Frequency Splice - Tilt", -100, 100, 1, 1, 0, retired },
            { fsLFORate, "Frequency Splice - LFO Rate", 0, 20, 0.1f, 1, 0, retired },
            { probBias, "Probabilistic - Bias", -100, 100, 1, 1, 0, retired },
            { probHold, "Probabilistic - Hold", 0, 100, 0.1f, 1, 5, retired },
            { probCrossfade, "Probabilistic - Crossfade", 0, 50, 0.1f, 1, 0, retired },
            { probStereo, "Probabilistic - Stereo", 0, 100, 1, 1, 100, retired },
        };

        for (const auto& spec : dials)
            addFloat (layout, spec);
    }
}

// Makes new parameter objects on each call. The ids must be unique across the three groups,
// because the value tree state finds a parameter by its id alone.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    Layout layout;
    addMainParameters (layout);
    addModulatorParameters (layout);
    addModeDials (layout);
    return layout;
}
