#pragma once

#include <stdexcept>
#include <string>

namespace localcore {

// Raised by ByteReader when the argument bytes do not hold the expected value:
// a count past the end, malformed UTF-8, an enumeration index or union tag that
// names nothing. The dispatcher answers the call with a panic carrying the text.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace localcore
