#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// The operation of the upload or the download worker.
class AttachmentWorkerCalls {
public:
    // Live: the worker's state after every change, until cancelled.
    static Stream<AttachmentWorkerState> getStream(const AttachmentWorker& worker);
};

} // namespace mervanta
