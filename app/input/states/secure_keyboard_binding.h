#pragma once

namespace mervanta {

class AppRouter;

// The main window's application binding for the secure keyboard, installed
// by the entry point before anything else. Platform channels pass through
// the engine's own messenger unchanged, so only the back request has a step
// of its own. A pop-out compose window's engine does not install it.
class SecureKeyboardBinding {
public:
    // Installs the binding for the whole main window; runs before anything
    // else touches text input.
    static void install();
    static bool installed();
    // The window's back request: makes sure the keyboard controller exists,
    // then lets the root navigator pop its top page as usual. True when a
    // page was popped.
    static bool handlePopRoute(AppRouter& router);
};

} // namespace mervanta
