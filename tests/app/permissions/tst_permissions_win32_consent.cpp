// The privacy switches of Windows as the permission service reads them,
// under Wine: the consent store's values for all programs and for desktop
// programs.
#include "app/permissions/engine/win32_device_permissions.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <string>

namespace {

const std::wstring store = L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\";

// Writes one REG_SZ value under the current user's hive. The key given is a path below
// HKEY_CURRENT_USER, so the same helper serves the capability's own key and its NonPackaged
// subkey.
void setSwitch(const std::wstring& key, const wchar_t* value)
{
    // The size is in bytes and counts the terminating zero: "Deny" is 5 characters, which makes 10
    // bytes with the 2-byte wchar_t of Windows.
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Value", REG_SZ, value,
                    static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

void consentStore()
{
    using mervanta::win32_permissions::capabilityAllowed;
    struct Row {
        const char* what;
        const wchar_t* all;        // null: not written
        const wchar_t* desktop;    // null: not written
        bool allowed;
    };
    // A Deny at either level wins, and a value that is not written counts as allowed.
    const Row rows[] = {
        {"nothing stored", nullptr, nullptr, true},
        {"allowed for all", L"Allow", nullptr, true},
        {"denied for all", L"Deny", nullptr, false},
        {"denied for desktop programs", L"Allow", L"Deny", false},
        {"allowed for both", L"Allow", L"Allow", true},
        {"denied for all, allowed for desktop", L"Deny", L"Allow", false},
    };
    for (const Row& row : rows) {
        const std::wstring key = store + L"webcam";
        // Removes NonPackaged along with the key, so a row with a null column really tests an
        // absent value, whatever an earlier row or run left.
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        if (row.all)
            setSwitch(key, row.all);
        if (row.desktop)
            setSwitch(key + L"\\NonPackaged", row.desktop);
        if (capabilityAllowed(L"webcam") != row.allowed)
            win32_check::fail(__FILE__, __LINE__, row.what);
    }
    // The last row leaves a Deny behind, which would otherwise stay in the user's registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, (store + L"webcam").c_str());
}

} // namespace

int main()
{
    return win32_check::runCases({{"the consent store's switches", consentStore}});
}
