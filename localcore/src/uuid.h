#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace localcore {

// A 16-byte identifier of users, contacts and groups, in textual byte order.
// Its text form is the lower-case 8-4-4-4-12 hexadecimal form.
class Uuid {
public:
    using Bytes = std::array<uint8_t, 16>;

    Uuid() = default;
    explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

    // A random (version 4) identifier.
    static Uuid random();
    // The 36-character hyphenated form, hexadecimal digits in either case;
    // nothing for any other text.
    static std::optional<Uuid> parse(std::string_view text);

    const Bytes& bytes() const { return m_bytes; }
    std::string toString() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    Bytes m_bytes{};
};

} // namespace localcore
