#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace localcore {

// A media type ("image/png") and its two-word form on the wire. The words
// mean something only to this core: the first is the type's number in a
// process-wide table (the types this core detects come first, types named
// through Mimetype.new are added as they are met), the second a fixed tag,
// so that words the core never handed out are refused rather than misread.
class MediaType {
public:
    struct Words {
        int64_t word0 = 0;
        int64_t word1 = 0;
    };

    static constexpr const char* kOctetStream = "application/octet-stream";

    // The type of a file from its first bytes (its content, not its name);
    // application/octet-stream when nothing is recognised. `head` is the
    // start of the file (a few KiB are enough).
    static std::string detect(std::span<const uint8_t> head);

    // "type/subtype" in lower case from a type text such as a mail part's
    // ("Image/PNG; name=x.png"); nothing when it is not a media type.
    static std::optional<std::string> normalize(std::string_view text);

    // Nothing when the table is full and the type is not in it yet.
    static std::optional<Words> wordsOf(const std::string& normalizedType);
    // Nothing for words that this core did not hand out.
    static std::optional<std::string> typeOf(const Words& words);

    static std::string mainOf(const std::string& type);
    static std::string subOf(const std::string& type);
};

} // namespace localcore
