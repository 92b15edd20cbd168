/*
 * Lets the first process for a key hold a named mutex while later ones broadcast a registered
 * message and give up. The running instance is expected to recognise activationMessageId in its
 * window messages and call bringToFront.
 */
#ifdef _WIN32

#include "host/win32/win32_single_instance.h"

#include <cwchar>

Win32SingleInstance::Win32SingleInstance(const wchar_t* key)
{
    std::swprintf(m_name, sizeof m_name / sizeof m_name[0], L"Local\\Mervanta.Instance.%ls", key);
}

Win32SingleInstance::~Win32SingleInstance()
{
    if (m_mutex) {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
}

bool Win32SingleInstance::acquireOrSignal()
{
    m_mutex = CreateMutexW(nullptr, TRUE, m_name);
    // CreateMutexW also returns a handle when the mutex exists, so only the last error tells the
    // cases apart; no other call may come between.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    // Permission comes before the message, so the receiver can already take the foreground when it
    // reacts.
    AllowSetForegroundWindow(ASFW_ANY);
    PostMessageW(HWND_BROADCAST, activationMessageId(), 0, 0);
    // Closed without ReleaseMutex, since another process owns it; null keeps the destructor from
    // releasing it.
    if (m_mutex) {
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    return false;
}

UINT Win32SingleInstance::activationMessageId()
{
    static const UINT id = RegisterWindowMessageW(L"Mervanta.Activate.5f3c1e2a");
    return id;
}

void Win32SingleInstance::bringToFront(HWND window)
{
    if (!window)
        return;
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD currentThread = GetCurrentThreadId();
    // Sharing the foreground thread's input state lets SetForegroundWindow succeed where Windows
    // would otherwise refuse it. It is undone below only if it was made.
    const bool attached = foregroundThread != 0 && foregroundThread != currentThread
                          && AttachThreadInput(currentThread, foregroundThread, TRUE);
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    if (attached)
        AttachThreadInput(currentThread, foregroundThread, FALSE);
}

#endif
