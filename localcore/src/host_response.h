#pragma once

#include <cstdint>
#include <string>

namespace localcore {

// One answer of the application to a reverse request.
struct HostResponse {
    enum class Kind { Void, I64, Utf8, Error };

    Kind kind = Kind::Void;
    int64_t id = 0;
    int64_t value = 0;   // Kind::I64
    std::string text;    // Kind::Utf8 (bytes copied during the answer call)
};

} // namespace localcore
