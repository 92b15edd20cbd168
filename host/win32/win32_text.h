#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

// Text conversions of the Windows host and the program's arguments.
class Win32Text {
public:
    // UTF-16 to UTF-8; null or invalid UTF-16 gives an empty text.
    static std::string wideToUtf8(const wchar_t* text);
    // UTF-8 to UTF-16; an empty text or a failed measurement gives an empty text.
    static std::wstring utf8ToWide(const std::string& text);
    // The command line's arguments without the program's own name, in UTF-8.
    static std::vector<std::string> entrypointArguments();
};

#endif
