#include "XvfbDisplay.h"

#include "SpawnedProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

struct XvfbDisplay::Connection
{
    ::Display* display = nullptr;
    ~Connection() { if (display != nullptr) XCloseDisplay (display); }
};

namespace
{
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

    // The line a program writes into a pipe, within the time; empty when none comes.
    juce::String readLine (int fd, int milliseconds)
    {
        std::string line;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            pollfd request { fd, POLLIN, 0 };
            if (poll (&request, 1, 50) <= 0)
                continue;
            char c = 0;
            if (read (fd, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }
}

XvfbDisplay& XvfbDisplay::shared()
{
    static XvfbDisplay display;
    return display;
}

XvfbDisplay::XvfbDisplay()
{
    if (! startServer())
        return;
    auto* display = connectWithin (displayName, 10000);
    if (display == nullptr)
    {
        stopServer();
        return;
    }
    connection = std::make_unique<Connection>();
    connection->display = display;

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

// The server picks a free display number itself and writes it into a pipe once it accepts
// connections, so test processes started together never share (or fight over) a server.
bool XvfbDisplay::startServer()
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return false;
    fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const juce::File nowhere ("/dev/null");
    server = std::make_unique<SpawnedProcess> (juce::StringArray { "Xvfb", "-displayfd", juce::String (pipeEnds[1]), "-noreset", "-nolisten",
                                                                   "tcp", "-screen", "0", "1920x1600x24" },
                                               SpawnedProcess::currentEnvironment(), nowhere, nowhere);
    close (pipeEnds[1]);
    const auto number = readLine (pipeEnds[0], 10000).trim();
    close (pipeEnds[0]);
    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
    {
        stopServer();
        return false;
    }
    displayName = ":" + number;
    return true;
}

// Asked to stop, the server removes its lock file and socket.
void XvfbDisplay::stopServer()
{
    server.reset();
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
