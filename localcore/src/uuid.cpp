/*
 * Makes identifiers and converts them to and from hyphenated text. parse and toString walk the
 * same 36 positions with the same hyphen test, which keeps the two forms in step.
 */
#include "uuid.h"

#include "crypto.h"

#include <algorithm>

namespace localcore {

namespace {
constexpr size_t kTextLength = 36;

bool isHyphenPosition(size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

Uuid Uuid::random()
{
    const std::vector<uint8_t> random = Crypto::randomBytes(16);
    Bytes bytes{};
    // Relies on getting no more than 16 bytes, the size of the array.
    std::copy(random.begin(), random.end(), bytes.begin());
    // Sets the version to 4 and, in byte 8, the top two bits to 10, as version 4 identifiers
    // require: 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != kTextLength)
        return std::nullopt;
    Bytes bytes{};
    size_t nibble = 0;
    for (size_t i = 0; i < kTextLength; ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        // A hyphen in a digit's place also ends here.
        if (value < 0)
            return std::nullopt;
        // An even nibble fills the high half, an odd one the low half: "a7" gives 0xA0, then 0xA7.
        // The 32 digit positions fill exactly 16 bytes.
        bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    const std::string digits = Crypto::hex(m_bytes);
    std::string text;
    text.reserve(kTextLength);
    size_t next = 0;
    for (size_t i = 0; i < kTextLength; ++i)
        text += isHyphenPosition(i) ? '-' : digits[next++];
    return text;
}

} // namespace localcore
