#include <gtest/gtest.h>
#include "SignalTools.h"
#include "StandaloneProcessor.h"

#include "processor/ClipAudioCapture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Capture = KorvaneAudioProcessor::ClipAudioCapture;

namespace
{
    // A block of n samples that ends at the given player clock; every sample holds its own clock
    // value, so what lands in the capture says where it came from.
    juce::AudioBuffer<float> clockedBlock (int channels, int n, juce::int64 clockAfter)
    {
        juce::AudioBuffer<float> block (channels, n);
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < n; ++j)
                block.setSample (c, j, (float) (clockAfter - n + j));
        return block;
    }

    Capture makeCapture (int channels, int capacity, juce::int64 startSample)
    {
        Capture capture;
        capture.buffer.setSize (channels, capacity);
        capture.buffer.clear();
        capture.startSample = startSample;
        return capture;
    }

    struct CaptureCase
    {
        const char* name;
        juce::int64 startSample;
        int capacity;
        std::vector<juce::int64> clocksAfterBlocks; // 512-sample blocks
        int written;
        float firstStored; // clock value of the capture's first sample
    };

    const std::vector<CaptureCase> captureCases {
        { "starts inside a later block", 700, 4096, { 512, 1024 }, 324, 700.0f },
        { "starts at the first block", 0, 4096, { 512, 1024 }, 1024, 0.0f },
        { "late start begins with the block", 100, 4096, { 1024, 1536 }, 1024, 512.0f },
        { "same block seen twice is stored once", 0, 4096, { 512, 512, 1024 }, 1024, 0.0f },
        { "stops exactly at its capacity", 0, 600, { 512, 1024, 1536 }, 600, 0.0f },
        { "never reaches its start", 5000, 4096, { 512, 1024 }, 0, 0.0f },
        { "player clock standing at zero", 0, 4096, { 0, 0 }, 0, 0.0f },
    };
}

TEST (ClipAudioCapture, StoresTheClipsSamplesWhereverTheyFall)
{
    for (const auto& c : captureCases)
    {
        SCOPED_TRACE (c.name);
        auto capture = makeCapture (2, c.capacity, c.startSample);
        for (const auto clock : c.clocksAfterBlocks)
            capture.store (clockedBlock (2, 512, clock), clock);

        EXPECT_EQ (capture.written, c.written);
        // Stored samples follow one another without a gap.
        for (int k = 0; k < capture.written; ++k)
            ASSERT_EQ (capture.buffer.getSample (1, k), c.firstStored + (float) k) << k;
    }
}

TEST (ClipAudioCapture, FewerBlockChannelsRepeatTheLastAndClearBlocksStoreSilence)
{
    auto capture = makeCapture (2, 1024, 0);
    capture.store (clockedBlock (1, 512, 512), 512);
    auto silent = clockedBlock (2, 512, 1024);
    silent.clear();
    capture.store (silent, 1024);

    ASSERT_EQ (capture.written, 1024);
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ (capture.buffer.getSample (1, k), (float) k);
    EXPECT_EQ (capture.buffer.getMagnitude (512, 512), 0.0f);
}

// The screenshot runner publishes captures and takes them back while the audio thread plays
// through the engine; a capture is read and freed only after it has been withdrawn. Run under
// ThreadSanitizer, any access of the audio thread after the withdrawal shows up as a race.
TEST (ClipAudioCapture, HandOffBetweenOwnerAndAudioThreadIsSafe)
{
    auto processor = standalone::makeProcessor();
    processor->prepareToPlay (standalone::kRate, 64);
    ASSERT_TRUE (processor->setAudio1Buffer (signals::noise (2, 4096, 0.5f), standalone::kRate).wasOk());
    processor->setPlayMode (KorvaneAudioProcessor::Blended);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        while (! stop.load())
            processor->processBlock (block, midi);
    });

    // Windows of 0 to 200 microseconds, until enough captures have caught audio.
    int filled = 0;
    for (int round = 0; round < 5000 && filled < 50; ++round)
    {
        auto capture = std::make_unique<Capture> (makeCapture (2, 256, processor->playerClock()));
        processor->publishClipCapture (capture.get());
        std::this_thread::sleep_for (std::chrono::microseconds (round % 5 * 50));
        ASSERT_EQ (processor->withdrawClipCapture(), capture.get());

        ASSERT_LE (capture->written, 256);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < capture->written; ++k)
                ASSERT_TRUE (std::isfinite (capture->buffer.getSample (c, k)));
        filled += capture->written > 0 ? 1 : 0;
        capture.reset();
    }
    stop = true;
    audio.join();
    EXPECT_EQ (processor->withdrawClipCapture(), nullptr);
    EXPECT_GT (filled, 0);
}
