// The plug-in's own window inside a host: opened, resized to its limits and closed again, several
// times, while the host's audio thread keeps processing.

#include "HostedPlugin.h"
#include "PacedAudioThread.h"
#include "SpawnedProcess.h"
#include "WindowPixels.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>


using windowpixels::differingShare;
using windowpixels::distinctColours;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The plug-in's window on the screen, as a host shows it; null when the plug-in gives none.
    std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return editor;
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (400);
        return editor;
    }

}

TEST (HostedWindow, OpensResizesAndClosesRepeatedlyWhileAudioRuns)
{
    auto& xvfb = XvfbDisplay::shared();
    ASSERT_TRUE (xvfb.isRunning()) << "Xvfb could not be started (scripts/setup.sh installs it)";
    auto loaded = hosted::load (kRate, kBlock);
    ASSERT_NE (loaded.plugin, nullptr) << loaded.error;
    auto& plugin = *loaded.plugin;
    ASSERT_TRUE (hosted::prepareStereo (plugin, kRate, kBlock));
    ASSERT_TRUE (plugin.hasEditor());

    {
        PacedAudioThread audio (plugin, kRate, kBlock);
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            auto editor = openWindow (plugin);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), 720);
            EXPECT_EQ (editor->getHeight(), 572);

            // A host resizes it to its limits and back; the window follows and keeps drawing.
            for (auto size : { juce::Point<int> (1800, 1430), juce::Point<int> (576, 457), juce::Point<int> (720, 572) })
            {
                editor->setSize (size.x, size.y);
                pumpMessages (300);
                EXPECT_EQ (editor->getBounds().getWidth(), size.x);
                auto* peer = editor->getPeer();
                ASSERT_NE (peer, nullptr);
                const auto shown = xvfb.grab (peer->getNativeHandle(), editor->getWidth(), editor->getHeight());
                ASSERT_TRUE (shown.isValid());
                EXPECT_GT (distinctColours (shown), 8) << "the plug-in's window is blank at " << size.x << " x " << size.y;
            }
        }

        // Closed while its mode list is open: a user's click opens the list in the window, and the
        // host then deletes the window under it.
        if (SpawnedProcess::findProgram ("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it): the window was not closed under an open list";
        {
            auto editor = openWindow (plugin);
            ASSERT_NE (editor, nullptr);
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
            const auto closed = xvfb.grab (peer->getNativeHandle(), editor->getWidth(), editor->getHeight());

            auto environment = SpawnedProcess::currentEnvironment();
            environment.set ("DISPLAY", xvfb.name());
            constexpr int modeMenuX = 130, modeMenuY = 37; // within the mode menu at 720 x 572
            const auto click = SpawnedProcess::run ({ "xdotool", "mousemove", "--window", window, juce::String (modeMenuX),
                                                      juce::String (modeMenuY), "click", "1" },
                                                    environment, juce::File::getSpecialLocation (juce::File::tempDirectory));
            ASSERT_TRUE (click && click->exitCode == 0) << "xdotool could not click the mode menu";
            pumpMessages (400);
            const auto open = xvfb.grab (peer->getNativeHandle(), editor->getWidth(), editor->getHeight());
            EXPECT_GT (differingShare (closed, open), 0.05) << "the mode list did not open in the window";
            editor.reset();
            pumpMessages (200);
        }
        pumpMessages (100);
        EXPECT_GT (audio.blocks.load(), 50) << "the audio thread kept running";
    }
    plugin.releaseResources();
}
