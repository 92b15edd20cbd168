/*
 * Turns attachments into plain files that a drag can carry. exportForDrag() calls exportCopy() for
 * the dragged attachment and then for the others in the selection, one after another; exportCopy()
 * has DragOutFiles choose the path and passes it a writer that runs the export. Failures travel as
 * exceptions up to exportCopy(), which logs them and returns nothing.
 */
#include "app/chats/files/attachment_drag_out.h"

#include "api/async/completer.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/services/drag_out_files.h"
#include "app/utils/private_staging_folder.h"

#include <QDebug>

namespace mervanta {

namespace {

// Whether the export stream reached its item marked done.
QCoro::Task<bool> exportCompleted(Stream<ExportProgress> progress)
{
    // The progress stream is reduced to one answer: true at the first completed item, false if the
    // stream ends without one, and a stream error fails the wait.
    auto done = Completer<bool>::create();
    StreamSubscription subscription = progress.listen(
        [done](ExportProgress item) {
            if (item.isCompleted())
                done->complete(true);
        },
        [done](std::exception_ptr failure) { done->fail(std::move(failure)); },
        [done] { done->complete(false); });
    const bool completed = co_await done->wait();
    subscription.cancel();
    co_return completed;
}

// Writes the attachment to `path`; throws when the export does not complete.
QCoro::Task<void> exportTo(AttachmentList attachments, AttachmentReady attachment, QString path)
{
    Stream<ExportProgress> progress = AttachmentListCalls::exportTo(attachments, attachment, path);
    const bool completed = co_await exportCompleted(std::move(progress));
    // An export that merely stops short has to become an exception, because the writer returns no
    // value that could report it.
    if (!completed)
        throw MervantaError(QStringLiteral("the export did not complete"));
}

} // namespace

QCoro::Task<std::optional<QString>> AttachmentDragOut::exportCopy(AttachmentList attachments,
                                                                  Attachment::Stored attachment,
                                                                  PrivateStagingFolder* folder)
{
    try {
        DragOutFiles files(folder);
        // The lambda is not a coroutine itself: it copies its captures into exportTo()'s
        // parameters, so the running task does not depend on the lambda's lifetime.
        const DragOutFiles::Writer write = [attachments, id = attachment.attachment](QString path) -> QCoro::Task<void> {
            return exportTo(attachments, id, std::move(path));
        };
        QString path = co_await files.writeNew(attachment.metadata.name, write);
        co_return path;
    } catch (const std::exception& e) {
        qDebug().noquote() << "Failed to export attachment via drag:" << failureText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<QStringList> AttachmentDragOut::exportForDrag(AttachmentList attachments, Attachment::Stored dragged,
                                                          QList<QUuid> selected, PrivateStagingFolder* folder)
{
    QStringList paths;
    const std::optional<QString> own = co_await exportCopy(attachments, dragged, folder);
    if (!own)
        co_return paths;
    paths << *own;
    // The selection counts only when the dragged item belongs to it. Dragging A with B and C
    // selected gives A alone; with B, A, C selected it gives A, B, C.
    if (!selected.contains(dragged.id) || selected.size() < 2)
        co_return paths;
    for (const QUuid& id : selected) {
        if (id == dragged.id)
            continue;
        // Caught per attachment, so one whose state cannot be read is skipped and the loop goes on
        // to the next.
        try {
            Stream<Attachment> states = AttachmentListCalls::getById(attachments, id);
            const Attachment state = co_await states.first();
            const Attachment::Stored* stored = state.stored();
            if (!stored || !stored->completion.isCompleted())
                continue;
            const Attachment::Stored other = *stored;
            const std::optional<QString> path = co_await exportCopy(attachments, other, folder);
            if (path)
                paths << *path;
        } catch (const std::exception& e) {
            qDebug().noquote() << "Failed to export attachment via drag:" << failureText(e);
        }
    }
    co_return paths;
}

} // namespace mervanta
