#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/SampleOverview.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Pieces of the standalone player that the processor holds; the player itself is processor code
// (StandalonePlayer.cpp).
namespace StandalonePlayer
{
    // A request that other threads post and the audio thread carries out at the start of a block,
    // so the audio thread stays the only writer of what it advances. Every request posted before
    // a block is served by that block or a later one; none is lost.
    class Request
    {
    public:
        void post() noexcept { requested.fetch_add (1); }

        // Any thread: whether a request posted so far has not been carried out yet.
        bool pending() const noexcept { return requested.load() != served.load(); }

        // Audio thread: runs the action once for all requests posted so far. The request counts as
        // served only after the action, so a reader that finds nothing pending sees its result.
        template <typename Action>
        void serve (Action&& action) noexcept
        {
            const auto seen = requested.load();
            if (seen != served.load (std::memory_order_relaxed))
            {
                action();
                served.store (seen);
            }
        }

    private:
        std::atomic<std::uint32_t> requested { 0 }, served { 0 };
    };

    // Why a sample was refused when memory ran out, as the end of a sentence about it.
    constexpr const char* kNeedsMoreMemory = "needs more memory than is free";

    // Where a source's sample comes from, read again whenever the device's rate changes: a file,
    // or audio handed over in memory at its own rate.
    struct Origin
    {
        juce::File file;
        std::shared_ptr<const juce::AudioBuffer<float>> audio;
        double audioRate = 0.0;

        bool isEmpty() const noexcept { return file == juce::File() && audio == nullptr; }
        // How the user's messages name it.
        juce::String name() const { return file != juce::File() ? "\"" + file.getFileName() + "\"" : juce::String ("The sample"); }
        // The message of a refusal, from why (the end of a sentence about the sample).
        juce::String refusal (const juce::String& why) const { return name() + " " + why + " and was not loaded."; }
    };

    // A source as the audio thread plays it: converted to `rate`.
    struct Playback
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
    };

    // How a request to load a source ended.
    struct LoadOutcome
    {
        enum class Kind { loaded, refused, replaced };

        Kind kind = Kind::replaced;
        // Refused: why, in the user's words.
        juce::String why;
        // Loaded: the sample's outline, for the page's waveform.
        std::shared_ptr<const SampleOverview> overview;
    };
    using LoadCallback = std::function<void (const LoadOutcome&)>;
}
