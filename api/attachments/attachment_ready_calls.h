#pragma once

#include "api/async/stream.h"
#include "api/attachments/image.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"

#include <cstdint>
#include <optional>

namespace mervanta {

// The operations of a stored attachment; the attachment goes first, borrowed.
class AttachmentReadyCalls {
public:
    // Pauses (true) or resumes (false) the attachment's transfer; one Done.
    static Stream<Done> setPaused(const AttachmentReady& attachment, bool paused);
    // Pictures of the attachment for a box of width x height pixels; an
    // absent item or one without pixels means no thumbnail, and callers
    // show the latest item.
    static Stream<std::optional<Image>> thumbnail(const AttachmentReady& attachment, uint32_t width, uint32_t height);
};

} // namespace mervanta
