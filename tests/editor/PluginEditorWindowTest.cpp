#include "EditorFixture.h"
#include "WindowPixels.h"
#include "XvfbDisplay.h"

#include <atomic>
#include <cmath>
#include <thread>

using windowpixels::differingShare;
using windowpixels::distinctColours;

namespace
{
    // Blocks of a sine through the processor at about real-time pace, as a host's audio thread would.
    class AudioThread
    {
    public:
        explicit AudioThread (KorvaneAudioProcessor& p) : processor (p)
        {
            processor.prepareToPlay (48000.0, 512);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        std::atomic<int> blocks { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! stop)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.5f * (float) std::sin (phase));
                processor.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        }

        KorvaneAudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    void expectWindowShowsTheView (const XvfbDisplay& xvfb, juce::AudioProcessorEditor& editor)
    {
        editortest::pumpMessages (250);
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->performAnyPendingRepaintsNow();
        editortest::pumpMessages (100);

        const auto shown = xvfb.grab (peer->getNativeHandle(), editor.getWidth(), editor.getHeight());
        ASSERT_TRUE (shown.isValid());
        const auto expected = editor.createComponentSnapshot (editor.getLocalBounds(), false, 1.0f);
        EXPECT_GT (distinctColours (shown), 8) << "the window is blank";
        // The meters move with the audio between the two pictures; everything else must agree.
        EXPECT_LT (differingShare (shown, expected), 0.03) << editor.getBounds().toString();
    }
}

TEST (EditorWindow, OpensAndClosesFiveTimesWithAudioRunningAndShowsTheView)
{
    auto& xvfb = XvfbDisplay::shared();
    ASSERT_TRUE (xvfb.isRunning()) << "Xvfb could not be started (scripts/setup.sh installs it)";

    editortest::ProcessorUnderTest fixture;
    AudioThread audio (fixture.processor);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        fixture.processor.themeIndex = round % KV::kNumThemes;
        std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        expectWindowShowsTheView (xvfb, *editor);

        // A host resizes it to its limits and back.
        if (round == 1)
            for (auto size : { juce::Point<int> (1800, 1430), juce::Point<int> (576, 457), juce::Point<int> (720, 572) })
            {
                editor->setSize (size.x, size.y);
                expectWindowShowsTheView (xvfb, *editor);
            }
    }
    EXPECT_GT (audio.blocks.load(), 20);
}
