// The built desktop standalone as a user meets it: started on a private X server with a private
// PulseAudio server whose only output is a null sink, in a fresh home folder; Play is pressed with
// the mouse, the sink's monitor is recorded, and the window is closed as a window manager closes it.

#include <gtest/gtest.h>

#include "PrivateSession.h"
#include "StandaloneProcessor.h"
#include "StateFixture.h"
#include "XvfbDisplay.h"

#include "processor/SampleFiles.h"

#include <cmath>
#include <csignal>
#include <thread>

using e2e::PrivateSession;
using e2e::tail;

namespace
{
    constexpr int kRecordRate = 48000;
    constexpr double kMeasuredSeconds = 2.0;
    // Where the "Play" button's centre lies in the standalone's window: the framework's window
    // border (4) and title bar (26), then the bar's inset (8, 4) and half the 70 x 28 button.
    constexpr int kPlayX = 4 + 8 + 35, kPlayY = 4 + 26 + 4 + 14;

    // Interleaved stereo frames less every run of at least this many frames of exact digital
    // silence: while a starved machine holds the program's audio back, the sink plays zeros between
    // its blocks, which would lower the level measured; what the program played stays in order.
    constexpr size_t kSilentRunFrames = 64;

    std::vector<float> withoutSilentRuns (const std::vector<float>& samples)
    {
        std::vector<float> kept;
        kept.reserve (samples.size());
        size_t run = 0; // silent frames held back
        for (size_t frame = 0; frame + 1 < samples.size(); frame += 2)
        {
            if (samples[frame] == 0.0f && samples[frame + 1] == 0.0f)
            {
                ++run;
                continue;
            }
            if (run < kSilentRunFrames)
                kept.insert (kept.end(), run * 2, 0.0f);
            run = 0;
            kept.insert (kept.end(), { samples[frame], samples[frame + 1] });
        }
        return kept;
    }

    // Interleaved stereo float frames as parec wrote them, less the silent runs.
    std::vector<float> readRecording (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        std::vector<float> samples (data.getSize() / sizeof (float));
        if (! samples.empty())
            std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
        return withoutSilentRuns (samples);
    }

    constexpr size_t kMeasuredValues = (size_t) (kMeasuredSeconds * kRecordRate * 2);

    // Where the sound starts in a recording; its end when it is silent throughout.
    std::vector<float>::const_iterator onsetOf (const std::vector<float>& samples)
    {
        return std::find_if (samples.begin(), samples.end(), [] (float s) { return std::abs (s) > 1.0e-4f; });
    }

    // Reads the growing recording until it holds the measured stretch after the sound began, or
    // the time is up; a busy machine may take a while to start playing.
    std::vector<float> recordAfterOnset (const juce::File& recording, int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        auto samples = readRecording (recording);
        while ((size_t) (samples.cend() - onsetOf (samples)) < kMeasuredValues && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (200);
            samples = readRecording (recording);
        }
        return samples;
    }

    double rmsOf (const float* samples, size_t count)
    {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += (double) samples[i] * samples[i];
        return count > 0 ? std::sqrt (sum / (double) count) : 0.0;
    }

    double decibels (double rms) { return 20.0 * std::log10 (std::max (rms, 1.0e-9)); }

    // The levels the recording is held against, both from this process: what the first preset's
    // effect makes of the drum loop's first seconds, and the loop itself, dry.
    struct Levels { double effectDb, dryDb; };

    // The processor's output over the measured stretch, in a play mode, from the loop's start.
    std::vector<float> rendered (KorvaneAudioProcessor& processor, KorvaneAudioProcessor::PlayMode mode)
    {
        processor.setPlayMode (mode);
        std::vector<float> output;
        const auto measured = (int) (kMeasuredSeconds * kRecordRate);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, standalone::kBlock);
        for (int done = 0; done < measured; done += block.getNumSamples())
        {
            block.clear();
            processor.processBlock (block, midi);
            for (int i = 0; i < block.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    output.push_back (block.getSample (c, i));
        }
        processor.setPlayMode (KorvaneAudioProcessor::Stopped);
        return withoutSilentRuns (output);
    }

    std::optional<Levels> expectedLevels()
    {
        statetest::ScopedConfigHome configHome;
        auto processor = standalone::makeProcessor();
        processor->prepareToPlay (kRecordRate, standalone::kBlock);
        processor->loadSourceFile (1, SampleFiles::samplesFolder().getChildFile ("Full_Drums_120.wav"), {});
        while (processor->isLoadingSources())
            std::this_thread::yield();
        if (processor->getBlendedLength() == 0)
            return {};

        const auto effect = rendered (*processor, KorvaneAudioProcessor::Blended);
        const auto dry = rendered (*processor, KorvaneAudioProcessor::Audio1);
        return Levels { decibels (rmsOf (effect.data(), effect.size())), decibels (rmsOf (dry.data(), dry.size())) };
    }
}

