// The processor's two saved forms of its sound: host state (XML in the host's project) and preset
// state (a JSON object in the terms the user sees).

#include "processor/PluginProcessor.h"

#include "processor/DialSlots.h"
#include "processor/StoredText.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
    const juce::Identifier stepsTag { "StepSequencer" }, prefsTag { "UIPrefs" }, modeNameTag { "ModeName" };
    const juce::Identifier paramTag { "PARAM" }, idKey { "id" }, valueKey { "value" }, nameKey { "name" };
    const juce::Identifier themeKey { "theme" }, spiceKey { "spice" }, bpmKey { "bpm" }, channelsKey { "inputChannels" };

    // A modulator's member names in preset state, with the parameter ids they stand for, in the
    // order they are written and applied. "swing" names no parameter.
    struct ModulatorMember
    {
        const char* key;
        const char* const* ids;
    };
    const ModulatorMember modulatorMembers[] = {
        { "on", ParamIDs::seqEnabledFor },     { "sync", ParamIDs::modSyncFor },    { "rate", ParamIDs::modRateFor },
        { "bars", ParamIDs::seqBarsFor },      { "divider", ParamIDs::seqDivFor },  { "depth", ParamIDs::modDepthFor },
        { "smoothing", ParamIDs::smoothingFor }, { "swing", ParamIDs::modSwingFor },
    };

    juce::String stepPropertyName (int modulator, int step)
    {
        return (modulator == 0 ? juce::String() : "m" + juce::String (modulator)) + "s" + juce::String (step);
    }

    bool isModulatorParam (const juce::String& id)
    {
        for (const auto& member : modulatorMembers)
            for (int t = 0; t < ParamIDs::kNumModulators; ++t)
                if (id == member.ids[t])
                    return true;
        return false;
    }

    // The number a stored or JSON value stands for (text is parsed); false when it is not finite,
    // so "nan" or an overflow never reaches a parameter.
    bool finiteNumber (const juce::var& value, double& number)
    {
        number = value.isString() ? value.toString().getDoubleValue() : (double) value;
        return std::isfinite (number);
    }

    // A step value from text, limited to -1..1; text that is no finite number reads as 0. Read in
    // double precision and limited before it is narrowed, so no number overflows a float.
    float stepFromText (const juce::String& text)
    {
        double number = 0.0;
        return finiteNumber (text, number) ? (float) juce::jlimit (-1.0, 1.0, number) : 0.0f;
    }

    int truncatedIndex (double number)
    {
        return (int) juce::jlimit (-1.0e6, 1.0e6, number);
    }

    void setNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    // The plain value a JSON value sets a parameter to, by the parameter's kind; nothing when the
    // value is unusable (not finite, or a kind no preset sets).
    std::optional<float> plainValueFor (const juce::RangedAudioParameter& parameter, const juce::var& value)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        {
            int index = choice->choices.indexOf (value.toString());
            double number = 0.0;
            if (index < 0)
            {
                if (! finiteNumber (value, number))
                    return {};
                index = truncatedIndex (number);
            }
            return (float) juce::jlimit (0, choice->choices.size() - 1, index);
        }

        double number = 0.0;
        if (! finiteNumber (value, number))
            return {};
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return (bool) value ? 1.0f : 0.0f;
        if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
            return (float) truncatedIndex (number);
        if (dynamic_cast<const juce::AudioParameterFloat*> (&parameter) != nullptr)
            return (float) number;
        return {};
    }

    // What a preset ends with: every parameter's normalised value (as the parameter will hold it,
    // snapped to its range; NaN for a parameter presets leave alone) and every step.
    struct PresetOutcome
    {
        std::vector<float> values;
        std::array<StepModulation::Row, KorvaneAudioProcessor::kNumModulators> steps {};

        void assign (juce::RangedAudioParameter& parameter, const juce::var& value)
        {
            if (const auto plain = plainValueFor (parameter, value))
                values[(size_t) parameter.getParameterIndex()] = parameter.convertTo0to1 (*plain);
        }

        // Sets the parameter to its outcome, unless it already holds it.
        void apply (juce::AudioProcessorParameter& parameter) const
        {
            const float value = values[(size_t) parameter.getParameterIndex()];
            if (! std::isnan (value) && parameter.getValue() != value)
                parameter.setValueNotifyingHost (value);
        }
    };

    juce::var paramToVar (const juce::RangedAudioParameter& parameter)
    {
        if (auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
            return toggle->get();
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return choice->getCurrentChoiceName();
        if (auto* floating = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
            return std::round ((double) floating->get() * 10000.0) / 10000.0;
        if (auto* integer = dynamic_cast<const juce::AudioParameterInt*> (&parameter))
            return integer->get();
        return {};
    }

    // Two decimals at most, no trailing zeros: 0.5 -> "0.5", -1 -> "-1", 0.125 -> "0.13", 0.004 -> "0".
    juce::String stepText (float value)
    {
        const double rounded = std::round ((double) value * 100.0) / 100.0;
        if (std::abs (rounded) < 0.005)
            return "0";
        // The framework formats with a point whatever numeric locale the host has switched to.
        auto result = juce::String (rounded, 2).trimCharactersAtEnd ("0");
        return result.endsWithChar ('.') ? result.dropLastCharacters (1) : result;
    }

    // Which preset group a parameter belongs to (an index into kDialGroups), or -1.
    int dialGroupOf (const juce::String& id, const std::array<const char*, kNumDialSlots>& slotIds)
    {
        using namespace ParamIDs;
        for (auto* tone : { fxLowCut, heat, fxHiCut })
            if (id == tone)
                return 1;
        for (auto* mix : { morph, dynamics, dynRelease })
            if (id == mix)
                return 2;
        for (auto* level : { outputVolDb, clipCeilingDb })
            if (id == level)
                return 3;
        for (auto* slot : slotIds)
            if (slot != nullptr && id == slot)
                return 0;
        return -1;
    }

    bool skippedByPresets (const juce::String& id)
    {
        return id == ParamIDs::direction || isModulatorParam (id);
    }

    void restoreSteps (KorvaneAudioProcessor& processor, const juce::ValueTree& saved)
    {
        if (! saved.isValid())
            return;
        for (int m = 0; m < KorvaneAudioProcessor::kNumModulators; ++m)
            for (int s = 0; s < KorvaneAudioProcessor::kNumSteps; ++s)
                processor.setStepValue (m, s, stepFromText (saved.getProperty (stepPropertyName (m, s), 0.0).toString()));
    }

    // Reads one preference: a missing or non-finite value keeps the current one.
    double savedPreference (const juce::ValueTree& prefs, const juce::Identifier& key, double fallback, double current)
    {
        double number = 0.0;
        return finiteNumber (prefs.getProperty (key, fallback), number) ? number : current;
    }

    void restorePreferences (KorvaneAudioProcessor& processor, const juce::ValueTree& prefs)
    {
        if (! prefs.isValid())
            return;
        processor.themeIndex = truncatedIndex (savedPreference (prefs, themeKey, 3, processor.themeIndex));
        processor.spice = (float) juce::jlimit (0.0, 100.0, savedPreference (prefs, spiceKey, 50, processor.spice));
        processor.standaloneBpm = juce::jlimit (20.0, 300.0, savedPreference (prefs, bpmKey, 120, processor.standaloneBpm));
        processor.inputChannels = juce::jlimit (0, 2, truncatedIndex (savedPreference (prefs, channelsKey, 1,
                                                                                      processor.inputChannels.load())));
    }

    // Calls back with every child whose id names a parameter, and that parameter, in the children's
    // order, as the parameter tree connects them (each in turn; the last of an id stays connected).
    // One pass over the children: looking each parameter up among them cost the number of children
    // times the number of parameters, which a state of many children made seconds.
    template <typename Callback>
    void forEachParameterEntry (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree, Callback&& callback)
    {
        for (auto entry : tree)
            if (auto* parameter = apvts.getParameter (entry.getProperty (idKey).toString()))
                callback (entry, *parameter);
    }

    // The parameters the tree has an entry for.
    std::set<const juce::RangedAudioParameter*> parametersWithEntries (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
    {
        std::set<const juce::RangedAudioParameter*> withEntries;
        forEachParameterEntry (apvts, tree, [&withEntries] (juce::ValueTree&, const juce::RangedAudioParameter& parameter)
        {
            withEntries.insert (&parameter);
        });
        return withEntries;
    }

    // The parameter tree's own entries only, each its id and value, in the tree's order.
    juce::ValueTree ownParameterEntries (juce::AudioProcessorValueTreeState& apvts)
    {
        juce::ValueTree own (apvts.state.getType());
        auto state = apvts.copyState();
        forEachParameterEntry (apvts, state, [&own] (const juce::ValueTree& entry, juce::RangedAudioParameter&)
        {
            own.appendChild (juce::ValueTree (paramTag, { { idKey, entry.getProperty (idKey) }, { valueKey, entry.getProperty (valueKey) } }), nullptr);
        });
        return own;
    }

    // States saved by older layouts: "heat" was called "warmth", and Sync and Rate did not exist
    // (those modulators ran synced at rate 0.5).
    void upgradeParameters (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
    {
        for (auto child : tree)
        {
            if (child.hasType (paramTag) && child.getProperty (idKey).toString() == "warmth")
            {
                child.setProperty (idKey, ParamIDs::heat, nullptr);
                break;
            }
        }
        const auto withEntries = parametersWithEntries (apvts, tree);
        for (int t = 0; t < ParamIDs::kNumModulators; ++t)
        {
            for (auto* id : { ParamIDs::modSyncFor[t], ParamIDs::modRateFor[t] })
            {
                auto* parameter = apvts.getParameter (id);
                if (parameter == nullptr || withEntries.count (parameter) > 0)
                    continue;
                juce::ValueTree added (paramTag);
                added.setProperty (idKey, id, nullptr);
                added.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
                tree.appendChild (added, nullptr);
            }
        }
    }

    // The parameter tree would give a parameter without an entry its default, and a value that is
    // not a finite number would make it NaN: both get an entry holding the current value instead. A
    // number past the parameter's range is brought to it here, as the parameter would, before the
    // tree narrows it to a float (which a number past a float's range would overflow). Every entry
    // of a parameter is mended, as the tree sets the parameter from each in turn; an entry without a
    // value gives the default, as it always has.
    void keepCurrentValuesWhereUnusable (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
    {
        const auto currentValue = [&apvts] (const juce::RangedAudioParameter& parameter)
        {
            return apvts.getRawParameterValue (parameter.getParameterID())->load();
        };
        forEachParameterEntry (apvts, tree, [&currentValue] (juce::ValueTree& entry, const juce::RangedAudioParameter& parameter)
        {
            if (! entry.hasProperty (valueKey))
                return;
            double number = 0.0;
            if (! finiteNumber (entry.getProperty (valueKey), number))
            {
                entry.setProperty (valueKey, currentValue (parameter), nullptr);
                return;
            }
            const auto& range = parameter.getNormalisableRange();
            entry.setProperty (valueKey, juce::jlimit ((double) range.start, (double) range.end, number), nullptr);
        });
        const auto withEntries = parametersWithEntries (apvts, tree);
        for (auto* parameter : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr || withEntries.count (ranged) > 0)
                continue;
            juce::ValueTree entry (paramTag);
            entry.setProperty (idKey, ranged->getParameterID(), nullptr);
            entry.setProperty (valueKey, currentValue (*ranged), nullptr);
            tree.appendChild (entry, nullptr);
        }
    }

    // No property given twice (the reader takes the first, the tree the last), in the tree or any
    // below it. Read from the tree, whose properties are indexed: an element's attributes are a
    // list that each index walks from its start, which made a state of many of them take seconds.
    bool hasSoundProperties (const juce::ValueTree& tree)
    {
        std::set<juce::String> names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (! names.insert (tree.getPropertyName (i).toString()).second)
                return false;
        for (const auto& child : tree)
            if (! hasSoundProperties (child))
                return false;
        return true;
    }

    // A saved state of ours has our root element; the legacy states the upgrade reads may have
    // another, but hold parameters of ours. Anything else is no state of ours, and changes nothing.
    bool isOurState (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts)
    {
        if (xml.hasTagName (apvts.state.getType().toString()))
            return true;
        for (auto* child : xml.getChildWithTagNameIterator (paramTag.toString()))
        {
            const auto id = child->getStringAttribute (idKey);
            if (id == "warmth" || apvts.getParameter (id) != nullptr)
                return true;
        }
        return false;
    }

    // The state a host block holds, as a tree of the parameter tree's own type (a legacy root's
    // name is not kept), or an invalid tree when it is not a whole, sound state of ours. The tree
    // is made from the text's elements as they are: copied property by property into another, a
    // state of many properties took time quadratic in their number.
    juce::ValueTree savedState (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& apvts)
    {
        const auto text = storedText::hostStateXml (data, sizeInBytes);
        if (! text)
            return {};
        const auto xml = juce::parseXML (*text);
        if (xml == nullptr || ! isOurState (*xml, apvts))
            return {};
        xml->setTagName (apvts.state.getType().toString());
        auto tree = juce::ValueTree::fromXml (*xml);
        return hasSoundProperties (tree) ? tree : juce::ValueTree();
    }

    // Removes the children of these types in one pass: removed one at a time, each found from the
    // first child and each moving every child after it, a state of many took seconds.
    void removeChildrenOfTypes (juce::ValueTree& tree, std::initializer_list<juce::Identifier> types)
    {
        std::vector<juce::ValueTree> kept;
        for (const auto& child : tree)
            if (std::none_of (types.begin(), types.end(), [&child] (const auto& type) { return child.hasType (type); }))
                kept.push_back (child);
        if ((int) kept.size() == tree.getNumChildren())
            return;
        tree.removeAllChildren (nullptr);
        for (auto& child : kept)
            tree.appendChild (child, nullptr);
    }

    void readSteps (StepModulation::Row& row, const juce::String& text)
    {
        if (text.isEmpty())
            return;
        int start = 0;
        for (auto& step : row)
        {
            const int comma = text.indexOfChar (start, ',');
            const auto piece = comma < 0 ? text.substring (start) : text.substring (start, comma);
            step = stepFromText (piece);
            if (comma < 0)
                break;
            start = comma + 1;
        }
    }

    // A preset names the mode and the values that differ from the defaults; everything else (but
    // "direction") goes to its default, and every step it does not give to 0.
    PresetOutcome presetOutcome (KorvaneAudioProcessor& processor, const juce::DynamicObject& preset)
    {
        PresetOutcome outcome;
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const bool kept = ranged == nullptr || ranged->getParameterID() == ParamIDs::direction;
            outcome.values.push_back (kept ? std::numeric_limits<float>::quiet_NaN() : parameter->getDefaultValue());
        }

        // An unusable mode leaves the mode as it is.
        auto& mode = *processor.apvts.getParameter (ParamIDs::mode);
        if (preset.hasProperty ("mode"))
            outcome.values[(size_t) mode.getParameterIndex()] = mode.getValue();
        const auto assign = [&processor, &outcome] (const juce::String& id, const juce::var& value)
        {
            if (auto* parameter = processor.apvts.getParameter (id))
                outcome.assign (*parameter, value);
        };
        const std::pair<const char*, const char*> mainMembers[] = {
            { "mode", ParamIDs::mode }, { "modulatorsOn", ParamIDs::modsEnabled }, { "smoothingShape", ParamIDs::smoothShape }
        };
        for (const auto& [key, id] : mainMembers)
            if (preset.hasProperty (key))
                assign (id, preset.getProperty (key));

        for (auto* groupName : kDialGroups)
            if (auto* group = preset.getProperty (groupName).getDynamicObject())
                for (const auto& member : group->getProperties())
                    if (! skippedByPresets (member.name.toString()))
                        assign (member.name.toString(), member.value);

        if (auto* modulatorsObject = preset.getProperty ("modulators").getDynamicObject())
        {
            for (int t = 0; t < KorvaneAudioProcessor::kNumModulators; ++t)
            {
                auto* modulator = modulatorsObject->getProperty (kModTargetNames[t]).getDynamicObject();
                if (modulator == nullptr)
                    continue;
                for (const auto& member : modulatorMembers)
                    if (modulator->hasProperty (member.key))
                        assign (member.ids[t], modulator->getProperty (member.key));
                readSteps (outcome.steps[(size_t) t], modulator->getProperty ("steps").toString());
            }
        }
        return outcome;
    }
}

//==============================================================================
void KorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (isStandalone())
        return;
    const auto save = [this, &destData] (juce::ValueTree state)
    {
        appendSections (state);
        if (auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    };
    // A restored state is saved again with whatever foreign parts it held, unless their escaped
    // text makes it larger than a restore takes: then only our own parts are saved, so that a saved
    // project always opens again.
    save (apvts.copyState());
    if (! storedText::hostStateXml (destData.getData(), (int) destData.getSize()))
        save (ownParameterEntries (apvts));
}

// The sections a saved state holds beside the parameters: the step values, the preferences and the
// mode's name.
void KorvaneAudioProcessor::appendSections (juce::ValueTree& state) const
{
    juce::ValueTree stepValues (stepsTag);
    for (int m = 0; m < kNumModulators; ++m)
        for (int s = 0; s < kNumSteps; ++s)
            stepValues.setProperty (stepPropertyName (m, s), (double) steps.get (m, s), nullptr);
    state.appendChild (stepValues, nullptr);

    juce::ValueTree prefs (prefsTag);
    prefs.setProperty (themeKey, themeIndex.load(), nullptr);
    prefs.setProperty (spiceKey, (double) spice.load(), nullptr);
    prefs.setProperty (bpmKey, standaloneBpm.load(), nullptr);
    prefs.setProperty (channelsKey, inputChannels.load(), nullptr);
    state.appendChild (prefs, nullptr);

    juce::ValueTree modeName (modeNameTag);
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (ParamIDs::mode)))
        modeName.setProperty (nameKey, choice->getCurrentChoiceName(), nullptr);
    state.appendChild (modeName, nullptr);
}

