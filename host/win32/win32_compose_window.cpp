/*
 * Carries out an application's requests on its top-level window and reports the user's changes
 * back through callbacks. Sizes cross this boundary in logical units: they are multiplied by DPI /
 * 96 on the way in and divided by it on the way out. Show stores the minimum size that
 * HandleTopLevelMessage later enforces. The window is looked up again for each request, and a
 * request does nothing while there is none.
 */
#include "host/win32/win32_compose_window.h"

#ifdef _WIN32

#include "host/win32/win32_text.h"

#include <algorithm>
#include <cmath>

namespace {

// The effective DPI of a monitor (Shcore.dll, from Windows 8.1 on), 96
// where it cannot be read.
UINT MonitorDpiOf(HMONITOR monitor)
{
    UINT dpi = 96;
    // Looked up at run time, so the program still starts on systems without the library or the
    // function.
    HMODULE shcore = LoadLibraryA("Shcore.dll");
    if (!shcore)
        return dpi;
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(getDpi(monitor, 0, &x, &y)) && x > 0)
            dpi = x;
    }
    FreeLibrary(shcore);
    return dpi;
}

// Rounds to the nearest pixel, halves upwards: 101 logical at a scale of 1.5 is 151.5 and gives
// 152.
int Scaled(double logical, double scale)
{
    return static_cast<int>(std::floor(scale * logical + 0.5));
}

} // namespace

Win32ComposeWindow::Win32ComposeWindow(std::function<HWND()> window, std::function<HWND()> mainWindow,
                                       Resized resized, Flag maximized, Flag focused)
    : m_window(std::move(window))
    , m_mainWindow(std::move(mainWindow))
    , m_resized(std::move(resized))
    , m_maximized(std::move(maximized))
    , m_focused(std::move(focused))
{
}

HWND Win32ComposeWindow::Root() const
{
    const HWND view = m_window ? m_window() : nullptr;
    return view ? GetAncestor(view, GA_ROOT) : nullptr;
}

UINT Win32ComposeWindow::WindowDpi(HWND window)
{
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    return dpi > 0 ? dpi : 96;
}

// For a work area of 1920 × 1040 at the origin and 144 DPI, 800 × 600 scales by 1.5 to 1200 × 900,
// placed at x = 360, y = 70. A height of 800 would scale to 1200, is limited to 1040 and starts at
// y = 0.
Win32ComposeWindow::Placement Win32ComposeWindow::Place(const RECT& workArea, UINT dpi, double width, double height)
{
    const double scale = dpi / 96.0;
    const int areaWidth = workArea.right - workArea.left;
    const int areaHeight = workArea.bottom - workArea.top;
    Placement placement;
    placement.width = std::min(areaWidth, Scaled(width, scale));
    placement.height = std::min(areaHeight, Scaled(height, scale));
    placement.x = workArea.left + (areaWidth - placement.width) / 2;
    placement.y = workArea.top + (areaHeight - placement.height) / 2;
    return placement;
}

void Win32ComposeWindow::Show(const std::optional<ShowRequest>& request)
{
    const HWND window = Root();
    if (!window)
        return;
    if (request) {
        // Stored before the window is sized, because resizing can already send WM_GETMINMAXINFO. A
        // Show without a request keeps the earlier minimum.
        m_minWidth = request->minWidth;
        m_minHeight = request->minHeight;
        const HWND main = m_mainWindow ? m_mainWindow() : nullptr;
        const HMONITOR monitor = MonitorFromWindow(main ? main : window, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (monitor && GetMonitorInfoW(monitor, &info)) {
            const Placement placement = Place(info.rcWork, MonitorDpiOf(monitor), request->width, request->height);
            // Moved first, sized second: arriving on a monitor with another DPI can make the
            // window resize itself on WM_DPICHANGED. The second call then sets the size meant for
            // the new monitor.
            SetWindowPos(window, nullptr, placement.x, placement.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
            SetWindowPos(window, nullptr, placement.x, placement.y, placement.width, placement.height,
                         SWP_NOACTIVATE | SWP_NOZORDER);
        }
    }
    // The normal placement was set above even for a maximised window, so it has a size to return
    // to when restored.
    if (request && request->maximized)
        ShowWindow(window, SW_SHOWMAXIMIZED);
    else
        ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

void Win32ComposeWindow::Focus()
{
    const HWND window = Root();
    if (!window)
        return;
    // SW_SHOW would leave a minimised window minimised, and SW_RESTORE would take a maximised one
    // out of that state, so the choice depends on IsIconic.
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

void Win32ComposeWindow::SetTitle(const std::string& utf8)
{
    if (const HWND window = Root())
        SetWindowTextW(window, Win32Text::utf8ToWide(utf8).c_str());
}

void Win32ComposeWindow::Close()
{
    if (const HWND window = Root())
        PostMessageW(window, WM_CLOSE, 0, 0);
}

std::optional<LRESULT> Win32ComposeWindow::HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                                 LPARAM lparam)
{
    switch (message) {
    case WM_EXITSIZEMOVE: {
        RECT rect{};
        // Sent once when the drag ends, not at each step. At 144 DPI an outer width of 1200 pixels
        // is reported as 800, the unit Place takes, so a reported size can be requested again.
        if (!IsZoomed(window) && !IsIconic(window) && GetWindowRect(window, &rect) && m_resized) {
            const double scale = WindowDpi(window) / 96.0;
            m_resized((rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale);
        }
        return std::nullopt;
    }
    case WM_SIZE: {
        // m_lastMaximized stays unchanged here, so a maximised window that is minimised and
        // brought back maximised reports nothing.
        if (wparam == SIZE_MINIMIZED)
            return std::nullopt;
        const bool maximized = wparam == SIZE_MAXIMIZED;
        if (maximized != m_lastMaximized) {
            m_lastMaximized = maximized;
            if (m_maximized)
                m_maximized(maximized);
        }
        return std::nullopt;
    }
    case WM_ACTIVATE:
        if (m_focused)
            m_focused(LOWORD(wparam) != WA_INACTIVE);
        return std::nullopt;
    case WM_GETMINMAXINFO: {
        // With neither minimum positive the system's own limits stay. With just one positive, the
        // other is written as 0.
        if (m_minWidth <= 0 && m_minHeight <= 0)
            return std::nullopt;
        const double scale = WindowDpi(window) / 96.0;
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize.x = Scaled(m_minWidth, scale);
        info->ptMinTrackSize.y = Scaled(m_minHeight, scale);
        return 0;
    }
    default:
        return std::nullopt;
    }
}

#endif
