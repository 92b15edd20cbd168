#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace localcore {

// The loaded window of one conversation stream, shared by the stream and
// every snapshot it posts: the newest `count` items at first, then every item
// from the first loaded one on (new items join it); loadMore moves its start
// to older items.
struct ConversationView {
    std::mutex mutex;
    // Sequence number of the oldest loaded item, fixed once the first
    // snapshot held an item.
    std::optional<int64_t> fromSeq;
    int64_t count = 0;
};

} // namespace localcore
