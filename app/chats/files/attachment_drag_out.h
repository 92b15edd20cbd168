#pragma once

#include "api/attachments/attachment.h"
#include "api/handles/handle_types.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

class PrivateStagingFolder;

// The plain copies a drag out of the chat carries (written by DragOutFiles).
// Each copy is written into a sub-folder of its own in the private staging
// folder (readable by the user alone, removed when the application quits),
// so files of the same name never replace one another.
class AttachmentDragOut {
public:
    // The dragged attachment's copy first; when it is part of the
    // selection, the other selected finished attachments follow in
    // selection order (unfinished ones and failed copies are left out).
    // Empty when the dragged attachment's own copy fails: no drag then.
    static QCoro::Task<QStringList> exportForDrag(AttachmentList attachments, Attachment::Stored dragged,
                                                  QList<QUuid> selected, PrivateStagingFolder* folder = nullptr);
    // One decrypted copy under the attachment's name (its last component);
    // nothing when the export fails.
    static QCoro::Task<std::optional<QString>> exportCopy(AttachmentList attachments, Attachment::Stored attachment,
                                                          PrivateStagingFolder* folder);
};

} // namespace mervanta
