/*
 * Reads the user's privacy choices from the registry and opens the settings page where they are
 * changed. Access counts as allowed unless a switch says otherwise.
 */
#ifdef _WIN32

#include "app/permissions/engine/win32_device_permissions.h"

#include "app/platform/win32_registry.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

namespace mervanta::win32_permissions {

namespace {

const std::wstring kConsentStore =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\";

bool denies(const std::optional<std::wstring>& value)
{
    // A missing value is not a refusal: only the exact text "Deny" is.
    return value && *value == L"Deny";
}

} // namespace

bool capabilityAllowed(const std::wstring& capability)
{
    const std::wstring key = kConsentStore + capability;
    if (denies(Win32Registry::text(key, L"Value")))
        return false;
    return !denies(Win32Registry::text(key + L"\\NonPackaged", L"Value"));
}

bool openPrivacySettings()
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", L"ms-settings:privacy", nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; the HINSTANCE is no real handle.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace mervanta::win32_permissions

#endif
