#pragma once

#include <string>
#include <string_view>

namespace localcore {

// A file name that came from elsewhere (a peer, a picked path) reduced to a
// harmless last component: the part after the last "/" or "\", without
// control characters, never "." or ".." or empty (those become
// "attachment"), at most 255 bytes without cutting a character; a longer
// name is cut before its extension (up to 16 bytes with the dot), which stays.
class SafeFileName {
public:
    static std::string lastComponent(std::string_view name);
};

} // namespace localcore
