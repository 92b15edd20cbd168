/*
 * Converts between UTF-16 and UTF-8 by measuring first and then filling a string of that size.
 */
#ifdef _WIN32

#include "host/win32/win32_text.h"

#include <windows.h>
#include <shellapi.h>

std::string Win32Text::wideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // The length -1 makes the count include the terminating null: "é" measures 3 bytes and is cut
    // to 2 below.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string out(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), length, nullptr, nullptr) <= 0)
        return {};
    out.resize(static_cast<size_t>(length) - 1);
    return out;
}

std::wstring Win32Text::utf8ToWide(const std::string& text)
{
    if (text.empty())
        return {};
    // The explicit size leaves out the terminator, so nothing is cut afterwards. Without the
    // strict flag, invalid bytes become replacement characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::vector<std::string> Win32Text::entrypointArguments()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    // An argument that cannot be converted stays as an empty text, so the later ones keep their
    // positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(wideToUtf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

#endif
