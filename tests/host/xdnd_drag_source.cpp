// A drag source for end-to-end tests: drags files onto a window over the X
// drag-and-drop protocol (XDND, version 5) as a file manager does, offering
// them as "text/uri-list" with the copy action, and serves the target's
// request for the data.
//
// usage: host_xdnd_drag_source <target window id> <x> <y> <file>...
// (x and y relative to the target window). Exits 0 once the target has
// finished the drop and accepted it, 1 when it refused it or the exchange
// did not end within 20 seconds, 2 on bad arguments or no display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Atoms {
    Atom aware, enter, position, status, drop, finished, leave, selection, actionCopy, uriList, targets;
    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False)), enter(XInternAtom(display, "XdndEnter", False)),
          position(XInternAtom(display, "XdndPosition", False)), status(XInternAtom(display, "XdndStatus", False)),
          drop(XInternAtom(display, "XdndDrop", False)), finished(XInternAtom(display, "XdndFinished", False)),
          leave(XInternAtom(display, "XdndLeave", False)), selection(XInternAtom(display, "XdndSelection", False)),
          actionCopy(XInternAtom(display, "XdndActionCopy", False)),
          uriList(XInternAtom(display, "text/uri-list", False)), targets(XInternAtom(display, "TARGETS", False))
    {
    }
};

// "file://" and the path with every byte outside the unreserved set and "/"
// percent-encoded.
std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

void sendMessage(Display* display, Window target, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// The server's current time, read from the property change it reports.
Time serverTime(Display* display, Window window)
{
    const Atom stamp = XInternAtom(display, "_XDND_SOURCE_TIME", False);
    unsigned char none = 0;
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeReplace, &none, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <target window id> <x> <y> <file>...\n", argv[0]);
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; ++i)
        uris += fileUri(argv[i]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Atoms atoms(display);
    const Window root = DefaultRootWindow(display);
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, source, PropertyChangeMask);
    const Time time = serverTime(display, source);
    XSetSelectionOwner(display, atoms.selection, source, time);

    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, root, x, y, &rootX, &rootY, &child);
    // The pointer goes where the drop happens, as a user's hand would take it.
    XWarpPointer(display, None, root, 0, 0, 0, 0, rootX, rootY);

    const long version = 5;
    sendMessage(display, target, atoms.enter,
                {static_cast<long>(source), version << 24, static_cast<long>(atoms.uriList), 0, 0});

    // Moves over the window in a few steps, then drops once the target has
    // answered a position with acceptance, and serves its data request until
    // it reports the drop finished.
    enum class Phase { moving, dropped } phase = Phase::moving;
    int positionsSent = 0;
    bool awaitingStatus = false;
    bool accepted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (phase == Phase::moving && !awaitingStatus) {
            if (positionsSent < 3 || !accepted) {
                const int px = rootX - 2 * (2 - std::min(positionsSent, 2));
                sendMessage(display, target, atoms.position,
                            {static_cast<long>(source), 0, (static_cast<long>(px) << 16) | (rootY & 0xffff),
                             static_cast<long>(time), static_cast<long>(atoms.actionCopy)});
                ++positionsSent;
                awaitingStatus = true;
            } else {
                sendMessage(display, target, atoms.drop, {static_cast<long>(source), 0, static_cast<long>(time), 0, 0});
                phase = Phase::dropped;
            }
        }
        if (!XPending(display)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == atoms.status) {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            awaitingStatus = false;
            if (positionsSent > 20) {
                sendMessage(display, target, atoms.leave, {static_cast<long>(source), 0, 0, 0, 0});
                std::fprintf(stderr, "the target does not accept the drop\n");
                return 1;
            }
            if (!accepted)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
            const bool done = (event.xclient.data.l[1] & 1) != 0;
            std::printf("%s\n", done ? "finished" : "refused");
            XCloseDisplay(display);
            return done ? 0 : 1;
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            const Atom property = request.property != None ? request.property : request.target;
            if (request.target == atoms.uriList) {
                XChangeProperty(display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                reply.xselection.property = property;
            } else if (request.target == atoms.targets) {
                const Atom offered[] = {atoms.targets, atoms.uriList};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                reply.xselection.property = property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
    }
    std::fprintf(stderr, "the drop did not finish within 20 s\n");
    return 1;
}
