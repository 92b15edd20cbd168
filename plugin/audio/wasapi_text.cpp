/*
 * Converts text both ways between UTF-16 and UTF-8, with one call to measure and a second to fill
 * the string.
 */
#ifdef _WIN32

#include "plugin/audio/wasapi_text.h"

#include <windows.h>

namespace messaging::wasapi_text {

std::string utf8Of(const wchar_t* text)
{
    if (text == nullptr || *text == 0)
        return {};
    // The length -1 makes the count include the terminator, so "abc" gives 4 and the string is cut
    // to 3 afterwards; 0 means failure and 1 an empty text.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

std::wstring wideOf(const std::string& text)
{
    if (text.empty())
        return {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (count <= 1)
        return {};
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), count);
    out.resize(static_cast<size_t>(count - 1));
    return out;
}

} // namespace messaging::wasapi_text

#endif
