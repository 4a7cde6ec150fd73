// The plug-in's own window inside a host: opened, resized to its limits and closed again, several
// times, while the host's audio thread keeps processing.

#include "HostEvents.h"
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

    bool hasXdotool() { return SpawnedProcess::findProgram ("xdotool").isNotEmpty(); }

    // A user's click at a point of the window (in its own pixels), through the X server.
    bool clickAt (XvfbDisplay& xvfb, juce::Component& window, int x, int y)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        auto environment = SpawnedProcess::currentEnvironment();
        environment.set ("DISPLAY", xvfb.name());
        const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
        const auto click = SpawnedProcess::run ({ "xdotool", "mousemove", "--window", id, juce::String (x), juce::String (y),
                                                  "click", "1" },
                                                environment, juce::File::getSpecialLocation (juce::File::tempDirectory));
        return click && click->exitCode == 0;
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
        if (! hasXdotool())
            GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it): the window was not closed under an open list";
        {
            auto editor = openWindow (plugin);
            ASSERT_NE (editor, nullptr);
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto closed = xvfb.grab (peer->getNativeHandle(), editor->getWidth(), editor->getHeight());

            constexpr int modeMenuX = 130, modeMenuY = 37; // within the mode menu at 720 x 572
            ASSERT_TRUE (clickAt (xvfb, *editor, modeMenuX, modeMenuY)) << "xdotool could not click the mode menu";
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

// The Random button clicked in the plug-in's window inside a host, while the host's audio thread
// plays: each click sets dozens of parameters, and the host hears every new value, but it is told
// the latency at most once per click (a host that restarts the plug-in on each latency change would
// drop out as often). Drawn one parameter at a time, about one click in seven at the Spice the
// plug-in starts with (50) would tell it two to four latencies in a row: forty clicks show that.
TEST (HostedWindow, EachRandomClickTellsTheHostTheLatencyAtMostOnce)
{
    auto& xvfb = XvfbDisplay::shared();
    ASSERT_TRUE (xvfb.isRunning()) << "Xvfb could not be started (scripts/setup.sh installs it)";
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it): Random was not clicked";
    auto loaded = hosted::load (kRate, kBlock);
    ASSERT_NE (loaded.plugin, nullptr) << loaded.error;
    auto& plugin = *loaded.plugin;
    ASSERT_TRUE (hosted::prepareStereo (plugin, kRate, kBlock));
    auto& mode = hosted::parameterNamed (plugin, "Main - Mode");

    constexpr int kClicks = 40;
    constexpr int randomX = 624, randomY = 38; // within the Random button at 720 x 572
    HostEvents heard;
    {
        PacedAudioThread audio (plugin, kRate, kBlock);
        auto editor = openWindow (plugin);
        ASSERT_NE (editor, nullptr);
        plugin.addListener (&heard);
        int latencyChangesHeard = 0;
        for (int click = 1; click <= kClicks && ! ::testing::Test::HasFailure(); ++click)
        {
            const float modeBefore = mode.getValue();
            const int latencyBefore = heard.latencyChanges, parametersBefore = heard.parameterChanges;
            ASSERT_TRUE (clickAt (xvfb, *editor, randomX, randomY)) << "xdotool could not click Random";
            // Random never keeps the mode; the whole click has run once the host has heard the new one.
            ASSERT_TRUE (hosted::dispatchUntil ([&] { return mode.getValue() != modeBefore; }))
                << "click " << click << " missed Random";
            const int told = heard.latencyChanges - latencyBefore;
            EXPECT_LE (told, 1) << "click " << click;
            EXPECT_GE (heard.parameterChanges - parametersBefore, 3) << "click " << click << ": the host hears the new values";
            latencyChangesHeard += told;
        }
        const int toldByTheClicks = heard.latencyChanges;
        pumpMessages (200);
        EXPECT_EQ (heard.latencyChanges.load(), toldByTheClicks) << "the host was told where each draw ended";
        EXPECT_GT (latencyChangesHeard, 0);
        plugin.removeListener (&heard);
        EXPECT_GT (audio.blocks.load(), kClicks) << "the audio thread kept running";
    }
    plugin.releaseResources();
}
