#pragma once

#ifdef _WIN32

#include <windows.h>

#include <shobjidl.h>

#include <cstdint>
#include <string>

// The unread badge as the overlay icon of the main window's taskbar button.
// The shell sends "TaskbarButtonCreated" whenever it makes the button again
// (after Explorer restarts); the overlay is then applied once more.
class Win32TaskbarOverlay {
public:
    Win32TaskbarOverlay();
    ~Win32TaskbarOverlay();

    Win32TaskbarOverlay(const Win32TaskbarOverlay&) = delete;
    Win32TaskbarOverlay& operator=(const Win32TaskbarOverlay&) = delete;

    // Replaces the overlay with an icon made of `width` × `height` straight
    // RGBA pixels (rows from the top) and shows it on the button of `view`'s
    // top-level window. False when the icon cannot be made: the previous
    // overlay stays.
    bool set(HWND view, const std::uint8_t* rgba, int width, int height, const std::wstring& description);
    // Removes the overlay and its description.
    void clear(HWND view);
    // Re-applies a set overlay when `message` is "TaskbarButtonCreated". The
    // message is left to the window's other handlers.
    void handleMessage(HWND view, UINT message);

    // An icon of straight RGBA pixels with a mask of zeros; null on failure.
    static HICON iconFromRgba(const std::uint8_t* rgba, int width, int height);

private:
    void applyOverlay(HWND view);

    ITaskbarList3* m_taskbar = nullptr;
    HICON m_icon = nullptr;
    std::wstring m_description;
    UINT m_buttonCreatedMessage = 0;
};

#endif
