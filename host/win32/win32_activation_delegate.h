#pragma once

#ifdef _WIN32

#include <windows.h>

#include <functional>
#include <optional>

// The activation plug-in's view of the main window's messages: WM_ACTIVATEAPP
// tells whether the program is becoming the active one (wparam not 0) or
// another program's window is (wparam 0). The message is never consumed:
// the window's own handling still sees it.
class Win32ActivationDelegate {
public:
    using Send = std::function<void(bool active)>;

    explicit Win32ActivationDelegate(Send send);

    // Offered every message of the top-level window; sends "active" on
    // WM_ACTIVATEAPP. Returns nothing: no message is handled here.
    std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    Send m_send;
};

#endif
