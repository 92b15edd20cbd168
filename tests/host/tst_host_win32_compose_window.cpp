// A pop-out compose window's top-level window under Wine: placement on the
// work area at the monitor's DPI, showing (maximised or not) with the
// minimum tracking size kept, the title in UTF-16, and the events
// "resized", "maximized" and "focused" from the window's messages.
#include "host/win32/win32_compose_window.h"
#include "host/win32/win32_window.h"
#include "tests/support/win32_check.h"

#include <utility>
#include <vector>

namespace {

// A host window whose messages go to the compose-window delegate first,
// as the pop-out's engine window offers them.
class ComposeHostWindow : public Win32Window {
public:
    std::vector<std::pair<double, double>> resized;
    std::vector<bool> maximized;
    std::vector<bool> focused;
    Win32ComposeWindow delegate{[this] { return GetHandle(); }, [] { return HWND(nullptr); },
                                [this](double width, double height) { resized.emplace_back(width, height); },
                                [this](bool on) { maximized.push_back(on); }, [this](bool on) { focused.push_back(on); }};

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (const auto handled = delegate.HandleTopLevelMessage(window, message, wparam, lparam))
            return *handled;
        return Win32Window::HandleMessage(window, message, wparam, lparam);
    }
    bool AfterCreate() override { return true; }
};

void placementArithmetic()
{
    struct Row {
        RECT area;
        UINT dpi;
        double width;
        double height;
        Win32ComposeWindow::Placement expected;
    };
    const Row rows[] = {
        // 1024 x 800 at 125 % on a work area of 1280 x 680: the whole area.
        {{0, 0, 1280, 680}, 120, 1024, 800, {0, 0, 1280, 680}},
        {{0, 0, 1920, 1040}, 96, 1024, 800, {448, 120, 1024, 800}},
        {{100, 50, 2020, 1090}, 144, 560, 480, {640, 210, 840, 720}},
        // Rounded half up: 601 at 125 % is 751.25, 601.5 is 751.875.
        {{0, 0, 2000, 2000}, 120, 601, 601.5, {624, 624, 751, 752}},
    };
    for (const Row& row : rows) {
        const Win32ComposeWindow::Placement placement =
            Win32ComposeWindow::Place(row.area, row.dpi, row.width, row.height);
        WIN32_CHECK_EQUAL(placement.x, row.expected.x);
        WIN32_CHECK_EQUAL(placement.y, row.expected.y);
        WIN32_CHECK_EQUAL(placement.width, row.expected.width);
        WIN32_CHECK_EQUAL(placement.height, row.expected.height);
    }
}

void showPlacesAndKeepsTheMinimum()
{
    ComposeHostWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", POINT{10, 10}, SIZE{300, 200}));
    const HWND handle = window.GetHandle();
    WIN32_CHECK(!IsWindowVisible(handle));

    window.delegate.Show(Win32ComposeWindow::ShowRequest{400, 300, 560, 480, false});
    WIN32_CHECK(IsWindowVisible(handle));
    const HMONITOR monitor = MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    WIN32_CHECK(GetMonitorInfoW(monitor, &info));
    const UINT dpi = Win32Window::MonitorDpi(monitor);
    const Win32ComposeWindow::Placement expected = Win32ComposeWindow::Place(info.rcWork, dpi, 400, 300);
    RECT rect{};
    GetWindowRect(handle, &rect);
    WIN32_CHECK_EQUAL(int(rect.left), expected.x);
    WIN32_CHECK_EQUAL(int(rect.top), expected.y);

    // The minimum holds for the user's resizing, scaled by the window's DPI.
    MINMAXINFO limits{};
    WIN32_CHECK_EQUAL(SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits)), LRESULT(0));
    const double scale = GetDpiForWindow(handle) / 96.0;
    WIN32_CHECK_EQUAL(int(limits.ptMinTrackSize.x), int(560 * scale + 0.5));
    WIN32_CHECK_EQUAL(int(limits.ptMinTrackSize.y), int(480 * scale + 0.5));

    // Without a request: shown as it is, the minimum kept.
    GetWindowRect(handle, &rect);
    ShowWindow(handle, SW_HIDE);
    window.delegate.Show(std::nullopt);
    WIN32_CHECK(IsWindowVisible(handle));
    RECT after{};
    GetWindowRect(handle, &after);
    WIN32_CHECK(EqualRect(&rect, &after));
    limits = MINMAXINFO{};
    SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    WIN32_CHECK_EQUAL(int(limits.ptMinTrackSize.x), int(560 * scale + 0.5));

    window.delegate.Show(Win32ComposeWindow::ShowRequest{1024, 800, 560, 480, true});
    WIN32_CHECK(IsZoomed(handle));
}

