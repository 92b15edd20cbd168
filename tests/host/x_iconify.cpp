// Minimises a window on a display without a window manager as a window
// manager would: the window's WM_STATE becomes Iconic, the window is
// unmapped and loses the input focus. (xdotool's windowminimize only asks a
// window manager, which these displays do not run.)
//
// usage: host_x_iconify <window id>
// Exits 0 when done, 2 on bad arguments or no display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: host_x_iconify <window id>\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || window == 0)
        return 2;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // ICCCM: the state (IconicState) and the icon window (none).
    const long state[2] = {IconicState, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XUnmapWindow(display, window);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
