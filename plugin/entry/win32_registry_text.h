#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>

namespace lynthorn {

// The longest value read, in bytes of UTF-16 with or without its
// terminating zero.
constexpr DWORD registryTextBytes = 512;

// A text value of the registry in UTF-8: empty when the key cannot be opened,
// the value is missing or longer than `registryTextBytes`. Only the bytes
// that the registry reports are converted, up to the first zero: a value
// stored without its terminating zero, as the registry allows, is read to
// its end and no further. The value's type is not examined.
std::string ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* name);

// The system's build number as the registry writes it ("19045"); empty when
// it cannot be read.
std::string CurrentBuildNumber();

} // namespace lynthorn

#endif
