#pragma once

#ifdef _WIN32

#include <windows.h>

// A plain top-level window whose whole client area is one content window:
// the window class registered once per process, creation at a size given in
// logical pixels and scaled to the monitor's DPI, the title bar following the
// user's app theme, and the routing of the window procedure to the object.
// A derived window (the one that hosts the engine) overrides the four
// virtual operations.
class Win32Window {
public:
    // Where the window starts and how large it is, in logical pixels or, once
    // scaled, in physical ones.
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Placement&) const = default;
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` and `size` (logical pixels)
    // scaled to the DPI of the monitor nearest to the origin, applies the
    // system theme and returns what AfterCreate answers. A window this object
    // already had is destroyed first. False when the window cannot be made.
    bool CreateHostWindow(const wchar_t* title, POINT origin, SIZE size);
    // Makes `content` a child that fills the client area, with the focus.
    void SetContentWindow(HWND content);
    // When set, the window's destruction ends the thread's message loop.
    void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }
    // Shows the window as a normal window.
    void Show();
    RECT GetClientArea() const;
    HWND GetHandle() const { return m_window; }
    HWND GetContentWindow() const { return m_content; }

    // The window class's name: fixed and the product's own.
    static constexpr const wchar_t* className = L"Mervanta.HostWindow";
    // Whether the class is registered now (it goes with the last window).
    static bool classRegistered();
    // The placement in physical pixels: each logical value times dpi / 96,
    // truncated.
    static Placement ScaledPlacement(POINT origin, SIZE size, UINT dpi);
    // The DPI of a monitor, 96 when the system cannot tell.
    static UINT MonitorDpi(HMONITOR monitor);

protected:
    // Every message after WM_NCCREATE comes here.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the window exists; false makes the creation fail.
    virtual bool AfterCreate();
    // Runs while the window is being destroyed.
    virtual void BeforeDestroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void RegisterWindowClass();
    static void UnregisterWindowClassWhenUnused();
    void Destroy();

    HWND m_window = nullptr;
    HWND m_content = nullptr;
    bool m_quitOnDestroy = false;
};

// Gives `window` a dark title bar when the user's app theme is dark
// ("AppsUseLightTheme" 0) and a light one otherwise; a failed read leaves the
// title bar as it is.
void ApplySystemTheme(HWND window);

// The parts of ApplySystemTheme, for the window and its tests.
namespace win32_theme {
// The user's "AppsUseLightTheme" value; false when it cannot be read.
bool ReadAppsUseLightTheme(DWORD* value);
// Whether the title bar is to be dark for a value read: 0 is dark mode.
inline bool DarkTitleBarFor(DWORD appsUseLightTheme) { return appsUseLightTheme == 0; }
// How the title bar is set: the window manager's immersive dark mode
// attribute by default. Tests put a recorder in its place.
using TitleBarWriter = void (*)(HWND window, bool dark);
void SetTitleBarWriter(TitleBarWriter writer);
void WriteImmersiveDarkMode(HWND window, bool dark);
} // namespace win32_theme

#endif
