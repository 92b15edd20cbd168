#pragma once

#include "api/attachments/read_all.h"
#include "api/codec/union_codec.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <variant>

namespace mervanta {

// One item of an export: bytes written so far, or the failure.
struct ExportProgress {
    // `read` of `total` bytes written; `done` only on the last item.
    struct Progress {
        bool done;
        int64_t read;
        int64_t total;
        static constexpr std::array fieldNames = {"done", "read", "total"};
        auto fields() { return std::tie(done, read, total); }
        auto fields() const { return std::tie(done, read, total); }
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    // The export failed.
    using Error = ReadAll::Error;

    using Variants = std::variant<Progress, Error>;
    Variants value;

    // The file is complete only with the item marked done, whatever the byte
    // counts say.
    bool isCompleted() const
    {
        const Progress* progress = std::get_if<Progress>(&value);
        return progress && progress->done;
    }

    static constexpr const char* typeName = "ExportProgress";
    static constexpr std::array variantNames = {"progress", "error"};
    friend bool operator==(const ExportProgress&, const ExportProgress&) = default;
};

} // namespace mervanta
