/*
 * Reads one registry value into a fixed UTF-16 buffer and converts it to UTF-8; an empty text
 * stands for failure.
 */
#ifdef _WIN32

#include "plugin/entry/win32_registry_text.h"

namespace lynthorn {

std::string ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    wchar_t value[registryTextBytes / sizeof(wchar_t)] = {};
    DWORD size = sizeof value;
    // `size` goes in as the buffer's capacity in bytes and comes back as the bytes stored. A value
    // that does not fit gives an error status, so a truncated text is not returned.
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return {};
    // The text is as long as the registry says, up to its first zero; it
    // need not end with one.
    int length = 0;
    // Bytes to UTF-16 units: "19045" with its zero is 12 bytes, so `stored` is 6 and `length` ends
    // at 5.
    const int stored = static_cast<int>(size / sizeof(wchar_t));
    while (length < stored && value[length] != L'\0')
        ++length;
    if (length == 0)
        return {};
    // The first call only measures. With an explicit length, no terminating zero is counted or
    // written.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, value, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string text(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, value, length, text.data(), bytes, nullptr, nullptr) != bytes)
        return {};
    return text;
}

std::string CurrentBuildNumber()
{
    return ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                            L"CurrentBuildNumber");
}

} // namespace lynthorn

#endif
