#pragma once

#include "api/async/stream_subscription.h"
#include "app/core/thumbnail_notifier.h"

#include <memory>
#include <optional>

namespace mervanta {

// One entry of the session's thumbnail cache: the observable that thumbnail
// views listen to, the open thumbnail stream (none while nobody holds the
// entry) and the number of current holders.
struct ThumbnailEntry {
    std::shared_ptr<ThumbnailNotifier> notifier;
    std::optional<StreamSubscription> subscription;
    int count = 0;
};

} // namespace mervanta
