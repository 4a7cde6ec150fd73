#include "XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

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

XvfbDisplay::XvfbDisplay()
{
    for (int n = 71; n < 200 && connection == nullptr; ++n)
    {
        if (! displayNumberFree (n))
            continue;
        displayName = ":" + juce::String (n);
        if (! server.start (juce::StringArray { "Xvfb", displayName, "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1600x24" }, 0))
            return;

        auto* display = connectWithin (displayName, 10000);
        if (display == nullptr)
        {
            server.kill();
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
    if (server.isRunning())
        server.kill();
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
