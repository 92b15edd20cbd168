/*
 * Answers both questions from the attachment list it holds: a state is the first item of the
 * attachment's live stream, and an export's progress stream is handed on unread to the caller.
 */
#include "app/attachments/engine/attachment_list_export_source.h"

#include "api/attachments/attachment_list_calls.h"

namespace mervanta {

QCoro::Task<Attachment> AttachmentListExportSource::currentState(QUuid id)
{
    Stream<Attachment> states = AttachmentListCalls::getById(m_list, id);
    Attachment state = co_await states.first();
    co_return state;
}

Stream<ExportProgress> AttachmentListExportSource::exportTo(const Attachment::Stored& attachment, const QString& path)
{
    return AttachmentListCalls::exportTo(m_list, attachment.attachment, path);
}

} // namespace mervanta
