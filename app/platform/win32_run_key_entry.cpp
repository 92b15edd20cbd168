/*
 * Switches launch at login on and off by keeping two registry values of the same name in step: the
 * command line and the approval.
 */
#ifdef _WIN32

#include "app/platform/win32_run_key_entry.h"

#include "app/platform/win32_registry.h"

#include <vector>

namespace mervanta {

Win32RunKeyEntry::Win32RunKeyEntry(std::wstring appName, std::wstring commandLine)
    : m_appName(std::move(appName))
    , m_commandLine(std::move(commandLine))
{
}

bool Win32RunKeyEntry::isEnabled() const
{
    // A missing value compares unequal too, so it also reads as off.
    if (Win32Registry::text(runSubKey, m_appName) != m_commandLine)
        return false;
    const auto approval = Win32Registry::binary(approvedSubKey, m_appName);
    // A first byte of 2 has bit 0 clear and counts as on; 3 has it set and counts as off.
    return !approval || approval->size() < 2 || ((*approval)[0] & 1) == 0;
}

void Win32RunKeyEntry::enable() const
{
    Win32Registry::setText(runSubKey, m_appName, m_commandLine);
    std::vector<unsigned char> approved(12, 0);
    approved[0] = 2;
    Win32Registry::setBinary(approvedSubKey, m_appName, approved);
}

void Win32RunKeyEntry::disable() const
{
    // Looked up first because deleting a missing value throws.
    if (Win32Registry::text(runSubKey, m_appName))
        Win32Registry::deleteValue(runSubKey, m_appName);
    if (Win32Registry::binary(approvedSubKey, m_appName))
        Win32Registry::deleteValue(approvedSubKey, m_appName);
}

} // namespace mervanta

#endif
