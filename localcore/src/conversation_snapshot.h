#pragma once

#include "conversation_store.h"
#include "conversation_view.h"
#include "uuid.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace localcore {

// A conversation handle: the conversation's length and loaded items when the
// snapshot was made, the stream's window, and the store its commands act on.
// The window's older items (past the newest the stream asked for) are
// encoded when first asked, as they are then (a change since comes with a
// later snapshot), and the snapshot keeps the last kOlderKept of them: a
// chat scrolled far back holds about a screenful of encodings, not every
// item it passed.
struct ConversationSnapshot {
    static constexpr size_t kOlderKept = 256;

    std::shared_ptr<ConversationStore> store;
    Uuid uid;
    std::shared_ptr<ConversationView> view;
    ConversationStore::Window window;

    // The older item at `offset` of window.older; null when it is gone.
    ConversationStore::SharedItem olderItem(size_t offset) const
    {
        const int64_t seq = window.older[offset];
        {
            std::lock_guard lock(older->mutex);
            if (const auto kept = older->bySeq.find(seq); kept != older->bySeq.end())
                return kept->second;
        }
        ConversationStore::SharedItem item = store->encodedAt(seq);
        if (!item)
            return nullptr;
        std::lock_guard lock(older->mutex);
        if (older->bySeq.emplace(seq, item).second) {
            older->order.push_back(seq);
            if (older->order.size() > kOlderKept) {
                older->bySeq.erase(older->order.front());
                older->order.pop_front();
            }
        }
        return item;
    }

    // The older items encoded so far, the first asked first.
    struct OlderItems {
        std::mutex mutex;
        std::unordered_map<int64_t, ConversationStore::SharedItem> bySeq;
        std::deque<int64_t> order;
    };
    std::shared_ptr<OlderItems> older = std::make_shared<OlderItems>();
};

} // namespace localcore
