#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment.h"
#include "api/attachments/encryption_version.h"
#include "api/attachments/export_progress.h"
#include "api/attachments/image.h"
#include "api/attachments/read_all.h"
#include "api/handles/handle_types.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace mervanta {

// The operations of the session's attachment list. The list goes first,
// borrowed; stream items arrive on the GUI thread in the core's order.
class AttachmentListCalls {
public:
    // Stores the file at `path` (name and type taken from the file): pending
    // items, then stored ones until the transfer completes, or an error item.
    static Stream<Attachment> save(const AttachmentList& list, const QString& path, EncryptionVersion version);
    // Stores bytes under `fileName`.
    static Stream<Attachment> saveBytes(const AttachmentList& list, const QString& fileName, const QByteArray& bytes,
                                        EncryptionVersion version);
    // Stores a picture under `fileName`.
    static Stream<Attachment> saveImage(const AttachmentList& list, const QString& fileName, const Image& image,
                                        EncryptionVersion version);
    // Live: the current state of the attachment with that id, then every
    // change; `absent` when none has it.
    static Stream<Attachment> getById(const AttachmentList& list, const QUuid& id);
    // The whole decrypted content or why reading failed; one item.
    static Stream<ReadAll> readAll(const AttachmentList& list, const AttachmentReady& attachment);
    // Writes the decrypted attachment to `path`; complete with the item
    // marked done (the operation "export").
    static Stream<ExportProgress> exportTo(const AttachmentList& list, const AttachmentReady& attachment,
                                           const QString& path);
    // The stored file's length in bytes (synchronous).
    static int64_t fileLength(const AttachmentList& list, const AttachmentReady& attachment);
    // The number of attachments in the list (the one asynchronous
    // single-reply call).
    static QCoro::Task<int64_t> length(const AttachmentList& list);
};

} // namespace mervanta
