/*
 * Opens the editor on a virtual X display and compares the pixels there with the view's own
 * snapshot, while another thread feeds the processor audio. Each of five rounds makes a window,
 * puts it on the desktop, checks it and destroys it. The second round also resizes it.
 */
#include "EditorFixture.h"
#include "PacedAudioThread.h"
#include "WindowPixels.h"
#include "XvfbDisplay.h"


using windowpixels::differingShare;
using windowpixels::distinctColours;

namespace
{
    void expectWindowShowsTheView (const XvfbDisplay& xvfb, juce::AudioProcessorEditor& editor)
    {
        // The first pump lets the window open and lay out, the forced repaint draws what is still
        // due, and the second pump gives the display time to take it in before the grab.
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
    fixture.processor.prepareToPlay (48000.0, 512);
    PacedAudioThread audio (fixture.processor, 48000.0, 512);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        fixture.processor.themeIndex = round % KV::kNumThemes;
        // The caller owns the returned editor, so each round's window closes at the end of the
        // loop body with the audio still running.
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
