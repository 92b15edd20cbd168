#pragma once

#ifdef _WIN32

#include <string>

namespace mervanta {

// Launch at login through the current user's Run key: the value named after
// the application holds the command line, and the value of the same name
// under StartupApproved\Run records whether the user allowed it.
class Win32RunKeyEntry {
public:
    static constexpr const wchar_t* runSubKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* approvedSubKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

    Win32RunKeyEntry(std::wstring appName, std::wstring commandLine);

    // The Run value is this command line and the approval does not switch
    // it off (no approval value, one shorter than 2 bytes, or bit 0 of its
    // first byte clear).
    bool isEnabled() const;
    // Writes the command line and an approval of 12 bytes: 2, then zeros.
    void enable() const;
    // Deletes both values where they exist.
    void disable() const;

private:
    std::wstring m_appName;
    std::wstring m_commandLine;
};

} // namespace mervanta

#endif
