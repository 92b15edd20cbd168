// The host's window under Wine: the class, the DPI-scaled creation, the
// routing of messages to the object, the title bar after the user's app
// theme, and the activation delegate.
#include "host/win32/win32_activation_delegate.h"
#include "host/win32/win32_window.h"
#include "tests/support/win32_check.h"

#include <algorithm>
#include <vector>

namespace {

const wchar_t* const personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A window that records what reaches it and, like the engine's window,
// offers every message to the activation delegate first.
class RecordingWindow : public Win32Window {
public:
    std::vector<UINT> messages;
    int created = 0;
    int destroyed = 0;
    bool createAnswer = true;
    std::vector<bool> sent;
    Win32ActivationDelegate delegate{[this](bool active) { sent.push_back(active); }};

    bool received(UINT message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        messages.push_back(message);
        if (const auto handled = delegate.HandleTopLevelMessage(window, message, wparam, lparam))
            return *handled;
        return Win32Window::HandleMessage(window, message, wparam, lparam);
    }
    bool AfterCreate() override
    {
        ++created;
        return createAnswer;
    }
    void BeforeDestroy() override { ++destroyed; }
};

// What the title bar was set to, window by window.
struct TitleBarCall {
    HWND window;
    bool dark;
};
std::vector<TitleBarCall> titleBarCalls;
void recordTitleBar(HWND window, bool dark)
{
    titleBarCalls.push_back({window, dark});
}

void setThemeValue(DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value);
}

bool sameRect(const RECT& rect, const Win32Window::Placement& placement)
{
    return rect.left == placement.x && rect.top == placement.y && rect.right - rect.left == placement.width
           && rect.bottom - rect.top == placement.height;
}

const POINT origin{10, 10};
const SIZE size{1280, 720};

void dpiArithmetic()
{
    struct Row {
        UINT dpi;
        Win32Window::Placement expected;
    };
    const Row rows[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},   // 125 %: 12.5 is cut to 12
        {144, {15, 15, 1920, 1080}},  // 150 %
        {192, {20, 20, 2560, 1440}},  // 200 %
    };
    for (const Row& row : rows) {
        const Win32Window::Placement placement = Win32Window::ScaledPlacement(origin, size, row.dpi);
        WIN32_CHECK_EQUAL(placement.x, row.expected.x);
        WIN32_CHECK_EQUAL(placement.y, row.expected.y);
        WIN32_CHECK_EQUAL(placement.width, row.expected.width);
        WIN32_CHECK_EQUAL(placement.height, row.expected.height);
    }
}

void classAndCreation()
{
    // Wine's display without a screen is 1024 x 768, and Windows keeps a new
    // window within the screen: the window made here fits.
    const SIZE fits{400, 300};
    WIN32_CHECK(!Win32Window::classRegistered());
    {
        RecordingWindow window;
        WIN32_CHECK(window.CreateHostWindow(L"Mervanta", origin, fits));
        const HWND handle = window.GetHandle();
        WIN32_CHECK(handle != nullptr);
        WIN32_CHECK(Win32Window::classRegistered());
        wchar_t name[64] = {};
        GetClassNameW(handle, name, 64);
        WIN32_CHECK_EQUAL(std::wstring(name), std::wstring(Win32Window::className));
        WIN32_CHECK_EQUAL(window.created, 1);
        // Created hidden, where the monitor's DPI puts it.
        WIN32_CHECK(!IsWindowVisible(handle));
        RECT rect{};
        GetWindowRect(handle, &rect);
        const UINT dpi = Win32Window::MonitorDpi(MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST));
        WIN32_CHECK(sameRect(rect, Win32Window::ScaledPlacement(origin, fits, dpi)));
        wchar_t title[64] = {};
        GetWindowTextW(handle, title, 64);
        WIN32_CHECK_EQUAL(std::wstring(title), std::wstring(L"Mervanta"));
        // The window procedure finds the object through the window.
        WIN32_CHECK(GetWindowLongPtrW(handle, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(&window));
        // A second creation replaces the first window.
        WIN32_CHECK(window.CreateHostWindow(L"Again", origin, size));
        WIN32_CHECK(!IsWindow(handle));
        WIN32_CHECK_EQUAL(window.destroyed, 1);
        window.Show();
        WIN32_CHECK(IsWindowVisible(window.GetHandle()));
    }
    // The class goes with the last window (the system's record of it too),
    // and comes again with the next.
    WIN32_CHECK(!Win32Window::classRegistered());
    WNDCLASSW info{};
    WIN32_CHECK(!GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className, &info));
    RecordingWindow again;
    WIN32_CHECK(again.CreateHostWindow(L"Mervanta", origin, fits));
    WIN32_CHECK(Win32Window::classRegistered());
    // AfterCreate's refusal fails the creation.
    RecordingWindow refused;
    refused.createAnswer = false;
    WIN32_CHECK(!refused.CreateHostWindow(L"Mervanta", origin, fits));
}

