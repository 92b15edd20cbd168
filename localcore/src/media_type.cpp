/*
 * Recognises a file's media type from its leading bytes, tidies type texts that come from outside,
 * and turns types into numbers and back. A text goes through normalize() before wordsOf(), which
 * looks it up in one mutex-guarded table shared by the whole process and adds it when it is new;
 * typeOf() takes the resulting words back. Entries are appended and never removed or reordered, so
 * a number keeps its meaning while the process runs.
 */
#include "media_type.h"

#include "byte_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace localcore {

namespace {

constexpr int64_t kWordTag = 0x6d696d65; // "mime"
// Types named from outside (mail parts) are added to the table; past this
// many the table takes no more, so that it cannot grow without bound.
constexpr size_t kMaxTypes = 4096;

// The types detect() answers, numbered from 1 in this order.
constexpr std::array kKnownTypes = {
    "application/octet-stream", "text/plain", "application/pdf", "application/zip",
    "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp",
    "audio/ogg", "audio/mpeg", "audio/wav", "audio/flac", "audio/mp4",
    "video/ogg", "video/mp4", "video/quicktime", "video/webm", "video/x-matroska",
};

// A type's number is its position in m_types plus one, and m_numbers holds the way back.
// "image/png" is fifth in kKnownTypes, so it gets 5 and is read from m_types[4].
class TypeTable {
public:
    TypeTable()
    {
        // add() takes no lock itself; none is needed here, as no other thread can reach the table
        // while it is being built.
        for (const char* type : kKnownTypes)
            add(type);
    }

    std::optional<int64_t> numberOf(const std::string& type)
    {
        // One lock spans lookup and insertion, so two threads that name the same new type get the
        // same number.
        std::lock_guard lock(m_mutex);
        if (auto it = m_numbers.find(type); it != m_numbers.end())
            return it->second;
        // Tested after the lookup, so types already in the table still resolve once it is full.
        if (m_types.size() >= kMaxTypes)
            return std::nullopt;
        return add(type);
    }

    std::optional<std::string> typeOf(int64_t number)
    {
        std::lock_guard lock(m_mutex);
        if (number < 1 || number > static_cast<int64_t>(m_types.size()))
            return std::nullopt;
        // Handed out as a copy, because a later push_back may move the strings.
        return m_types[static_cast<size_t>(number - 1)];
    }

private:
    // Outside the constructor the caller holds m_mutex and has checked that the type is absent:
    // for a duplicate, emplace would keep the old number while m_types still grew.
    int64_t add(const std::string& type)
    {
        m_types.push_back(type);
        const auto number = static_cast<int64_t>(m_types.size());
        m_numbers.emplace(type, number);
        return number;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_types;
    std::unordered_map<std::string, int64_t> m_numbers;
};

TypeTable& typeTable()
{
    static TypeTable* instance = new TypeTable(); // never freed: used by worker threads until exit
    return *instance;
}

bool startsWith(std::span<const uint8_t> bytes, std::string_view prefix, size_t offset = 0)
{
    // The size test comes first, so memcmp never reads past a short head.
    return bytes.size() >= offset + prefix.size() && std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

bool contains(std::span<const uint8_t> bytes, std::string_view needle)
{
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// Characters of a type or subtype token (RFC 2045, without the few that
// never occur in practice).
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("!#$&-^_.+", c) != nullptr;
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool looksLikeText(std::span<const uint8_t> head)
{
    if (head.empty())
        return false;
    // A zero byte is valid UTF-8 in itself, so it needs a test of its own.
    if (std::find(head.begin(), head.end(), uint8_t{0}) != head.end())
        return false;
    // A multi-byte character may be cut at the end of the head.
    size_t length = head.size();
    for (size_t back = 0; back < 3 && length > 0 && (head[length - 1] & 0x80) != 0; ++back)
        --length;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), length);
    return ByteReader::isValidUtf8(text);
}

} // namespace

// The order matters: text is tried last because some signatures, such as "%PDF-", are themselves
// readable text.
std::string MediaType::detect(std::span<const uint8_t> head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (startsWith(head, "\xff\xd8\xff"))
        return "image/jpeg";
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        return "image/gif";
    // RIFF names only the container; after its four size bytes, the form at offset 8 tells WebP
    // from WAVE.
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return "image/webp";
    if (startsWith(head, "RIFF") && startsWith(head, "WAVE", 8))
        return "audio/wav";
    // The explicit length of 4 keeps the zero bytes, which would otherwise end the literal at
    // once. "BM" alone would also match ordinary text.
    if (startsWith(head, "BM") && head.size() >= 26 && startsWith(head, std::string_view("\0\0\0\0", 4), 6))
        return "image/bmp";
    if (startsWith(head, "%PDF-"))
        return "application/pdf";
    if (startsWith(head, "OggS"))
        return contains(head, "theora") ? "video/ogg" : "audio/ogg";
    if (startsWith(head, "fLaC"))
        return "audio/flac";
    // Without an ID3 tag, a frame header must match: the mask keeps three sync bits and the two
    // layer bits, which must say Layer III. 0xfb & 0xe6 is 0xe2 and matches; 0xf1, as in AAC,
    // gives 0xe0 and does not.
    if (startsWith(head, "ID3") || (head.size() >= 2 && head[0] == 0xff && (head[1] & 0xe6) == 0xe2))
        return "audio/mpeg";
    // The first four bytes are the box size, so "ftyp" sits at 4 and the major brand at 8; a brand
    // not listed here counts as video/mp4.
    if (startsWith(head, "ftyp", 4)) {
        if (startsWith(head, "M4A ", 8))
            return "audio/mp4";
        if (startsWith(head, "qt  ", 8))
            return "video/quicktime";
        return "video/mp4";
    }
    if (startsWith(head, "\x1a\x45\xdf\xa3"))
        return contains(head, "webm") ? "video/webm" : "video/x-matroska";
    if (startsWith(head, "PK\x03\x04"))
        return "application/zip";
    if (looksLikeText(head))
        return "text/plain";
    return kOctetStream;
}

std::optional<std::string> MediaType::normalize(std::string_view text)
{
    // Parameters go before the blanks are trimmed, so "Image/PNG ; name=x" leaves no blank behind
    // the subtype.
    if (const size_t semicolon = text.find(';'); semicolon != std::string_view::npos)
        text = text.substr(0, semicolon);
    text = trimBlanks(text);
    std::string type(text);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size() || type.size() > 255)
        return std::nullopt;
    for (size_t i = 0; i < type.size(); ++i) {
        // Only the first slash is exempt, so "a/b/c" is refused.
        if (i != slash && !isTokenChar(type[i]))
            return std::nullopt;
    }
    return type;
}

std::optional<MediaType::Words> MediaType::wordsOf(const std::string& normalizedType)
{
    // Expects normalize()'s result: "Image/PNG" would take up a second entry beside "image/png".
    const std::optional<int64_t> number = typeTable().numberOf(normalizedType);
    if (!number)
        return std::nullopt;
    return Words{*number, kWordTag};
}

std::optional<std::string> MediaType::typeOf(const Words& words)
{
    if (words.word1 != kWordTag)
        return std::nullopt;
    return typeTable().typeOf(words.word0);
}

std::string MediaType::mainOf(const std::string& type)
{
    // Without a slash find() gives npos, and the whole text is returned.
    return type.substr(0, type.find('/'));
}

std::string MediaType::subOf(const std::string& type)
{
    const size_t slash = type.find('/');
    return slash == std::string::npos ? std::string() : type.substr(slash + 1);
}

} // namespace localcore
