// The processor's two saved forms of its sound: host state (XML in the host's project) and preset
// state (a JSON object in the terms the user sees).

#include "processor/PluginProcessor.h"

#include "processor/DialSlots.h"

#include <cmath>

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

    int truncatedIndex (double number)
    {
        return (int) juce::jlimit (-1.0e6, 1.0e6, number);
    }

    void setNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    void varToParam (juce::RangedAudioParameter& parameter, const juce::var& value)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        {
            int index = choice->choices.indexOf (value.toString());
            double number = 0.0;
            if (index < 0)
            {
                if (! finiteNumber (value, number))
                    return;
                index = truncatedIndex (number);
            }
            setNotifyingHost (*choice, (float) juce::jlimit (0, choice->choices.size() - 1, index));
            return;
        }

        double number = 0.0;
        if (! finiteNumber (value, number))
            return;
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&parameter))
            setNotifyingHost (*toggle, (bool) value ? 1.0f : 0.0f);
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (&parameter))
            setNotifyingHost (*integer, (float) truncatedIndex (number));
        else if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
            setNotifyingHost (*floating, (float) number);
    }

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
                processor.setStepValue (m, s, (float) (double) saved.getProperty (stepPropertyName (m, s), 0.0));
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
        for (int t = 0; t < ParamIDs::kNumModulators; ++t)
        {
            for (auto* id : { ParamIDs::modSyncFor[t], ParamIDs::modRateFor[t] })
            {
                auto* parameter = apvts.getParameter (id);
                if (parameter == nullptr || tree.getChildWithProperty (idKey, id).isValid())
                    continue;
                juce::ValueTree added (paramTag);
                added.setProperty (idKey, id, nullptr);
                added.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
                tree.appendChild (added, nullptr);
            }
        }
    }

    // The parameter tree would give a parameter without an entry its default, and a value that is
    // not a finite number would make it NaN: both get an entry holding the current value instead.
    void keepCurrentValuesWhereUnusable (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree)
    {
        for (auto* parameter : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            const auto& id = ranged->getParameterID();
            auto entry = tree.getChildWithProperty (idKey, id);
            double number = 0.0;
            if (entry.isValid() && (! entry.hasProperty (valueKey) || finiteNumber (entry.getProperty (valueKey), number)))
                continue;
            if (! entry.isValid())
            {
                entry = juce::ValueTree (paramTag);
                entry.setProperty (idKey, id, nullptr);
                tree.appendChild (entry, nullptr);
            }
            entry.setProperty (valueKey, apvts.getRawParameterValue (id)->load(), nullptr);
        }
    }

    void removeChildrenNamed (juce::ValueTree& tree, const juce::Identifier& type)
    {
        for (auto child = tree.getChildWithName (type); child.isValid(); child = tree.getChildWithName (type))
            tree.removeChild (child, nullptr);
    }

    void applySteps (KorvaneAudioProcessor& processor, int target, const juce::String& text)
    {
        if (text.isEmpty())
            return;
        int start = 0;
        for (int step = 0; step < KorvaneAudioProcessor::kNumSteps; ++step)
        {
            const int comma = text.indexOfChar (start, ',');
            const auto piece = comma < 0 ? text.substring (start) : text.substring (start, comma);
            // The step store clamps to -1..1 and reads a non-finite piece ("nan", "inf") as 0.
            processor.setStepValue (target, step, piece.getFloatValue());
            if (comma < 0)
                break;
            start = comma + 1;
        }
    }
}

//==============================================================================
void KorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (isStandalone())
        return;
    auto state = apvts.copyState();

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

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isStandalone())
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // The saved root's name is not checked; the tree keeps the parameter tree's own type.
    juce::ValueTree tree (apvts.state.getType());
    tree.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    restoreSteps (*this, tree.getChildWithName (stepsTag));
    restorePreferences (*this, tree.getChildWithName (prefsTag));
    const auto savedModeName = tree.getChildWithName (modeNameTag).getProperty (nameKey).toString();
    for (const auto& tag : { stepsTag, prefsTag, modeNameTag })
        removeChildrenNamed (tree, tag);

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

    if (auto* modeParameter = apvts.getParameter (ParamIDs::mode))
    {
        if (preset->hasProperty ("mode"))
            varToParam (*modeParameter, preset->getProperty ("mode"));
        else
            modeParameter->setValueNotifyingHost (modeParameter->getDefaultValue());
    }

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != ParamIDs::direction && ranged->getParameterID() != ParamIDs::mode)
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
    for (int m = 0; m < kNumModulators; ++m)
        for (int s = 0; s < kNumSteps; ++s)
            steps.set (m, s, 0.0f);

    const auto applyMain = [this, preset] (const char* key, const char* id)
    {
        if (auto* parameter = apvts.getParameter (id); parameter != nullptr && preset->hasProperty (key))
            varToParam (*parameter, preset->getProperty (key));
    };
    applyMain ("modulatorsOn", ParamIDs::modsEnabled);
    applyMain ("smoothingShape", ParamIDs::smoothShape);

    for (auto* groupName : kDialGroups)
        if (auto* group = preset->getProperty (groupName).getDynamicObject())
            for (const auto& member : group->getProperties())
                if (auto* parameter = apvts.getParameter (member.name.toString());
                    parameter != nullptr && ! skippedByPresets (member.name.toString()))
                    varToParam (*parameter, member.value);

    if (auto* modulatorsObject = preset->getProperty ("modulators").getDynamicObject())
    {
        for (int t = 0; t < kNumModulators; ++t)
        {
            auto* modulator = modulatorsObject->getProperty (kModTargetNames[t]).getDynamicObject();
            if (modulator == nullptr)
                continue;
            for (const auto& member : modulatorMembers)
                if (auto* parameter = apvts.getParameter (member.ids[t]); parameter != nullptr && modulator->hasProperty (member.key))
                    varToParam (*parameter, modulator->getProperty (member.key));
            applySteps (*this, t, modulator->getProperty ("steps").toString());
        }
    }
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
