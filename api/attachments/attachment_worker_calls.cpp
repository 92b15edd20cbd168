/*
 * Opens the state stream of whichever worker the handle names; the same call serves uploads and
 * downloads.
 */
#include "api/attachments/attachment_worker_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<AttachmentWorkerState> AttachmentWorkerCalls::getStream(const AttachmentWorker& worker)
{
    return CoreCalls::stream<AttachmentWorkerState>(fn::AttachmentWorker_getStream, worker);
}

} // namespace mervanta
