#pragma once

// Texts between UTF-8 and the system's wide form, for the endpoints' ids and
// names and the system's messages. Qt-free; Windows only.

#ifdef _WIN32

#include <string>

namespace messaging::wasapi_text {

// Empty for a null or empty text, or one that does not convert.
std::string utf8Of(const wchar_t* text);
std::wstring wideOf(const std::string& text);

} // namespace messaging::wasapi_text

#endif
