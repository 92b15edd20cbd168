#pragma once

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "api/handles/handle_types.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Forwards messages into other conversations: to each target in the given
// order, the messages oldest first (equal times keep their given order),
// each forward awaited before the next.
class MessageForwardService {
public:
    // True when every message reached every target; the first failure
    // ends the whole operation (what was forwarded stays). Nothing to
    // forward, or nowhere to: false.
    static QCoro::Task<bool> forwardMessages(ConversationList conversations, QList<ConversationItem> items,
                                             QList<Uid> targets);
};

} // namespace mervanta
