#pragma once

#include "app/attachments/engine/export_attachment_source.h"

#include "api/handles/handle_types.h"

namespace mervanta {

// Exports from a session's attachment list through the core library.
class AttachmentListExportSource : public ExportAttachmentSource {
public:
    explicit AttachmentListExportSource(AttachmentList list) : m_list(std::move(list)) {}

    QCoro::Task<Attachment> currentState(QUuid id) override;
    Stream<ExportProgress> exportTo(const Attachment::Stored& attachment, const QString& path) override;

private:
    AttachmentList m_list;
};

} // namespace mervanta
