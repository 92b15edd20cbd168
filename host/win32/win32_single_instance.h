#pragma once

#ifdef _WIN32

#include <windows.h>

// The Windows form of the single instance: a named mutex in the session's
// namespace, keyed like the Linux socket by the profile folder, and a
// registered window message that asks the running instance to come to the
// front.
class Win32SingleInstance {
public:
    // `key` names the profile ("mervanta-" and a hash of its folder).
    explicit Win32SingleInstance(const wchar_t* key);
    ~Win32SingleInstance();

    // True when this process now owns the mutex. Otherwise the running
    // instance was asked to come to the front and this process should end
    // with exit code 0.
    bool acquireOrSignal();

    // The registered activation message, obtained once per process.
    static UINT activationMessageId();
    // Restores and raises a window over another program's foreground window.
    static void bringToFront(HWND window);

private:
    wchar_t m_name[128] = {};
    HANDLE m_mutex = nullptr;
};

#endif