void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isStandalone())
        return;
    auto tree = savedState (data, sizeInBytes, apvts);
    if (! tree.isValid())
        return;
    const SettingsBatch batch (*this);

    restoreSteps (*this, tree.getChildWithName (stepsTag));
    restorePreferences (*this, tree.getChildWithName (prefsTag));
    const auto savedModeName = tree.getChildWithName (modeNameTag).getProperty (nameKey).toString();
    removeChildrenOfTypes (tree, { stepsTag, prefsTag, modeNameTag });

    upgradeParameters (apvts, tree);
    keepCurrentValuesWhereUnusable (apvts, tree);
    apvts.replaceState (tree);

    // A saved mode name wins over a saved index, which older layouts numbered differently.
    const int namedIndex = registryIndexForName (savedModeName.toStdString());
    if (auto* modeParameter = apvts.getParameter (ParamIDs::mode))
        if (namedIndex >= 0 && (int) stored (ParamIDs::mode) != namedIndex)
            setNotifyingHost (*modeParameter, (float) namedIndex);

    stateRestored = true;
    notifyStateApplied();
}

//==============================================================================
juce::var KorvaneAudioProcessor::capturePresetState() const
{
    auto* preset = new juce::DynamicObject();
    const juce::var result (preset);
    preset->setProperty ("version", 1);

    const auto captureMain = [this, preset] (const char* key, const char* id)
    {
        if (auto* parameter = apvts.getParameter (id))
            preset->setProperty (key, paramToVar (*parameter));
    };
    captureMain ("mode", ParamIDs::mode);
    captureMain ("modulatorsOn", ParamIDs::modsEnabled);
    captureMain ("smoothingShape", ParamIDs::smoothShape);

    const auto& entry = registryEntryForModeValue (stored (ParamIDs::mode));
    std::array<const char*, kNumDialSlots> slotIds {};
    for (int slot = 0; slot < kNumDialSlots; ++slot)
        slotIds[(size_t) slot] = dialSlotInfoForMode (entry.mode, entry.mathOp, slot).paramId;

    std::array<juce::DynamicObject::Ptr, std::size (kDialGroups)> groups;
    for (auto& group : groups)
        group = new juce::DynamicObject();
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        const int group = dialGroupOf (id, slotIds);
        if (group >= 0)
            groups[(size_t) group]->setProperty (id, paramToVar (*ranged));
    }
    for (size_t g = 0; g < groups.size(); ++g)
        if (! groups[g]->getProperties().isEmpty())
            preset->setProperty (kDialGroups[g], juce::var (groups[g].get()));

    auto* modulatorsObject = new juce::DynamicObject();
    const juce::var modulatorsVar (modulatorsObject);
    for (int t = 0; t < kNumModulators; ++t)
    {
        auto* enabled = apvts.getParameter (ParamIDs::seqEnabledFor[t]);
        if (enabled == nullptr || enabled->getValue() < 0.5f)
            continue;
        auto* modulator = new juce::DynamicObject();
        for (const auto& member : modulatorMembers)
            if (auto* parameter = apvts.getParameter (member.ids[t]))
                modulator->setProperty (member.key, paramToVar (*parameter));
        juce::StringArray texts;
        for (int s = 0; s < kNumSteps; ++s)
            texts.add (stepText (steps.get (t, s)));
        modulator->setProperty ("steps", texts.joinIntoString (","));
        modulatorsObject->setProperty (kModTargetNames[t], juce::var (modulator));
    }
    if (! modulatorsObject->getProperties().isEmpty())
        preset->setProperty ("modulators", modulatorsVar);
    return result;
}