TEST (StandaloneEndToEnd, PlayPlaysTheDrumLoopThroughTheEffectAndTheWindowClosesCleanly)
{
    if (const auto missing = e2e::missingTools ({ "pulseaudio", "pactl", "parec", "xdotool" }); ! missing.isEmpty())
        GTEST_SKIP() << "Cannot run the standalone against a PulseAudio null sink: missing " << missing.joinIntoString (", ")
                     << " (packages pulseaudio, pulseaudio-utils, libasound2-plugins, xdotool; scripts/setup.sh installs them).";
    auto& xServer = XvfbDisplay::shared();
    if (! xServer.isRunning())
        GTEST_SKIP() << "Cannot run the standalone: no private X server could be started (package xvfb).";

    PrivateSession session (xServer.name());
    const auto pulse = session.startNullSink();
    if (pulse == nullptr)
        GTEST_SKIP() << "Cannot run the standalone: the private PulseAudio server did not come up." << tail (session.file ("pulse.log"));

    // The program as the build made it, with nothing from this process but the session.
    SpawnedProcess app ({ BRIMVALE_STANDALONE }, session.environment, session.file ("app.out"), session.file ("app.log"));
    ASSERT_TRUE (app.started()) << BRIMVALE_STANDALONE;
    const auto window = session.windowOf (app, 60000);
    ASSERT_TRUE (window.isNotEmpty()) << "the standalone showed no window" << tail (session.file ("app.log"));
    ASSERT_TRUE (session.waitForOutput ({ "pactl", "list", "short", "sink-inputs" }, 60000,
                                        [] (const juce::String& streams) { return streams.trim().isNotEmpty(); })
                     .isNotEmpty())
        << "the standalone opened no audio stream on the PulseAudio server" << tail (session.file ("app.log"));

    const auto recording = session.file ("monitor.raw");
    SpawnedProcess recorder ({ "parec", "--device=nullsink.monitor", "--format=float32le", "--rate=" + juce::String (kRecordRate),
                               "--channels=2", "--raw" },
                             session.environment, recording, session.file ("parec.log"));
    juce::Thread::sleep (300);
    const auto click = session.run ({ "xdotool", "mousemove", "--window", window, juce::String (kPlayX), juce::String (kPlayY), "click", "1" });
    ASSERT_TRUE (click && click->exitCode == 0) << "xdotool could not press Play";
    const auto samples = recordAfterOnset (recording, 60000);
    recorder.stop (SIGINT);

    ASSERT_TRUE (xServer.askToClose ((unsigned long) window.getLargeIntValue()));
    const auto exitCode = app.waitForExit (60000);
    EXPECT_EQ (exitCode, std::optional<int> (0)) << "the standalone did not end cleanly when its window was closed" << tail (session.file ("app.log"));

    for (const float s : samples)
        ASSERT_TRUE (std::isfinite (s)) << "the output holds a value that is not a number";
    const auto onset = onsetOf (samples);
    ASSERT_NE (onset, samples.end()) << "the standalone stayed silent after Play was pressed" << tail (session.file ("app.log"));
    ASSERT_GE ((size_t) (samples.end() - onset), kMeasuredValues) << "too little sound was recorded after Play";

    // The first preset (a delay) plays the loop about 2.7 dB below its dry level: a recording this
    // close to the effect's level came through the effect.
    const auto expected = expectedLevels();
    ASSERT_TRUE (expected.has_value()) << "the drum loop could not be rendered in this process";
    ASSERT_GT (std::abs (expected->effectDb - expected->dryDb), 2.0) << "the first preset no longer tells the effect from the dry loop by level";
    const double heardDb = decibels (rmsOf (&*onset, kMeasuredValues));
    const auto silentSeconds = ((double) recording.getSize() / sizeof (float) - (double) samples.size()) / 2.0 / kRecordRate;
    EXPECT_NEAR (heardDb, expected->effectDb, 1.0) << "dry, the loop would be " << expected->dryDb << " dB; "
                                                   << silentSeconds << " s of silent runs were left out of the recording";
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max (peak, std::abs (s));
    EXPECT_LE (peak, 1.0f) << "the output went past full scale";
}

