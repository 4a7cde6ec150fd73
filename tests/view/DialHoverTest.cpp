/*
 * Moves a synthetic pointer over the blend view, changes parameters as a host would, and checks
 * the text this leaves in the view's info bar. SetUp puts the view in a window and insists on a
 * native peer, because pointer() delivers its events through that peer. The tests mostly find a
 * dial with centreOf(), move the pointer there, call setFromHost() and read line(). That order
 * matters: the same parameter change gives a line or none depending on where the pointer already
 * is.
 */
#include "ViewWindow.h"

#include "widgets/HelpText.h"

namespace
{
    // The view in a real window on the private X server, with the pointer moved by events handed
    // to its window as the X server would hand them.
    struct DialHover : ::testing::Test
    {
        // Declared before view, so the processor is destroyed after the view that was built on it.
        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<BlendComponent> view;

        void SetUp() override
        {
            // A fatal failure here skips the test body, but TearDown still runs, which is why it
            // checks view for null.
            ASSERT_TRUE (XvfbDisplay::shared().isRunning()) << "Xvfb could not be started (scripts/setup.sh installs it)";
            view = editortest::showViewInWindow (fixture.processor);
            ASSERT_NE (view->getPeer(), nullptr);
        }

        void TearDown() override
        {
            // The pointer leaves before the window goes, as it would on a real screen.
            if (view != nullptr && view->getPeer() != nullptr)
                pointer ({ -50.0f, -50.0f });
            view.reset();
        }

        // Buttons carry the whole gesture: an event with the left button down presses, further
        // ones drag, and the next without it releases.
        void pointer (juce::Point<float> where, juce::ModifierKeys buttons = {})
        {
            view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, buttons,
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        }

        juce::Point<float> centreOf (const juce::Component& control) const
        {
            // getBounds() is relative to the parent, so the parent must be the source; naming the
            // control itself would count its offset twice.
            return view->getLocalArea (control.getParentComponent(), control.getBounds()).getCentre().toFloat();
        }

        void setFromHost (const char* id, float value)
        {
            // Takes the value in the parameter's own units, such as 37 for 37%, and normalises it.
            // The id must exist, since the result is dereferenced unchecked.
            auto& p = *fixture.processor.apvts.getParameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        juce::String line() const { return view->infoBar.getText(); }
    };
}

TEST_F (DialHover, ValueMovedUnderThePointerShowsTheDialsLineWithItsHelp)
{
    pointer (centreOf (view->tubeDial));
    EXPECT_TRUE (view->tubeDial.isMouseOverOrDragging());
    setFromHost ("heat", 37.0f);
    EXPECT_EQ (line(), "Tube: 37%. " + HelpText::lookup ("heat"));
    EXPECT_TRUE (view->isTimerRunning());

    // Vol and Clip lines name their dials in full.
    pointer (centreOf (view->volDial));
    setFromHost ("outputVolDb", -3.5f);
    EXPECT_TRUE (line().startsWith ("Output Volume: -3.5 dB. ")) << line();
    pointer (centreOf (view->clipDial));
    setFromHost ("clipCeilingDb", -1.2f);
    EXPECT_TRUE (line().startsWith ("Clip Ceiling: -1.2 dBFS. ")) << line();
}

TEST_F (DialHover, DraggingADialShowsItsLineAndMovesItsParameter)
{
    setFromHost ("dynamics", 0.0f);
    const auto start = centreOf (view->dynamicsDial);
    pointer (start);
    pointer (start, juce::ModifierKeys::leftButtonModifier);
    // Up is negative y, so this drags 30 pixels upwards from the press.
    pointer (start.translated (0.0f, -30.0f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_GT (fixture.processor.apvts.getRawParameterValue ("dynamics")->load(), 0.0f);
    EXPECT_TRUE (line().startsWith ("Dynamics: +")) << line();
    // Same place without the button, which ends the drag before TearDown moves the pointer.
    pointer (start.translated (0.0f, -30.0f));
}

TEST_F (DialHover, ValueMovedAwayFromThePointerWritesNothing)
{
    pointer (centreOf (view->tubeDial));
    pointer ({ 5.0f, 300.0f });
    EXPECT_FALSE (view->tubeDial.isMouseOverOrDragging());
    setFromHost ("heat", 64.0f);
    setFromHost ("morph", 12.0f);
    EXPECT_EQ (line(), "");
}

TEST_F (DialHover, ModeChangeOnScreenShowsTheModesLineForFiveSeconds)
{
    auto& mode = *fixture.processor.apvts.getParameter ("mode");
    mode.setValueNotifyingHost (mode.convertTo0to1 (26.0f)); // Hail
    EXPECT_EQ (line(), "Mode: Hail. " + HelpText::lookup ("mode.Hail"));
    // 150 ticks for five seconds means 30 timer ticks a second.
    EXPECT_EQ (view->infoHoldTicks, 150);

    // Hail's Pulse names no pattern in its line, only the random one.
    auto* pulse = view->modeDialFor ("relayPulse");
    ASSERT_TRUE (pulse->dial->isVisible());
    pointer (centreOf (*pulse->dial));
    setFromHost ("relayPulse", 3.0f);
    EXPECT_EQ (line(), "Pulse. " + HelpText::lookup ("relayPulse"));
    // The value equal to the pattern count selects the random pattern.
    setFromHost ("relayPulse", (float) relayPatternCount());
    EXPECT_TRUE (line().startsWith ("Pulse: Random. ")) << line();

    // A mode dial's line takes the caption its slot gives it.
    mode.setValueNotifyingHost (mode.convertTo0to1 (16.0f)); // Spectral Gate
    pointer (centreOf (*view->modeDialFor ("sgDistortion")->dial));
    setFromHost ("sgDistortion", 42.0f);
    EXPECT_TRUE (line().startsWith ("Drive: 42%. ")) << line();
}
