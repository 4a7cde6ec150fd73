#pragma once

#include <functional>

// How the desktop standalone's process ends, once its window has closed: by then the auto-run's
// end is in its status file (written as the window's editor went), the processor is gone (its
// loader waits at most a second for a load in hand) and the settings file is written.
namespace ProcessEnd
{
    // Ends the process now with `returnValue`, the standard streams flushed first, running no
    // static destructors.
    [[noreturn]] void now (int returnValue);

    // A loading thread still running at the end was let go by its loader inside a reader that
    // never returned: the static destructors of an ordinary end would take the framework from
    // under it. Then `end` is called with the return value (it ends the process) and this
    // returns true; otherwise it returns false and the program ends as usual.
    bool endIfALoadWasLetGo (int returnValue, const std::function<void (int)>& end = now);
}
