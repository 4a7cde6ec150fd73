/*
 * Fills an open-addressing hash table once, in the constructor, and answers each lookup by walking
 * the same probe sequence. Slots never change afterwards, so find only reads.
 */
#include "processor/RawParameterTable.h"

#include <cstring>

RawParameterTable::RawParameterTable (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);

    // Both probe loops end only at an empty slot, so the table must never fill up.
    jassert ((size_t) ids.size() * 2 < kSlots);
    for (const auto& id : ids)
    {
        // The slot keeps this pointer into the string held by ids, so ids must be complete before
        // this loop and unchanged after it.
        const char* text = id.toRawUTF8();
        const auto hash = hashOf (text);
        size_t index = hash & (kSlots - 1);
        // A collision moves on one slot and wraps: from 511, (511 + 1) & 511 gives 0.
        while (slots[index].id != nullptr)
            index = (index + 1) & (kSlots - 1);
        slots[index] = { hash, text, parameters.getRawParameterValue (id) };
    }
}

std::uint32_t RawParameterTable::hashOf (const char* id) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (; *id != 0; ++id)
        hash = (hash ^ (unsigned char) *id) * 16777619u;
    return hash;
}

std::atomic<float>* RawParameterTable::find (const char* id) const noexcept
{
    if (id == nullptr)
        return nullptr;

    const auto hash = hashOf (id);
    // Nothing is ever removed, so an empty slot proves the id absent. Different ids can share a
    // hash, hence the text comparison.
    for (size_t index = hash & (kSlots - 1); slots[index].id != nullptr; index = (index + 1) & (kSlots - 1))
        if (slots[index].hash == hash && std::strcmp (slots[index].id, id) == 0)
            return slots[index].value;
    return nullptr;
}
