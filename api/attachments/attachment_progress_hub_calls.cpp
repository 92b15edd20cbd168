/*
 * Passes the hub and attachment id to the core and returns its stream of int32_t items.
 */
#include "api/attachments/attachment_progress_hub_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<int32_t> AttachmentProgressHubCalls::observe(const AttachmentProgressHub& hub, const QUuid& id)
{
    return CoreCalls::stream<int32_t>(fn::AttachmentProgressHub_observe, hub, id);
}

} // namespace mervanta