void KorvaneAudioProcessor::applyPresetState (const juce::var& state)
{
    auto* preset = state.getDynamicObject();
    if (preset == nullptr)
        return;
    const SettingsBatch batch (*this);
    const auto outcome = presetOutcome (*this, *preset);

    // Each parameter and step is set once, to its final value: neither the host nor a block rendered
    // meanwhile meets a default the preset does not hold.
    auto* mode = apvts.getParameter (ParamIDs::mode);
    outcome.apply (*mode);
    for (auto* parameter : getParameters())
        if (parameter != mode)
            outcome.apply (*parameter);
    for (int m = 0; m < kNumModulators; ++m)
        for (int s = 0; s < kNumSteps; ++s)
            steps.set (m, s, outcome.steps[(size_t) m][(size_t) s]);
    notifyStateApplied();
}


// The editor repaints from this notice, so it always reaches it on the message thread: a host that
// restores state from another thread gets it posted, and it is dropped if the processor is gone.
void KorvaneAudioProcessor::notifyStateApplied()
{
    if (! onStateApplied)
        return;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        onStateApplied();
        return;
    }
    juce::MessageManager::callAsync ([processor = juce::WeakReference<KorvaneAudioProcessor> (this)]
    {
        if (processor != nullptr && processor->onStateApplied)
            processor->onStateApplied();
    });
}
