#pragma once

// The blend view in a real window of its own on the private X server, for the tests that need a
// view that is showing: the pointer's hover, and what only a showing view writes.

#include "EditorFixture.h"
#include "XvfbDisplay.h"

namespace editortest
{
    inline std::unique_ptr<BlendComponent> showViewInWindow (KorvaneAudioProcessor& processor)
    {
        auto view = std::make_unique<BlendComponent> (processor);
        view->setBounds (20, 20, 720, 572);
        view->addToDesktop (0);
        view->setVisible (true);
        pumpMessages (100);
        return view;
    }
}
