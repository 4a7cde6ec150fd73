#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SpawnedProcess;

// A private X server for tests that open real windows: Xvfb on a free display number, started
// with -noreset and with the window-manager atoms the framework needs interned first (without a
// window manager it looks them up only if they exist), and DISPLAY pointing at it. It reads back
// what a window shows, as the screen has it. One server serves the whole test process and stops
// when the process ends, after the framework has closed its own connection to it.
class XvfbDisplay
{
public:
    static XvfbDisplay& shared();
    ~XvfbDisplay();

    bool isRunning() const noexcept { return connection != nullptr; }
    juce::String name() const { return displayName; }

    // The window's pixels as the X server holds them (opaque ARGB); a null image when unreadable.
    juce::Image grab (void* nativeWindowHandle, int width, int height) const;

    // Asks a window, of this process or another, to close, the way a window manager does when the
    // user closes it; false when the request could not be sent.
    bool askToClose (unsigned long window) const;

private:
    XvfbDisplay();
    bool startServer();
    void stopServer();

    struct Connection;
    std::unique_ptr<SpawnedProcess> server;
    juce::String displayName;
    std::unique_ptr<Connection> connection;
};
