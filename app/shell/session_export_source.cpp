/*
 * Forwards each call to a short-lived AttachmentListExportSource built on the list CoreService
 * returns at that moment, so no list is kept between calls.
 */
#include "app/shell/session_export_source.h"

#include "app/attachments/engine/attachment_list_export_source.h"
#include "app/core/core_service.h"

namespace mervanta {

QCoro::Task<Attachment> SessionExportSource::currentState(QUuid id)
{
    AttachmentListExportSource source(CoreService::instance().getAttachmentList());
    // The source lives in this coroutine's frame, so it lasts until the awaited state arrives.
    Attachment state = co_await source.currentState(id);
    co_return state;
}

Stream<ExportProgress> SessionExportSource::exportTo(const Attachment::Stored& attachment, const QString& path)
{
    AttachmentListExportSource source(CoreService::instance().getAttachmentList());
    return source.exportTo(attachment, path);
}

} // namespace mervanta