void messageRouting()
{
    RecordingWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", origin, SIZE{400, 300}));
    const HWND handle = window.GetHandle();
    WIN32_CHECK(window.received(WM_CREATE));

    // Any message goes to the object.
    SendMessageW(handle, WM_USER + 7, 0, 0);
    WIN32_CHECK(window.received(WM_USER + 7));

    // The content fills the client area, now and after a resize.
    const HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, handle, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
    WIN32_CHECK(content != nullptr);
    window.SetContentWindow(content);
    WIN32_CHECK(GetParent(content) == handle);
    auto contentFills = [&] {
        RECT client{};
        RECT inner{};
        GetClientRect(handle, &client);
        GetClientRect(content, &inner);
        return inner.right - inner.left == client.right - client.left
               && inner.bottom - inner.top == client.bottom - client.top && client.right > 0;
    };
    WIN32_CHECK(contentFills());
    SetWindowPos(handle, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WIN32_CHECK(window.received(WM_SIZE));
    WIN32_CHECK(contentFills());

    // Activation gives the content the focus.
    SetFocus(handle);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    WIN32_CHECK(GetFocus() == content);

    // A DPI change takes the rectangle that Windows suggests.
    RECT suggested{30, 40, 30 + 960, 40 + 720};
    SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT rect{};
    GetWindowRect(handle, &rect);
    WIN32_CHECK_EQUAL(rect.left, 30L);
    WIN32_CHECK_EQUAL(rect.top, 40L);
    WIN32_CHECK_EQUAL(rect.right - rect.left, 960L);
    WIN32_CHECK_EQUAL(rect.bottom - rect.top, 720L);

    // Destruction: the handle is cleared, BeforeDestroy runs and, as asked,
    // the message loop is told to end.
    MSG pending;
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
    }
    window.SetQuitOnDestroy(true);
    DestroyWindow(handle);
    WIN32_CHECK(window.GetHandle() == nullptr);
    WIN32_CHECK_EQUAL(window.destroyed, 1);
    MSG quit;
    WIN32_CHECK(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && quit.wParam == 0);

    // Without quit-on-destroy, no quit message.
    RecordingWindow other;
    WIN32_CHECK(other.CreateHostWindow(L"Other", origin, SIZE{200, 100}));
    DestroyWindow(other.GetHandle());
    WIN32_CHECK(!PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

void systemTheme()
{
    win32_theme::SetTitleBarWriter(&recordTitleBar);
    RecordingWindow window;
    setThemeValue(0);
    titleBarCalls.clear();
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", origin, SIZE{200, 100}));
    const HWND handle = window.GetHandle();
    // Created with the dark title bar of the dark app mode.
    WIN32_CHECK_EQUAL(titleBarCalls.size(), size_t(1));
    WIN32_CHECK(!titleBarCalls.empty() && titleBarCalls[0].window == handle && titleBarCalls[0].dark);

    struct Row {
        const char* what;
        bool write;
        DWORD type;
        DWORD value;
        int calls;
        bool dark;
    };
    const Row rows[] = {
        {"0: dark", true, REG_DWORD, 0, 1, true},
        {"1: light", true, REG_DWORD, 1, 1, false},
        {"another number: light", true, REG_DWORD, 7, 1, false},
        {"not a number: unchanged", true, REG_SZ, 0, 0, false},
        {"missing: unchanged", false, REG_DWORD, 0, 0, false},
    };
    for (const Row& row : rows) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
        if (row.write && row.type == REG_DWORD)
            setThemeValue(row.value);
        else if (row.write)
            RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_SZ, L"0", 2 * sizeof(wchar_t));
        titleBarCalls.clear();
        // The system announces a colour change; the window follows it.
        SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        if (static_cast<int>(titleBarCalls.size()) != row.calls)
            win32_check::fail(__FILE__, __LINE__, std::string(row.what) + ": wrong number of title bar changes");
        else if (row.calls == 1 && (titleBarCalls[0].window != handle || titleBarCalls[0].dark != row.dark))
            win32_check::fail(__FILE__, __LINE__, std::string(row.what) + ": wrong title bar");
    }
    // The value as read, for the record.
    setThemeValue(0);
    DWORD read = 5;
    WIN32_CHECK(win32_theme::ReadAppsUseLightTheme(&read));
    WIN32_CHECK_EQUAL(read, DWORD(0));
    win32_theme::SetTitleBarWriter(nullptr);
    // The window manager's own attribute is set without failing the window.
    ApplySystemTheme(handle);
    WIN32_CHECK(IsWindow(handle));
}

void activationDelegate()
{
    RecordingWindow window;
    WIN32_CHECK(window.CreateHostWindow(L"Mervanta", origin, SIZE{200, 100}));
    const HWND handle = window.GetHandle();
    window.sent.clear();
    window.messages.clear();
    SendMessageW(handle, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(handle, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageW(handle, WM_USER + 1, TRUE, 0);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    WIN32_CHECK_EQUAL(window.sent.size(), size_t(2));
    WIN32_CHECK(window.sent == std::vector<bool>({false, true}));
    // Never consumed: the window's own handling saw both.
    WIN32_CHECK_EQUAL(std::count(window.messages.begin(), window.messages.end(), UINT(WM_ACTIVATEAPP)), 2L);
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"DPI arithmetic: (10, 10) and 1280 x 720 at 150 % give (15, 15) and 1920 x 1080", dpiArithmetic},
        {"window class and DPI-scaled creation", classAndCreation},
        {"message routing: content, size, DPI change, destruction", messageRouting},
        {"title bar after AppsUseLightTheme", systemTheme},
        {"activation delegate sends active on WM_ACTIVATEAPP", activationDelegate},
    });
}
