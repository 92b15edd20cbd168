// The tray notifier's Windows window as a Windows program under Wine: the
// hidden window and its icon record, the icon's events as the shell sends
// them (version-4 codes in the low word, the menu's point in the first
// parameter), the shell's restart, texts cut at code points into the
// record's fields, and a minimised main window restored.
#include "plugin/notify/win32_tray_window.h"
#include "tests/support/win32_check.h"

#include <string>
#include <vector>

using messaging::Win32TrayWindow;

namespace {

struct Seen {
    int selected = 0;
    int clicked = 0;
    int restarted = 0;
    std::vector<std::pair<int, int>> menus;
};

Win32TrayWindow::Events eventsInto(Seen& seen)
{
    Win32TrayWindow::Events events;
    events.selected = [&seen] { ++seen.selected; };
    events.balloonClicked = [&seen] { ++seen.clicked; };
    events.menu = [&seen](int x, int y) { seen.menus.emplace_back(x, y); };
    events.shellRestarted = [&seen] { ++seen.restarted; };
    return events;
}

void hiddenWindowAndRecord()
{
    Seen seen;
    Win32TrayWindow tray(eventsInto(seen));
    WIN32_CHECK(tray.create(GetModuleHandleW(nullptr)));
    HWND window = tray.window();
    WIN32_CHECK(window != nullptr);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    WIN32_CHECK_EQUAL(std::wstring(name), std::wstring(L"MessagingTrayNotifier"));
    WIN32_CHECK(!IsWindowVisible(window));
    const NOTIFYICONDATAW& record = tray.record();
    WIN32_CHECK_EQUAL(static_cast<size_t>(record.cbSize), size_t(976));
    WIN32_CHECK(record.hWnd == window);
    WIN32_CHECK_EQUAL(record.uID, 1u);
    WIN32_CHECK_EQUAL(record.uCallbackMessage, static_cast<UINT>(WM_APP + 1));
    WIN32_CHECK(record.hIcon != nullptr);
    WIN32_CHECK_EQUAL(std::wstring(record.szTip), std::wstring(L"Messaging"));
}

// The window class lives as long as a tray window: it is gone after the
// last, and a new tray window registers it again.
void classGoesWithTheWindow()
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const auto registered = [module] {
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        return GetClassInfoExW(module, Win32TrayWindow::className, &info) != FALSE;
    };
    Seen seen;
    for (int round = 0; round < 2; ++round) {
        {
            Win32TrayWindow first(eventsInto(seen));
            WIN32_CHECK(first.create(module));
            {
                Win32TrayWindow second(eventsInto(seen));
                WIN32_CHECK(second.create(module));
            }
            WIN32_CHECK(IsWindow(first.window()));
            WIN32_CHECK(registered());
        }
        WIN32_CHECK(!registered());
    }
}

void iconEvents()
{
    Seen seen;
    Win32TrayWindow tray(eventsInto(seen));
    WIN32_CHECK(tray.create(GetModuleHandleW(nullptr)));
    HWND window = tray.window();
    const UINT callback = Win32TrayWindow::callbackMessage;
    for (UINT code : {UINT(WM_LBUTTONUP), UINT(NIN_SELECT), UINT(NIN_KEYSELECT)})
        WIN32_CHECK_EQUAL(SendMessageW(window, callback, 0, MAKELPARAM(code, 1)), LRESULT(0));
    WIN32_CHECK_EQUAL(seen.selected, 3);
    SendMessageW(window, callback, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    WIN32_CHECK_EQUAL(seen.clicked, 1);
    // The menu's point: signed 16-bit coordinates (a screen left of the
    // primary one has negative ones).
    SendMessageW(window, callback, MAKEWPARAM(static_cast<WORD>(-5), 20), MAKELPARAM(WM_CONTEXTMENU, 1));
    WIN32_CHECK(seen.menus.size() == 1 && seen.menus[0] == std::make_pair(-5, 20));
    // A double click's own event and mere moves do nothing.
    WIN32_CHECK_EQUAL(SendMessageW(window, callback, 0, MAKELPARAM(WM_LBUTTONDBLCLK, 1)), LRESULT(0));
    SendMessageW(window, callback, 0, MAKELPARAM(WM_MOUSEMOVE, 1));
    WIN32_CHECK_EQUAL(seen.selected, 3);
    WIN32_CHECK_EQUAL(seen.menus.size(), size_t(1));
    // The shell restarted.
    WIN32_CHECK_EQUAL(SendMessageW(window, Win32TrayWindow::taskbarCreatedMessage(), 0, 0), LRESULT(0));
    WIN32_CHECK_EQUAL(seen.restarted, 1);
}

void textsCutAtCodePoints()
{
    Seen seen;
    Win32TrayWindow tray(eventsInto(seen));
    WIN32_CHECK(tray.create(GetModuleHandleW(nullptr)));
    tray.addIcon(std::u16string(200, u't'));
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szTip).size(), size_t(127));
    const std::u16string pair = u"\U0001F600";
    tray.showBalloon(std::u16string(62, u'a') + pair, std::u16string(300, u'b'));
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szInfoTitle), std::wstring(62, L'a'));
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szInfo).size(), size_t(255));
    tray.showBalloon(std::u16string(), std::u16string(254, u'b') + pair);
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szInfo), std::wstring(254, L'b'));
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szInfoTitle), std::wstring());
    tray.hideBalloon();
    WIN32_CHECK_EQUAL(std::wstring(tray.record().szInfo), std::wstring());
    tray.deleteIcon();
}

void restoresAMinimisedWindow()
{
    HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    WIN32_CHECK(main != nullptr);
    ShowWindow(main, SW_MINIMIZE);
    WIN32_CHECK(IsIconic(main));
    Win32TrayWindow::restore(main);
    WIN32_CHECK(!IsIconic(main));
    WIN32_CHECK(IsWindowVisible(main));
    Win32TrayWindow::restore(nullptr);
    WIN32_CHECK(!Win32TrayWindow::inFront(nullptr));
    DestroyWindow(main);
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"the hidden window and its icon record", hiddenWindowAndRecord},
        {"the window class goes with the last tray window", classGoesWithTheWindow},
        {"the icon's events as the shell sends them", iconEvents},
        {"texts are cut at code points into the record", textsCutAtCodePoints},
        {"a minimised main window is restored", restoresAMinimisedWindow},
    });
}
