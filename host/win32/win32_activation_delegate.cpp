/*
 * Passes the wparam of WM_ACTIVATEAPP as a bool to the callback; with an empty callback nothing is
 * sent.
 */
#ifdef _WIN32

#include "host/win32/win32_activation_delegate.h"

#include <utility>

Win32ActivationDelegate::Win32ActivationDelegate(Send send) : m_send(std::move(send)) {}

std::optional<LRESULT> Win32ActivationDelegate::HandleTopLevelMessage(HWND, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_ACTIVATEAPP && m_send)
        m_send(wparam != 0);
    return std::nullopt;
}

#endif