void titleInUtf16()
{
    ComposeHostWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", POINT{10, 10}, SIZE{300, 200}));
    window.delegate.SetTitle("Grüße \xE2\x80\x94 plan");
    wchar_t title[64] = {};
    GetWindowTextW(window.GetHandle(), title, 64);
    WIN32_CHECK_EQUAL(std::wstring(title), std::wstring(L"Gr\u00fc\u00dfe \u2014 plan"));
}

void eventsFromMessages()
{
    ComposeHostWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", POINT{10, 10}, SIZE{300, 200}));
    const HWND handle = window.GetHandle();
    ShowWindow(handle, SW_SHOW);
    window.maximized.clear();
    window.resized.clear();
    window.focused.clear();
    // Maximising sends true once; restoring false once; minimising and
    // restoring nothing more.
    SendMessageW(handle, WM_SIZE, SIZE_MAXIMIZED, 0);
    SendMessageW(handle, WM_SIZE, SIZE_MAXIMIZED, 0);
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, 0);
    SendMessageW(handle, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, 0);
    WIN32_CHECK(window.maximized == std::vector<bool>({true, false}));
    // Maximised then minimised: no "maximized" false.
    SendMessageW(handle, WM_SIZE, SIZE_MAXIMIZED, 0);
    SendMessageW(handle, WM_SIZE, SIZE_MINIMIZED, 0);
    WIN32_CHECK(window.maximized == std::vector<bool>({true, false, true}));

    // The end of a move or resize of a normal window gives its logical size.
    SendMessageW(handle, WM_EXITSIZEMOVE, 0, 0);
    WIN32_CHECK_EQUAL(window.resized.size(), size_t(1));
    RECT rect{};
    GetWindowRect(handle, &rect);
    const double scale = GetDpiForWindow(handle) / 96.0;
    if (!window.resized.empty()) {
        WIN32_CHECK(window.resized[0].first == (rect.right - rect.left) / scale);
        WIN32_CHECK(window.resized[0].second == (rect.bottom - rect.top) / scale);
    }
    // Not for a maximised window.
    ShowWindow(handle, SW_SHOWMAXIMIZED);
    SendMessageW(handle, WM_EXITSIZEMOVE, 0, 0);
    WIN32_CHECK_EQUAL(window.resized.size(), size_t(1));

    SendMessageW(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(handle, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    WIN32_CHECK(window.focused == std::vector<bool>({false, true}));
}

void closePostsWmClose()
{
    ComposeHostWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", POINT{10, 10}, SIZE{300, 200}));
    const HWND handle = window.GetHandle();
    window.delegate.Close();
    // Posted, not sent: the window is still there until its message runs.
    WIN32_CHECK(IsWindow(handle));
    MSG message{};
    bool closed = false;
    while (PeekMessageW(&message, handle, 0, 0, PM_REMOVE)) {
        closed = closed || message.message == WM_CLOSE;
        DispatchMessageW(&message);
    }
    WIN32_CHECK(closed);
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"placement: 1024 x 800 at 125 % on 1280 x 680 fills the work area", placementArithmetic},
        {"show places, shows and keeps the minimum tracking size", showPlacesAndKeepsTheMinimum},
        {"title set in UTF-16", titleInUtf16},
        {"resized, maximized and focused from the window's messages", eventsFromMessages},
        {"close posts WM_CLOSE", closePostsWmClose},
    });
}
