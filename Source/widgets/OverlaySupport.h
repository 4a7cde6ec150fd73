#pragma once

#include "widgets/SharedInterface.h"

#include <functional>
#include <memory>

// What the in-window overlays (dropdown list, dialog, preset list) share: their panel's look, and
// their lifetime rule. The component that opens an overlay owns it, closes it at once, and deletes
// it only from a later message, because the overlay's callback that asked for the close may still
// be running inside the overlay.
namespace KV
{
    // The overlay's rounded panel: filled in the panel colour, outlined in the outline colour.
    inline void paintOverlayPanel (juce::Graphics& g, juce::Rectangle<int> panel, const ColourScheme& scheme, float corner)
    {
        g.setColour (scheme.panel);
        g.fillRoundedRectangle (panel.toFloat(), corner);
        g.setColour (scheme.outline);
        g.drawRoundedRectangle (panel.toFloat(), corner, 1.5f);
    }

    // An overlay covers its parent, stays in front of its siblings and takes the clicks and keys
    // meant for what lies below it.
    inline void makeOverlayModal (juce::Component& overlay)
    {
        overlay.setWantsKeyboardFocus (true);
        overlay.setAlwaysOnTop (true);
        overlay.setInterceptsMouseClicks (true, true);
    }

    // The list of an in-window list overlay: rows on the panel's own fill, selected as the pointer
    // moves and chosen on release, as a popup menu behaves.
    inline void setUpOverlayList (juce::ListBox& list, int rowHeight)
    {
        list.setRowHeight (rowHeight);
        list.setOutlineThickness (0);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list.setMouseMoveSelectsRows (true);
        list.setRowSelectedOnMouseDown (false);
    }

    // Calls an overlay's callback through a copy, so the callback may clear or replace the member
    // it came from (closing the overlay does) without destroying itself while it runs.
    template <typename Callback, typename... Args>
    void invokeCallback (const Callback& callback, Args&&... args)
    {
        if (! callback)
            return;
        auto running = callback;
        running (std::forward<Args> (args)...);
    }

    // Closes the overlay that `slot` owns: takes it out of the slot, hides it and removes it from
    // its parent at once, and silences its callbacks, so nothing it still has queued (a Return
    // typed into one of its fields, say) reaches the owner. A posted message then holds it until
    // it is delivered: `onDelivery` runs, when given, and the overlay is deleted with the message.
    // `onDelivery` must check that whatever it touches still exists (a Component::SafePointer),
    // since the owner may be gone by then. An empty slot does nothing.
    // The overlay type offers clearCallbacks().
    template <typename Overlay>
    void closeOverlay (std::unique_ptr<Overlay>& slot, std::function<void()> onDelivery = {})
    {
        if (slot == nullptr)
            return;

        std::shared_ptr<Overlay> overlay (std::move (slot));
        overlay->setVisible (false);
        if (auto* parent = overlay->getParentComponent())
            parent->removeChildComponent (overlay.get());
        overlay->clearCallbacks();

        juce::MessageManager::callAsync ([overlay, onDelivery = std::move (onDelivery)]
        {
            if (onDelivery)
                onDelivery();
        });
    }
}
