#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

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

    // A loaded file as it came, kept to build its playback copy again when the device's rate changes.
    struct SourceFile
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };
}
