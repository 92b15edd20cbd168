#pragma once

#include "api/codec/record_hash.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// One progress item of a log extraction; units are the core library's.
struct ExtractLogsProgress {
    int64_t total = 0;
    int64_t done = 0;
    // True on the item that ends the extraction.
    bool finished = false;

    static constexpr const char* typeName = "ExtractLogsProgress";
    static constexpr std::array fieldNames = {"total", "done", "finished"};
    auto fields() { return std::tie(total, done, finished); }
    auto fields() const { return std::tie(total, done, finished); }
    friend bool operator==(const ExtractLogsProgress&, const ExtractLogsProgress&) = default;
};

inline size_t qHash(const ExtractLogsProgress& progress, size_t seed = 0)
{
    return recordHash(progress, seed);
}

} // namespace mervanta
