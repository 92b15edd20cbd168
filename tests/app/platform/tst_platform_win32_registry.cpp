// The registry of the current user and the Run key entry of launch at
// login, under Wine: values written and read back as Windows stores them.
#include "app/platform/win32_registry.h"
#include "app/platform/win32_run_key_entry.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <system_error>

using mervanta::Win32Registry;
using mervanta::Win32RunKeyEntry;

namespace {

const std::wstring testKey = L"Software\\Mervanta\\Tests";

void textAndBinaryValues()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
    WIN32_CHECK(!Win32Registry::text(testKey, L"missing").has_value());
    WIN32_CHECK(!Win32Registry::binary(testKey, L"missing").has_value());
    Win32Registry::setText(testKey, L"name", L"Gr\u00fc\u00dfe");
    WIN32_CHECK(Win32Registry::text(testKey, L"name") == std::optional<std::wstring>(L"Gr\u00fc\u00dfe"));
    Win32Registry::setText(testKey, L"empty", L"");
    WIN32_CHECK(Win32Registry::text(testKey, L"empty") == std::optional<std::wstring>(L""));
    const std::vector<unsigned char> bytes = {0, 1, 2, 255};
    Win32Registry::setBinary(testKey, L"bytes", bytes);
    WIN32_CHECK(Win32Registry::binary(testKey, L"bytes") == std::optional<std::vector<unsigned char>>(bytes));
    // A value of another type is a failure, not a text.
    bool thrown = false;
    try {
        (void)Win32Registry::text(testKey, L"bytes");
    } catch (const std::system_error&) {
        thrown = true;
    }
    WIN32_CHECK(thrown);
    Win32Registry::deleteValue(testKey, L"name");
    WIN32_CHECK(!Win32Registry::text(testKey, L"name").has_value());
    // Deleting what is not there fails with the system's code.
    int code = 0;
    try {
        Win32Registry::deleteValue(testKey, L"name");
    } catch (const std::system_error& error) {
        code = error.code().value();
    }
    WIN32_CHECK_EQUAL(code, int(ERROR_FILE_NOT_FOUND));
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
}

// The Run value as the system reads it at login.
std::wstring runValue(const wchar_t* name)
{
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, Win32RunKeyEntry::runSubKey, name, RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return L"(none)";
    return value;
}

void runKeyEntry()
{
    const wchar_t* const name = L"MervantaTest";
    const std::wstring commandLine = L"\"C:\\Program Files\\Mervanta\\Mervanta.exe\" startup";
    const Win32RunKeyEntry entry(name, commandLine);
    entry.disable();
    WIN32_CHECK(!entry.isEnabled());

    entry.enable();
    WIN32_CHECK(entry.isEnabled());
    WIN32_CHECK_EQUAL(runValue(name), commandLine);
    const auto approval = Win32Registry::binary(Win32RunKeyEntry::approvedSubKey, name);
    WIN32_CHECK(approval.has_value() && approval->size() == 12 && (*approval)[0] == 2);

    // Switched off in the system's start-up settings (bit 0 of the first
    // byte): not enabled, though the Run value is there.
    std::vector<unsigned char> switchedOff(12, 0);
    switchedOff[0] = 3;
    Win32Registry::setBinary(Win32RunKeyEntry::approvedSubKey, name, switchedOff);
    WIN32_CHECK(!entry.isEnabled());
    // No approval at all: the Run value alone counts.
    Win32Registry::deleteValue(Win32RunKeyEntry::approvedSubKey, name);
    WIN32_CHECK(entry.isEnabled());
    // A Run value of another program path (a moved installation) is not ours.
    const Win32RunKeyEntry moved(name, L"\"D:\\Mervanta.exe\" startup");
    WIN32_CHECK(!moved.isEnabled());

    entry.disable();
    WIN32_CHECK(!entry.isEnabled());
    WIN32_CHECK_EQUAL(runValue(name), std::wstring(L"(none)"));
    WIN32_CHECK(!Win32Registry::binary(Win32RunKeyEntry::approvedSubKey, name).has_value());
    // Disabling what is gone changes nothing and does not fail.
    entry.disable();
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"text and binary values of the current user", textAndBinaryValues},
        {"the Run key entry written, read back and removed", runKeyEntry},
    });
}
