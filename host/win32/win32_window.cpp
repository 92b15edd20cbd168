#ifdef _WIN32

#include "host/win32/win32_window.h"

#include <dwmapi.h>

namespace {

// The number of live Win32Window objects and whether the class is registered.
int liveWindows = 0;
bool classIsRegistered = false;

// The icon resource of the executable that the window class shows.
constexpr int appIconResource = 101;

// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD immersiveDarkModeAttribute = 20;

win32_theme::TitleBarWriter titleBarWriter = &win32_theme::WriteImmersiveDarkMode;

// Lets Windows scale the title bar and borders with the monitor's DPI where
// the system has the function (Windows 10 1607 and later).
void EnableNonClientScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<Enable>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindows;
}

Win32Window::~Win32Window()
{
    // The window goes before this object stops counting, so that the class
    // is unregistered only when no window of it is left.
    Destroy();
    --liveWindows;
    UnregisterWindowClassWhenUnused();
}

bool Win32Window::classRegistered()
{
    return classIsRegistered;
}

Win32Window::Placement Win32Window::ScaledPlacement(POINT origin, SIZE size, UINT dpi)
{
    const double scale = static_cast<double>(dpi) / 96.0;
    return Placement{static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                     static_cast<int>(size.cx * scale), static_cast<int>(size.cy * scale)};
}

UINT Win32Window::MonitorDpi(HMONITOR monitor)
{
    // GetDpiForMonitor lives in Shcore.dll from Windows 8.1 on.
    UINT dpi = 96;
    HMODULE shcore = LoadLibraryA("Shcore.dll");
    if (!shcore)
        return dpi;
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
        UINT x = 0;
        UINT y = 0;
        // 0: MDT_EFFECTIVE_DPI, the DPI that scales the user interface.
        if (SUCCEEDED(getDpi(monitor, 0, &x, &y)) && x > 0)
            dpi = x;
    }
    FreeLibrary(shcore);
    return dpi;
}

void Win32Window::RegisterWindowClass()
{
    if (classIsRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(appIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    // A failure shows as a failed window creation.
    RegisterClassW(&windowClass);
    classIsRegistered = true;
}

void Win32Window::UnregisterWindowClassWhenUnused()
{
    if (liveWindows > 0 || !classIsRegistered)
        return;
    // Remembered as gone only when it went, so that a window made later
    // registers it again; a class the system keeps stays known as registered.
    if (UnregisterClassW(className, GetModuleHandleW(nullptr)))
        classIsRegistered = false;
}

bool Win32Window::CreateHostWindow(const wchar_t* title, POINT origin, SIZE size)
{
    Destroy();
    RegisterWindowClass();
    const HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    const Placement placement = ScaledPlacement(origin, size, MonitorDpi(monitor));
    const HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, placement.x, placement.y,
                                        placement.width, placement.height, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return AfterCreate();
}

void Win32Window::SetContentWindow(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT client = GetClientArea();
    MoveWindow(content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    SetFocus(content);
}

void Win32Window::Show()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
}

RECT Win32Window::GetClientArea() const
{
    RECT client{};
    GetClientRect(m_window, &client);
    return client;
}

void Win32Window::Destroy()
{
    if (!m_window)
        return;
    // DestroyWindow sends WM_DESTROY, whose handling runs BeforeDestroy and
    // clears the handle.
    DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        BeforeDestroy();
        UnregisterWindowClassWhenUnused();
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (m_content) {
            RECT client{};
            GetClientRect(window, &client);
            MoveWindow(m_content, client.left, client.top, client.right - client.left, client.bottom - client.top,
                       TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::AfterCreate()
{
    return true;
}

void Win32Window::BeforeDestroy() {}

namespace win32_theme {

bool ReadAppsUseLightTheme(DWORD* value)
{
    DWORD size = sizeof *value;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, value, &size)
           == ERROR_SUCCESS;
}

void SetTitleBarWriter(TitleBarWriter writer)
{
    titleBarWriter = writer ? writer : &WriteImmersiveDarkMode;
}

void WriteImmersiveDarkMode(HWND window, bool dark)
{
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &value, sizeof value);
}

} // namespace win32_theme

void ApplySystemTheme(HWND window)
{
    DWORD light = 1;
    if (!win32_theme::ReadAppsUseLightTheme(&light))
        return;
    titleBarWriter(window, win32_theme::DarkTitleBarFor(light));
}

#endif
