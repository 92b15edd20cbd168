#pragma once

#include "conversation_list_snapshot.h"
#include "conversation_snapshot.h"
#include "state_object.h"

namespace localcore {

// The handle objects of the conversation operations.
using ConversationListObject = StateObject<HandleType::ConversationList, ConversationListSnapshot>;
using ConversationObject = StateObject<HandleType::Conversation, ConversationSnapshot>;

} // namespace localcore
