#pragma once

#ifdef _WIN32

#include <string>

// The program's identity in the Windows shell: the application user model
// id, its registration with display name and icon, and the repair of pinned
// taskbar shortcuts that point at this executable.
class Win32AppIdentity {
public:
    static constexpr const wchar_t* appUserModelId = L"Ketterwold.Mervanta";

    // The executable's path; empty when it cannot be read or was cut off.
    static std::wstring executablePath();
    // Writes "DisplayName" and "IconUri" (the path is empty: nothing is
    // written) and always sets the process's identity.
    static void registerAppUserModelId(const std::wstring& executablePath);
    // Repairs every pinned shortcut of the taskbar.
    static void repairPinnedShortcuts(const std::wstring& executablePath);
    // Gives one shortcut that targets this executable the identity; true when
    // it was rewritten.
    static bool repairPinnedShortcut(const std::wstring& shortcutPath, const std::wstring& executablePath);
};

#endif
