#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "HostedPlugin.h"
#include "ProcessingThread.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

// What the built VST3 does on a host's processing thread, seen from outside: this program's
// counters are interposed in front of the C and C++ libraries, so the plug-in's own calls (and
// those of the framework code compiled into it) reach them. Heap use is counted for everything
// on the processing thread, host included; mutex locks and write() calls for the plug-in's code.

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kBlockSize = 512;
    constexpr int kCountedBlocks = 24;
    constexpr int kSelectableModes = 28;
    constexpr int kModeChoices = 64;

    class HostedProcessing : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            auto loaded = hosted::load (kSampleRate, kBlockSize);
            plugin = std::move (loaded.plugin);
            ASSERT_NE (plugin, nullptr) << loaded.error;
            pluginCode = hosted::codeOfLoadedPlugin();
            ASSERT_NE (pluginCode.begin, nullptr);
            ASSERT_TRUE (hosted::prepareStereo (*plugin, kSampleRate, kBlockSize));
            // The framework's VST3 hosting fills its own channel lists in the first block it
            // processes (host code, not the plug-in's); every later block is counted.
            processing.run ([&] { processBlock(); });
        }

        void TearDown() override
        {
            blockingcalls::countEveryCaller();
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        void countOnlyThePluginsBlockingCalls()
        {
            blockingcalls::countOnlyCallersWithin (pluginCode.begin, pluginCode.end);
        }

        // Set from the test's thread, as a host's automation or editor does; the plug-in receives
        // the change with its next block.
        void set (const juce::String& name, float normalisedValue)
        {
            hosted::parameterNamed (*plugin, name).setValueNotifyingHost (normalisedValue);
        }

        juce::String selectMode (int row)
        {
            const float value = (float) row / (float) (kModeChoices - 1);
            set ("Main - Mode", value);
            return hosted::parameterNamed (*plugin, "Main - Mode").getText (value, 100);
        }

        // One block of fresh noise through the plug-in; touches no heap itself.
        void processBlock()
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            plugin->processBlock (buffer, midi);
        }

        void processBlocks (int count)
        {
            for (int block = 0; block < count; ++block)
                processBlock();
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        hosted::CodeRange pluginCode;
        ProcessingThread processing;
        juce::AudioBuffer<float> buffer { 2, kBlockSize };
        juce::MidiBuffer midi;
        juce::Random random { 11 };
    };

    template <typename Function>
    void* address (Function* f)
    {
        return reinterpret_cast<void*> (f);
    }
}

// A zero count means something only if the plug-in's calls reach the counters at all.
TEST_F (HostedProcessing, CountersSeeThePluginsCallsOnTheProcessingThread)
{
    // The plug-in's references bind to the first definition in the global scope: this program's.
    const auto bindsHere = [] (const char* name, void* ours) { EXPECT_EQ (dlsym (RTLD_DEFAULT, name), ours) << name; };
    bindsHere ("pthread_mutex_lock", address (&pthread_mutex_lock));
    bindsHere ("write", address (&write));
   #if ! BRIMVALE_ALLOCATIONS_THROUGH_SANITIZER_HOOKS
    bindsHere ("malloc", address (&malloc));
    bindsHere ("free", address (&free));
    bindsHere ("_Znwm", address (static_cast<void* (*) (std::size_t)> (&operator new)));
    bindsHere ("_ZdlPv", address (static_cast<void (*) (void*) noexcept> (&operator delete)));
   #endif

    // A value's text is made inside the plug-in and copied by the host; a posted message is a write().
    auto& mix = hosted::parameterNamed (*plugin, "Main - Mix");
    juce::String text;
    const auto everyCaller = processing.count ([&]
    {
        text = mix.getText (0.5f, 100);
        juce::MessageManager::callAsync ([] {});
    });
    EXPECT_EQ (text, "50%");
    EXPECT_GT (everyCaller.allocations, 0);
    EXPECT_GT (everyCaller.frees, 0);
    EXPECT_GT (everyCaller.mutexLocks, 0);
    EXPECT_GT (everyCaller.writes, 0);

    // Narrowed to the plug-in's code: the host's post is left out, the plug-in's own lock seen.
    void* factory = nullptr;
    if (auto* library = dlopen (hosted::libraryOfBuiltPlugin(), RTLD_NOW | RTLD_NOLOAD))
    {
        factory = dlsym (library, "GetPluginFactory");
        dlclose (library);
    }
    EXPECT_TRUE (pluginCode.contains (factory));
    countOnlyThePluginsBlockingCalls();
    const auto plugInOnly = processing.count ([&]
    {
        juce::MessageManager::callAsync ([] {});
        processBlock();
    });
    EXPECT_EQ (plugInOnly.writes, 0);
    EXPECT_GT (plugInOnly.mutexLocks, 0);

    // The hand-over to the processing thread is not counted: an empty job counts nothing.
    blockingcalls::countEveryCaller();
    const auto emptyJob = processing.count ([] {});
    EXPECT_EQ (emptyJob.allocations + emptyJob.frees + emptyJob.mutexLocks + emptyJob.writes, 0);
}

// Every mode, with the step modulators off and with the Mix and Dial 1 modulators cutting blocks
// into chunks, from the first block after each change of mode.
TEST_F (HostedProcessing, NoModeAllocatesLocksOrPostsWhileProcessing)
{
    countOnlyThePluginsBlockingCalls();
    for (const bool modulated : { false, true })
    {
        set ("Mix Mod - On", modulated ? 1.0f : 0.0f);
        set ("Dial 1 Mod - On", modulated ? 1.0f : 0.0f);
        for (int row = 0; row < kSelectableModes; ++row)
        {
            const auto mode = selectMode (row);
            const auto counts = processing.count ([&] { processBlocks (kCountedBlocks); });

            SCOPED_TRACE (mode + (modulated ? ", modulated" : ""));
            EXPECT_EQ (counts.allocations, 0);
            EXPECT_EQ (counts.frees, 0);
            EXPECT_EQ (counts.writes, 0);
            // The framework's VST3 client holds its callback lock around every block: the host's
            // message thread takes it only to reconfigure processing, so it is uncontended while
            // playing. Any further lock would be the plug-in's own.
            EXPECT_EQ (counts.mutexLocks, kCountedBlocks);
        }
    }
}

// The blocks in which the mode or the spectral resolution changes, so the latency changes with
// them: the new latency is told to the host from the message thread, never from the processing
// thread, which only publishes it. The host sets each change from its own thread between blocks.
TEST_F (HostedProcessing, ChangingModeOrResolutionNeitherAllocatesNorLocksNorPosts)
{
    countOnlyThePluginsBlockingCalls();
    constexpr int spectralGate = 16, phaseSwap = 17, delay = 7, scrub = 10, vocoder = 14;
    for (const int row : { spectralGate, delay, phaseSwap, scrub, vocoder, spectralGate })
    {
        for (const float resolution : { 3.0f, 12.0f, 7.0f })
        {
            const auto mode = selectMode (row);
            set ("Spectral - Resolution", resolution / 12.0f);
            const auto counts = processing.count ([&] { processBlocks (2); });

            SCOPED_TRACE (mode + ", resolution " + juce::String (resolution));
            EXPECT_EQ (counts.allocations, 0);
            EXPECT_EQ (counts.frees, 0);
            EXPECT_EQ (counts.writes, 0);
            EXPECT_EQ (counts.mutexLocks, 2);
        }
    }

    // The host still hears of the last change, from the message thread.
    hosted::dispatchUntil ([&] { return plugin->getLatencySamples() >= 128; });
    EXPECT_GE (plugin->getLatencySamples(), 128);
}
