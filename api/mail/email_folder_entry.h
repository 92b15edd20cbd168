#pragma once

#include "api/mail/email_folder.h"

#include <array>
#include <cstdint>
#include <limits>
#include <tuple>

namespace mervanta {

// One row of the folder list.
struct EmailFolderEntry {
    EmailFolder folder;
    // Shown beside the folder's name when above zero.
    uint64_t count = 0;
    // Carried, not read.
    uint64_t secondCount = 0;

    // The count as a signed 64-bit number, larger values clamped to the
    // largest one.
    int64_t signedCount() const
    {
        constexpr uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max());
        return int64_t(count > largest ? largest : count);
    }

    static constexpr const char* typeName = "EmailFolderEntry";
    static constexpr std::array fieldNames = {"folder", "count", "secondCount"};
    auto fields() { return std::tie(folder, count, secondCount); }
    auto fields() const { return std::tie(folder, count, secondCount); }
    friend bool operator==(const EmailFolderEntry&, const EmailFolderEntry&) = default;
};

} // namespace mervanta
