#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The raw-value atomics of every parameter, found by id with one short hash and one comparison.
// The block road reads some 130 values per chunk; the parameter tree's own lookup walks a
// string-keyed tree and cost as much as a light mode.
class RawParameterTable
{
public:
    explicit RawParameterTable (juce::AudioProcessorValueTreeState& parameters);

    // The parameter's atomic, or null for an unknown or null id. Never allocates.
    std::atomic<float>* find (const char* id) const noexcept;

private:
    static constexpr size_t kSlots = 512; // a power of two, above twice the parameter count

    struct Slot
    {
        std::uint32_t hash = 0;
        const char* id = nullptr;
        std::atomic<float>* value = nullptr;
    };

    static std::uint32_t hashOf (const char* id) noexcept;

    juce::StringArray ids; // owns the id texts the slots point at
    std::array<Slot, kSlots> slots {};
};
