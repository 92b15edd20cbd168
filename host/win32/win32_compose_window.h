#pragma once

#ifdef _WIN32

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

// The compose-window plug-in's work on a pop-out compose window's top-level
// window. Requests of the window's application: Show sizes the window to
// the requested logical size scaled by the monitor's DPI / 96 and limited
// to the work area of the monitor nearest to the main window (or to this
// window when there is no main window), centres it there, keeps the minimum
// size for the user's resizing, then shows it maximised, restored or shown
// and brings it to the foreground (without a request only the showing and
// the foreground); Focus restores or shows it and brings it forward;
// SetTitle sets the title; Close posts WM_CLOSE. Events to the application:
// "resized" with the outer logical size when the user ends moving or
// sizing a window that is neither maximised nor minimised, "maximized"
// when the maximised state changes (minimising does not count), "focused"
// when the window is activated or deactivated. The window is the root
// ancestor of what `window` gives, at every call.
class Win32ComposeWindow {
public:
    struct ShowRequest {
        double width = 0;
        double height = 0;
        double minWidth = 0;
        double minHeight = 0;
        bool maximized = false;
    };
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Placement&) const = default;
    };
    using Resized = std::function<void(double width, double height)>;
    using Flag = std::function<void(bool)>;

    Win32ComposeWindow(std::function<HWND()> window, std::function<HWND()> mainWindow, Resized resized, Flag maximized,
                       Flag focused);

    void Show(const std::optional<ShowRequest>& request);
    void Focus();
    void SetTitle(const std::string& utf8);
    void Close();

    // Offered every message of the top-level window; consumes only
    // WM_GETMINMAXINFO while a minimum size is kept.
    std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // A logical size at `dpi` placed in the middle of `workArea`, no larger
    // than it.
    static Placement Place(const RECT& workArea, UINT dpi, double width, double height);

private:
    HWND Root() const;
    static UINT WindowDpi(HWND window);

    std::function<HWND()> m_window;
    std::function<HWND()> m_mainWindow;
    Resized m_resized;
    Flag m_maximized;
    Flag m_focused;
    double m_minWidth = 0;
    double m_minHeight = 0;
    bool m_lastMaximized = false;
};

#endif
