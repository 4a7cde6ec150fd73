#pragma once

// The end of the sample player's loading threads, for the tests of the loader and of the
// application's end: waits capped generously (a hang fails the test instead of blocking the
// suite, and a busy machine never does), and a standalone processor whose load sits in a reader.

#include "SampleFolder.h"
#include "ScriptedAudioFormat.h"
#include "StandaloneProcessor.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace loadingthreads
{
    constexpr auto kCap = std::chrono::seconds (30);

    // Runs `work` on a thread of its own; whether it returned within the cap. When it did not,
    // `release` is called to make it return, so that it can be waited for.
    inline bool returnsWithinCap (const std::function<void()>& work, const std::function<void()>& release)
    {
        std::promise<void> returned;
        auto done = returned.get_future();
        std::thread runner ([&work, &returned] { work(); returned.set_value(); });
        const bool inTime = done.wait_for (kCap) == std::future_status::ready;
        if (! inTime)
            release();
        runner.join();
        return inTime;
    }

    // Waits until this many loading threads run in the process; false when they do not within the cap.
    inline bool runningThreadsComeTo (int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + kCap;
        while (SourceLoader::runningThreads() != count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    // A standalone processor loading a scripted file whose reader behaves as `how` says ("gate":
    // it gives way when its bytes stop; "stuck": it returns only once the gate opens), inside that
    // reader when made. The gate opens when this goes, so no thread is left inside.
    struct LoadInAReader
    {
        samplefolder::TemporaryFolder temp;
        std::shared_ptr<scriptedaudio::Gate> gate = std::make_shared<scriptedaudio::Gate>();
        std::unique_ptr<KorvaneAudioProcessor> processor = standalone::makeProcessor();
        bool answered = false;

        explicit LoadInAReader (const juce::String& how)
        {
            processor->formatManager->registerFormat (new scriptedaudio::Format (gate), false);
            const auto file = temp.folder.getChildFile ("loading.scripted");
            file.replaceWithText ("48000 3000 " + how);
            processor->loadSourceFile (1, file, [this] (const StandalonePlayer::LoadOutcome&) { answered = true; });
            gate->waitForArrival();
        }

        ~LoadInAReader() { gate->open(); }

        // Destroys the processor as quitting does; whether that returned within the cap.
        bool endProcessor()
        {
            return returnsWithinCap ([this] { processor.reset(); }, [this] { gate->open(); });
        }
    };
}
