#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/handles/handle_types.h"
#include "app/core/shared_stream.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace mervanta {

// Where the chat's attachment views read: the session's attachment list,
// its progress hub and the shared streams of both transfer workers.
struct AttachmentSources {
    AttachmentList attachments;
    std::function<Stream<int32_t>(const QUuid&)> hub;
    SharedStream<AttachmentWorkerState>* download = nullptr;
    SharedStream<AttachmentWorkerState>* upload = nullptr;

    // The open session's, or those put in place for tests; nothing without
    // either.
    static std::optional<AttachmentSources> current();
    static void setForTest(std::optional<AttachmentSources> sources);
};

} // namespace mervanta
