/*
 * Reads, writes and deletes single registry values of the current user through the Win32 API.
 * Writes and deletes go through a short-lived OpenKey, while reads go straight to RegGetValueW and
 * so create no key. Each failing status ends in fail(), which throws it as a std::system_error; on
 * reads a missing key or value comes back as an empty optional instead.
 */
#ifdef _WIN32

#include "app/platform/win32_registry.h"

#include <windows.h>

#include <system_error>

namespace mervanta {

namespace {

[[noreturn]] void fail(LSTATUS status, const char* what)
{
    throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

// An open key of the current user, closed when it goes.
class OpenKey {
public:
    explicit OpenKey(const std::wstring& subKey)
    {
        // KEY_SET_VALUE is enough for both setting and deleting values. When this call fails the
        // constructor throws, so the destructor does not run and no unopened handle is closed.
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_SET_VALUE, nullptr, &m_key, nullptr);
        if (status != ERROR_SUCCESS)
            fail(status, "RegCreateKeyExW");
    }
    ~OpenKey() { RegCloseKey(m_key); }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

void setValue(const std::wstring& subKey, const std::wstring& name, DWORD type, const void* data, size_t size)
{
    const OpenKey key(subKey);
    const LSTATUS status =
        RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    if (status != ERROR_SUCCESS)
        fail(status, "RegSetValueExW");
}

// Reads a value of one of the `allowed` types into bytes; nothing when it
// does not exist.
std::optional<std::vector<unsigned char>> readValue(const std::wstring& subKey, const std::wstring& name, DWORD allowed)
{
    // The size is asked for first and the data fetched second, so another process can change the
    // value between the two calls. A value that grew starts the loop again with a fresh size; one
    // that was deleted counts as missing.
    for (;;) {
        DWORD size = 0;
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), allowed, nullptr, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        // A value whose type is not in `allowed` also ends here, as a failure and not as a missing
        // value.
        if (status != ERROR_SUCCESS)
            fail(status, "RegGetValueW");
        std::vector<unsigned char> bytes(size);
        status = RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), allowed, nullptr, bytes.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue; // the value grew in between
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (status != ERROR_SUCCESS)
            fail(status, "RegGetValueW");
        // The second call stores the number of bytes it really wrote in `size`, which can be less
        // than was first reported.
        bytes.resize(size);
        return bytes;
    }
}

} // namespace

void Win32Registry::setText(const std::wstring& subKey, const std::wstring& name, const std::wstring& data)
{
    // The size is in bytes and includes the terminating zero: "abc" is stored as (3 + 1) * 2 = 8
    // bytes.
    setValue(subKey, name, REG_SZ, data.c_str(), (data.size() + 1) * sizeof(wchar_t));
}

void Win32Registry::setBinary(const std::wstring& subKey, const std::wstring& name, const std::vector<unsigned char>& data)
{
    setValue(subKey, name, REG_BINARY, data.data(), data.size());
}

void Win32Registry::deleteValue(const std::wstring& subKey, const std::wstring& name)
{
    const OpenKey key(subKey);
    const LSTATUS status = RegDeleteValueW(key.get(), name.c_str());
    if (status != ERROR_SUCCESS)
        fail(status, "RegDeleteValueW");
}

std::optional<std::wstring> Win32Registry::text(const std::wstring& subKey, const std::wstring& name)
{
    const std::optional<std::vector<unsigned char>> bytes = readValue(subKey, name, RRF_RT_REG_SZ);
    if (!bytes)
        return std::nullopt;
    // The byte count is turned into a count of characters: 8 bytes give 4, the last being the zero
    // that the loop below strips.
    std::wstring value(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / sizeof(wchar_t));
    // The stored text ends with its terminating zero.
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return value;
}

std::optional<std::vector<unsigned char>> Win32Registry::binary(const std::wstring& subKey, const std::wstring& name)
{
    return readValue(subKey, name, RRF_RT_REG_BINARY);
}

} // namespace mervanta

#endif
