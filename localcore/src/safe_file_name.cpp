#include "safe_file_name.h"

namespace localcore {

std::string SafeFileName::lastComponent(std::string_view name)
{
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f)
            safe += c;
    }
    constexpr size_t kMaxBytes = 255;
    // An extension of this many bytes or fewer (with its dot) survives the
    // cut; a longer one is cut with the rest.
    constexpr size_t kMaxKeptExtensionBytes = 16;
    if (safe.size() > kMaxBytes) {
        const size_t dot = safe.find_last_of('.');
        const bool keepExtension = dot != std::string::npos && dot > 0 && safe.size() - dot <= kMaxKeptExtensionBytes;
        const std::string extension = keepExtension ? safe.substr(dot) : std::string();
        size_t cut = kMaxBytes - extension.size();
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xc0) == 0x80)
            --cut; // never split a UTF-8 sequence
        safe.resize(cut);
        safe += extension;
    }
    if (safe.empty() || safe == "." || safe == "..")
        return "attachment";
    return safe;
}

} // namespace localcore
