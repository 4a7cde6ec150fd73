#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drives the overlays headless: posted messages, mouse presses and key presses.
namespace OverlayProbes
{
    inline void pumpMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    // A press of the main mouse button at a point in the component's own coordinates.
    inline void pressAt (juce::Component& component, juce::Point<int> position)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &component, &component, now, position.toFloat(), now, 1, false);
        component.mouseDown (event);
    }

    inline bool press (juce::Component& component, int keyCode)
    {
        return component.keyPressed (juce::KeyPress (keyCode));
    }

    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }
}
