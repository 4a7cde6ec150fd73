#include "XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

struct XvfbDisplay::Connection
{
    ::Display* display = nullptr;
    ~Connection() { if (display != nullptr) XCloseDisplay (display); }
};

namespace
{
    bool displayNumberFree (int n)
    {
        return ! juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists() && ! juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists();
    }

    ::Display* connectWithin (const juce::String& name, int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto* display = XOpenDisplay (name.toRawUTF8()))
                return display;
            juce::Thread::sleep (50);
        }
        return nullptr;
    }
}

XvfbDisplay& XvfbDisplay::shared()
{
    static XvfbDisplay display;
    return display;
}

XvfbDisplay::XvfbDisplay()
{
    for (int n = 71; n < 200 && connection == nullptr; ++n)
    {
        if (! displayNumberFree (n))
            continue;
        displayName = ":" + juce::String (n);
        if (! startServer (n))
            return;

        auto* display = connectWithin (displayName, 10000);
        if (display == nullptr)
        {
            stopServer();
            continue;
        }
        connection = std::make_unique<Connection>();
        connection->display = display;
    }
    if (connection == nullptr)
        return;

    for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE" })
        XInternAtom (connection->display, atom, False);
    XSync (connection->display, False);
    setenv ("DISPLAY", displayName.toRawUTF8(), 1);
}

XvfbDisplay::~XvfbDisplay()
{
    connection.reset();
    stopServer();
}

bool XvfbDisplay::startServer (int displayNumber)
{
    const auto number = ":" + std::to_string (displayNumber);
    const char* arguments[] = { "Xvfb", number.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1600x24", nullptr };
    pid_t pid = -1;
    if (posix_spawnp (&pid, "Xvfb", nullptr, nullptr, const_cast<char**> (arguments), environ) != 0)
        return false;
    serverPid = pid;
    return true;
}

// Asked to stop, the server removes its lock file and socket.
void XvfbDisplay::stopServer()
{
    if (serverPid <= 0)
        return;
    ::kill (serverPid, SIGTERM);
    waitpid (serverPid, nullptr, 0);
    serverPid = -1;
}

juce::Image XvfbDisplay::grab (void* nativeWindowHandle, int width, int height) const
{
    if (connection == nullptr || nativeWindowHandle == nullptr)
        return {};
    XSync (connection->display, False);
    auto* image = XGetImage (connection->display, (::Window) (juce::pointer_sized_uint) nativeWindowHandle, 0, 0,
                             (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xFF000000u | (XGetPixel (image, x, y) & 0xFFFFFFu))));
    XDestroyImage (image);
    return result;
}
