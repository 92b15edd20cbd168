#pragma once

#include "conversation_store.h"

#include <memory>
#include <optional>
#include <vector>

namespace localcore {

// A conversation list handle: the listed rows when the snapshot was made, or,
// for the session's write-only list, no rows of its own (it reads the rows as
// they are when asked).
struct ConversationListSnapshot {
    std::shared_ptr<ConversationStore> store;
    std::optional<std::vector<ConversationStore::ListRow>> rows;
};

} // namespace localcore
