#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment.h"
#include "api/attachments/export_progress.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Where exports take attachments from: the session's attachment list.
class ExportAttachmentSource {
public:
    virtual ~ExportAttachmentSource() = default;

    // The current state of the attachment with `id` (the first item of its
    // live state stream).
    virtual QCoro::Task<Attachment> currentState(QUuid id) = 0;
    // Writes the decrypted attachment to `path`.
    virtual Stream<ExportProgress> exportTo(const Attachment::Stored& attachment, const QString& path) = 0;
};

} // namespace mervanta
