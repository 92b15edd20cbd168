/*
 * Each method forwards its arguments to CoreCalls with the function's id from fn and the reply
 * type as template argument. The choice of stream, sync or async decides how the reply arrives: as
 * a series of items, as the return value, or through an awaitable task. No state is kept here.
 */
#include "api/attachments/attachment_list_calls.h"

#include "api/codec/union_codec.h"
#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Attachment> AttachmentListCalls::save(const AttachmentList& list, const QString& path, EncryptionVersion version)
{
    // Arguments go in the order of the core function's parameters: list first, encryption version
    // last. A swap of two arguments of the same type would still compile.
    return CoreCalls::stream<Attachment>(fn::AttachmentList_save, list, path, version);
}

Stream<Attachment> AttachmentListCalls::saveBytes(const AttachmentList& list, const QString& fileName,
                                                  const QByteArray& bytes, EncryptionVersion version)
{
    return CoreCalls::stream<Attachment>(fn::AttachmentList_saveBytes, list, fileName, bytes, version);
}

Stream<Attachment> AttachmentListCalls::saveImage(const AttachmentList& list, const QString& fileName,
                                                  const Image& image, EncryptionVersion version)
{
    return CoreCalls::stream<Attachment>(fn::AttachmentList_saveImage, list, fileName, image, version);
}

Stream<Attachment> AttachmentListCalls::getById(const AttachmentList& list, const QUuid& id)
{
    return CoreCalls::stream<Attachment>(fn::AttachmentList_getById, list, id);
}

Stream<ReadAll> AttachmentListCalls::readAll(const AttachmentList& list, const AttachmentReady& attachment)
{
    return CoreCalls::stream<ReadAll>(fn::AttachmentList_readAll, list, attachment);
}

Stream<ExportProgress> AttachmentListCalls::exportTo(const AttachmentList& list, const AttachmentReady& attachment,
                                                     const QString& path)
{
    // The method is called exportTo because export is a C++ keyword; the core function keeps the
    // plain name.
    return CoreCalls::stream<ExportProgress>(fn::AttachmentList_export, list, attachment, path);
}

int64_t AttachmentListCalls::fileLength(const AttachmentList& list, const AttachmentReady& attachment)
{
    // The caller's thread gets the number directly, with no stream or task to wait on.
    return CoreCalls::sync<int64_t>(fn::AttachmentList_fileLength, list, attachment);
}

QCoro::Task<int64_t> AttachmentListCalls::length(const AttachmentList& list)
{
    return CoreCalls::async<int64_t>(fn::AttachmentList_length, list);
}

} // namespace mervanta
