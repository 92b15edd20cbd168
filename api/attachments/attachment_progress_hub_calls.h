#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"

#include <QUuid>

#include <cstdint>

namespace mervanta {

// The operation of the session's progress hub.
class AttachmentProgressHubCalls {
public:
    // Live: the progress of the attachment with that id, in thousandths.
    static Stream<int32_t> observe(const AttachmentProgressHub& hub, const QUuid& id);
};

} // namespace mervanta
