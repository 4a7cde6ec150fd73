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
    auto* display = connectWithin (displayName, 30000);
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

// Display numbers from 71 up, far from :0, where the framework looks when DISPLAY is not set: a
// test process without a server of its own must never reach another test's. A server whose
// number is taken ends at once; one that can serve it writes it into a pipe when it accepts
// connections, so test processes started together never share (or fight over) a server.
bool XvfbDisplay::startServer()
{
    for (int number = 71; number < 200; ++number)
    {
        if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
            continue;
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return false;
        fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);
        const juce::File nowhere ("/dev/null");
        server = std::make_unique<SpawnedProcess> (juce::StringArray { "Xvfb", ":" + juce::String (number), "-displayfd", juce::String (pipeEnds[1]),
                                                                       "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1600x24" },
                                                   SpawnedProcess::currentEnvironment(), nowhere, nowhere);
        close (pipeEnds[1]);
        const auto served = readLine (pipeEnds[0], 30000).trim();
        close (pipeEnds[0]);
        if (served == juce::String (number))
        {
            displayName = ":" + served;
            return true;
        }
        stopServer();
    }
    return false;
}

// Asked to stop, the server removes its lock file and socket.
void XvfbDisplay::stopServer()
{
    server.reset();
}

bool XvfbDisplay::askToClose (unsigned long window) const
{
    if (connection == nullptr)
        return false;
    auto* display = connection->display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    return sent;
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
