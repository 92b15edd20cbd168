/*
 * Runs a notification-area icon, its balloons and its popup menu through a hidden window. create
 * has to succeed first: without a window, addIcon, setToolTip, deleteIcon and showBalloon return
 * early. They share one icon record, whose window and identifier name the icon and whose flags are
 * set anew before each add, modify or delete to say which fields the shell should read. Events
 * come back as window messages: procedure finds the object from the window, and handle passes them
 * to the callbacks in m_events.
 */
#ifdef _WIN32

#include "plugin/notify/win32_tray_window.h"

#include "plugin/notify/tray_text.h"

#include <cstring>

namespace messaging {

namespace {

// Copies `text` into a fixed field of the icon record, cut at a code point
// to `maxUnits` and closed with a zero.
template <std::size_t Size>
void copyField(wchar_t (&field)[Size], const std::u16string& text, std::size_t maxUnits)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // A limit below the field size is used as it is; otherwise one unit is held back for the zero.
    // A limit of 127 in a 128-unit field keeps units 0 to 126 and puts the zero at 127, or at 126
    // when the last unit kept would be half a surrogate pair.
    const std::u16string_view kept = cutAtCodePoint(text, maxUnits < Size ? maxUnits : Size - 1);
    std::memcpy(field, kept.data(), kept.size() * sizeof(wchar_t));
    field[kept.size()] = L'\0';
}

} // namespace

Win32TrayWindow::Win32TrayWindow(Events events) : m_events(std::move(events)) {}

Win32TrayWindow::~Win32TrayWindow()
{
    // The shell knows the icon by its window and identifier, so it goes while the window still
    // exists.
    deleteIcon();
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        // The class goes with its window (it stays while another tray
        // window of the process still uses it).
        UnregisterClassW(className, m_module);
    }
}

UINT Win32TrayWindow::taskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool Win32TrayWindow::create(HINSTANCE module)
{
    if (m_window != nullptr)
        return true;
    m_module = module;
    taskbarCreatedMessage();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32TrayWindow::procedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = className;
    // The result is not examined: if another tray window already registered the class, this fails
    // but the window can still be made from it.
    RegisterClassExW(&windowClass);
    // Top-level rather than message-only, because message-only windows do not receive the
    // TaskbarCreated broadcast.
    m_window = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, nullptr, nullptr, module, this);
    if (m_window == nullptr)
        return false;

    m_record.cbSize = sizeof m_record;
    m_record.hWnd = m_window;
    m_record.uID = iconId;
    m_record.uCallbackMessage = callbackMessage;
    m_record.hIcon = LoadIconW(module, MAKEINTRESOURCEW(iconResource));
    if (m_record.hIcon == nullptr)
        m_record.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    copyField(m_record.szTip, u"Messaging", trayTooltipUnits);
    return true;
}

void Win32TrayWindow::addIcon(const std::u16string& tooltip)
{
    if (m_window == nullptr)
        return;
    copyField(m_record.szTip, tooltip, trayTooltipUnits);
    // Under version 4 the shell shows the standard tooltip only with NIF_SHOWTIP.
    m_record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    Shell_NotifyIconW(NIM_ADD, &m_record);
    // The version applies to an icon that exists, so it follows each add. handle relies on its
    // layout: the event in the low word of lParam, the point in wParam.
    m_record.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &m_record);
}

void Win32TrayWindow::setToolTip(const std::u16string& tooltip)
{
    if (m_window == nullptr)
        return;
    copyField(m_record.szTip, tooltip, trayTooltipUnits);
    m_record.uFlags = NIF_TIP | NIF_SHOWTIP;
    Shell_NotifyIconW(NIM_MODIFY, &m_record);
}

void Win32TrayWindow::deleteIcon()
{
    if (m_window == nullptr)
        return;
    m_record.uFlags = 0;
    Shell_NotifyIconW(NIM_DELETE, &m_record);
}

bool Win32TrayWindow::showBalloon(const std::u16string& title, const std::u16string& body)
{
    if (m_window == nullptr)
        return false;
    copyField(m_record.szInfoTitle, title, balloonTitleUnits);
    copyField(m_record.szInfo, body, balloonBodyUnits);
    m_record.dwInfoFlags = NIIF_NONE;
    m_record.uFlags = NIF_INFO;
    return Shell_NotifyIconW(NIM_MODIFY, &m_record) != FALSE;
}

void Win32TrayWindow::hideBalloon()
{
    // An empty body with NIF_INFO set makes the shell remove the balloon.
    showBalloon(std::u16string(), std::u16string());
}

int Win32TrayWindow::trackMenu(int x, int y, const std::u16string& open, const std::u16string& exit)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return 0;
    AppendMenuW(menu, MF_STRING, 1, reinterpret_cast<const wchar_t*>(open.c_str()));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 2, reinterpret_cast<const wchar_t*>(exit.c_str()));
    SetMenuDefaultItem(menu, 1, FALSE);
    // Without the foreground, the menu would stay open when the user clicks elsewhere; the WM_NULL
    // posted afterwards belongs to the same technique.
    SetForegroundWindow(m_window);
    const UINT alignment = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const int command = static_cast<int>(
        TrackPopupMenu(menu, alignment | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, m_window, nullptr));
    PostMessageW(m_window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return command;
}

void Win32TrayWindow::restore(HWND window)
{
    if (window == nullptr)
        return;
    HWND root = GetAncestor(window, GA_ROOT);
    if (root == nullptr)
        root = window;
    // SW_RESTORE would also shrink a maximised window, so it is kept for minimised ones.
    ShowWindow(root, IsIconic(root) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(root);
}

bool Win32TrayWindow::inFront(HWND window)
{
    if (window == nullptr)
        return false;
    HWND root = GetAncestor(window, GA_ROOT);
    HWND foreground = GetForegroundWindow();
    if (root == nullptr || foreground == nullptr)
        return false;
    // Following owners up from the foreground window lets a dialog owned by the main window count
    // as the main window.
    return GetAncestor(foreground, GA_ROOTOWNER) == root && !IsIconic(root) && IsWindowVisible(root);
}

LRESULT CALLBACK Win32TrayWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32TrayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // m_window is still null while CreateWindowExW runs, so messages sent during creation get the
    // default handling.
    if (self == nullptr || self->m_window != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT Win32TrayWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == callbackMessage) {
        switch (LOWORD(lParam)) {
        case WM_CONTEXTMENU:
            // The casts keep the sign: left of the primary screen, 0xFF38 means -200, not 65336.
            if (m_events.menu)
                m_events.menu(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)));
            break;
        case WM_LBUTTONUP:
        case NIN_SELECT:
        case NIN_KEYSELECT:
            if (m_events.selected)
                m_events.selected();
            break;
        case NIN_BALLOONUSERCLICK:
            if (m_events.balloonClicked)
                m_events.balloonClicked();
            break;
        default:
            break;
        }
        return 0;
    }
    // This number is known only at run time, so it cannot be a case label.
    if (message == taskbarCreatedMessage()) {
        if (m_events.shellRestarted)
            m_events.shellRestarted();
        return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

} // namespace messaging

#endif
