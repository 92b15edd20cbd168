#pragma once

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace messaging {

// The Windows form of the tray notifier's icon and balloons: a hidden
// window of the class "MessagingTrayNotifier" that owns the icon in the
// notification area (identifier 1, callback message WM_APP + 1, the shell's
// version-4 behaviour) and receives its events, the icon record with its
// tooltip and balloon texts, and the icon's menu. Plain Win32, no toolkit;
// made and used on the thread that runs the window's messages, except the
// balloon calls, which the notifier makes under its own mutex from any
// thread (the shell call does not wait for this window).
class Win32TrayWindow {
public:
    static constexpr UINT callbackMessage = WM_APP + 1;
    static constexpr UINT iconId = 1;
    static constexpr WORD iconResource = 101;
    static constexpr const wchar_t* className = L"MessagingTrayNotifier";

    // What the window's events lead to; each runs on the window's thread.
    struct Events {
        // Left button released, or the icon selected (also with the keys).
        std::function<void()> selected;
        std::function<void()> balloonClicked;
        // The context menu at a point of the screen.
        std::function<void(int x, int y)> menu;
        // The shell restarted ("TaskbarCreated"): the icon went with it.
        std::function<void()> shellRestarted;
    };

    explicit Win32TrayWindow(Events events);
    ~Win32TrayWindow();

    Win32TrayWindow(const Win32TrayWindow&) = delete;
    Win32TrayWindow& operator=(const Win32TrayWindow&) = delete;

    // Registers the class with `module` and makes the hidden window; false
    // when it could not be made (then no icon exists).
    bool create(HINSTANCE module);
    HWND window() const { return m_window; }

    // Adds the icon (again) with the tooltip and the version-4 behaviour.
    // The shell's answers are not examined.
    void addIcon(const std::u16string& tooltip);
    void setToolTip(const std::u16string& tooltip);
    void deleteIcon();
    // The balloon: title (at most 63 units) and body (at most 255), no icon
    // in it; false when the shell refused. An empty title and body take the
    // balloon away.
    bool showBalloon(const std::u16string& title, const std::u16string& body);
    void hideBalloon();

    // Shows the menu (item 1 `open`, the default, a separator, item 2
    // `exit`) at the point and gives the chosen item, 0 for none.
    int trackMenu(int x, int y, const std::u16string& open, const std::u16string& exit);

    // Restores (when minimised) or shows the root of `window` and brings it
    // to the front; a null window does nothing.
    static void restore(HWND window);
    // Whether the root of `window` is the root owner of the foreground
    // window, not minimised and visible.
    static bool inFront(HWND window);

    const NOTIFYICONDATAW& record() const { return m_record; }
    static UINT taskbarCreatedMessage();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    Events m_events;
    HWND m_window = nullptr;
    HINSTANCE m_module = nullptr;
    NOTIFYICONDATAW m_record{};
};

} // namespace messaging

#endif
