#pragma once

#include "attachment_record.h"
#include "uuid.h"

#include <memory>

namespace localcore {

class Session;

// What an AttachmentReady handle stands for: one attachment of a session's
// store, found again by its id whenever the handle is used.
struct AttachmentHandle {
    std::shared_ptr<Session> session;
    Uuid id;
};

// What an AttachmentWorker handle stands for: the upload or the download
// worker of a session.
struct AttachmentWorkerHandle {
    std::shared_ptr<Session> session;
    AttachmentRecord::Direction direction = AttachmentRecord::Direction::Upload;
};

} // namespace localcore
