#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <vector>

namespace mervanta {

// Values under HKEY_CURRENT_USER. Failures are thrown as std::system_error
// carrying the system's error code.
class Win32Registry {
public:
    // Opens `subKey`, creating it when missing, and sets a REG_SZ value.
    static void setText(const std::wstring& subKey, const std::wstring& name, const std::wstring& data);
    // The same with a REG_BINARY value.
    static void setBinary(const std::wstring& subKey, const std::wstring& name, const std::vector<unsigned char>& data);
    // Opens `subKey`, creating it when missing, and deletes the value; a
    // value that does not exist is a failure.
    static void deleteValue(const std::wstring& subKey, const std::wstring& name);
    // The value, or nothing when the key or the value does not exist.
    static std::optional<std::wstring> text(const std::wstring& subKey, const std::wstring& name);
    static std::optional<std::vector<unsigned char>> binary(const std::wstring& subKey, const std::wstring& name);
};

} // namespace mervanta

#endif
