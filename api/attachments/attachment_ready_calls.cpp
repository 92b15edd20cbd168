#include "api/attachments/attachment_ready_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Done> AttachmentReadyCalls::setPaused(const AttachmentReady& attachment, bool paused)
{
    return CoreCalls::stream<Done>(142, attachment, paused);
}

Stream<std::optional<Image>> AttachmentReadyCalls::thumbnail(const AttachmentReady& attachment, uint32_t width,
                                                             uint32_t height)
{
    return CoreCalls::stream<std::optional<Image>>(143, attachment, width, height);
}

} // namespace mervanta
