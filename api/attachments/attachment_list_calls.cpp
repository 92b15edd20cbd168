#include "api/attachments/attachment_list_calls.h"

#include "api/codec/union_codec.h"
#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Attachment> AttachmentListCalls::save(const AttachmentList& list, const QString& path, EncryptionVersion version)
{
    return CoreCalls::stream<Attachment>(138, list, path, version);
}

Stream<Attachment> AttachmentListCalls::saveBytes(const AttachmentList& list, const QString& fileName,
                                                  const QByteArray& bytes, EncryptionVersion version)
{
    return CoreCalls::stream<Attachment>(139, list, fileName, bytes, version);
}

Stream<Attachment> AttachmentListCalls::saveImage(const AttachmentList& list, const QString& fileName,
                                                  const Image& image, EncryptionVersion version)
{
    return CoreCalls::stream<Attachment>(140, list, fileName, image, version);
}

Stream<Attachment> AttachmentListCalls::getById(const AttachmentList& list, const QUuid& id)
{
    return CoreCalls::stream<Attachment>(133, list, id);
}

Stream<ReadAll> AttachmentListCalls::readAll(const AttachmentList& list, const AttachmentReady& attachment)
{
    return CoreCalls::stream<ReadAll>(136, list, attachment);
}

Stream<ExportProgress> AttachmentListCalls::exportTo(const AttachmentList& list, const AttachmentReady& attachment,
                                                     const QString& path)
{
    return CoreCalls::stream<ExportProgress>(130, list, attachment, path);
}

int64_t AttachmentListCalls::fileLength(const AttachmentList& list, const AttachmentReady& attachment)
{
    return CoreCalls::sync<int64_t>(131, list, attachment);
}

QCoro::Task<int64_t> AttachmentListCalls::length(const AttachmentList& list)
{
    return CoreCalls::async<int64_t>(134, list);
}

} // namespace mervanta
