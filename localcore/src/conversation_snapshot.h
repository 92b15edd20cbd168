#pragma once

#include "conversation_store.h"
#include "conversation_view.h"
#include "uuid.h"

#include <memory>

namespace localcore {

// A conversation handle: the conversation's length and loaded items when the
// snapshot was made, the stream's window, and the store its commands act on.
struct ConversationSnapshot {
    std::shared_ptr<ConversationStore> store;
    Uuid uid;
    std::shared_ptr<ConversationView> view;
    ConversationStore::Window window;
};

} // namespace localcore
