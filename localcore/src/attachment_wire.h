#pragma once

#include "attachment_record.h"
#include "byte_writer.h"
#include "stream_sink.h"

#include <memory>
#include <optional>
#include <string>

namespace localcore {

class Core;
class Session;

// The attachment values as the application reads them: the Attachment union
// (a stored attachment comes with a new AttachmentReady handle), its
// metadata, and the AttachmentReadError-carrying results.
class AttachmentWire {
public:
    static void writeMetadata(ByteWriter& out, const AttachmentRecord& record);
    // Attachment.attachment for the record, Attachment.absent without one.
    // The handle is released again when the item is not taken.
    static bool postState(Core& core, StreamSink& sink, const std::shared_ptr<Session>& session,
                          const std::optional<AttachmentRecord>& record);
    static bool postPending(StreamSink& sink, int64_t current, int64_t total);
    static bool postError(StreamSink& sink, const std::string& message);
    // ReadAll.error and ExportProgress.error share this form after their tag.
    static void writeReadError(ByteWriter& out, const std::string& kind, const std::string& message);
};

} // namespace localcore
