/*
 * Forwards both operations of a stored attachment to the core as streams, even setPaused, whose
 * reply carries no data.
 */
#include "api/attachments/attachment_ready_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Done> AttachmentReadyCalls::setPaused(const AttachmentReady& attachment, bool paused)
{
    return CoreCalls::stream<Done>(fn::AttachmentReady_setPaused, attachment, paused);
}

Stream<std::optional<Image>> AttachmentReadyCalls::thumbnail(const AttachmentReady& attachment, uint32_t width,
                                                             uint32_t height)
{
    // The optional is part of the item type, so an item may arrive empty.
    return CoreCalls::stream<std::optional<Image>>(fn::AttachmentReady_thumbnail, attachment, width, height);
}

} // namespace mervanta
