#pragma once

#include "app/attachments/engine/export_attachment_source.h"

namespace mervanta {

// Exports from the attachment list of whichever session is open when the
// export runs; without a session each call fails with a StateError.
class SessionExportSource : public ExportAttachmentSource {
public:
    QCoro::Task<Attachment> currentState(QUuid id) override;
    Stream<ExportProgress> exportTo(const Attachment::Stored& attachment, const QString& path) override;
};

} // namespace mervanta
