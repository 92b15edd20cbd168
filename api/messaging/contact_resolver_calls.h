#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"
#include "api/messaging/resolve_result.h"

#include <QString>

namespace mervanta {

// Finds the user behind a user name or e-mail alias.
class ContactResolverCalls {
public:
    // pending items, then the answer.
    static Stream<ResolveResult> resolve(const ContactResolver& resolver, const QString& alias);
};

} // namespace mervanta
