/*
 * Forwards each contents file operation to CoreCalls::stream, which gets the operation's fn entry
 * and the arguments in their declared order; only bodyText works locally, on bytes that were
 * already read.
 */
#include "api/mail/email_file_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<PartResult> EmailFileCalls::appendPart(const EmailFile& file, const QString& path)
{
    return CoreCalls::stream<PartResult>(fn::EmailFile_appendPart, file, path);
}

Stream<PartResult> EmailFileCalls::appendPartBytes(const EmailFile& file, const QString& name, const QString& mimeType,
                                                   const QByteArray& bytes)
{
    return CoreCalls::stream<PartResult>(fn::EmailFile_appendPartBytes, file, name, mimeType, bytes);
}

Stream<PartResult> EmailFileCalls::exportPart(const EmailFile& file, uint64_t index, const QString& path)
{
    return CoreCalls::stream<PartResult>(fn::EmailFile_exportPart, file, index, path);
}

Stream<QList<EmailPart>> EmailFileCalls::parts(const EmailFile& file)
{
    // The item type is the whole list, so the first item already holds every part rather than one
    // part per item.
    return CoreCalls::stream<QList<EmailPart>>(fn::EmailFile_parts, file);
}

Stream<ReadAll> EmailFileCalls::readPart(const EmailFile& file, uint64_t index)
{
    return CoreCalls::stream<ReadAll>(fn::EmailFile_readPart, file, index);
}

Stream<PartResult> EmailFileCalls::removePart(const EmailFile& file, uint64_t index)
{
    return CoreCalls::stream<PartResult>(fn::EmailFile_removePart, file, index);
}

Stream<PartResult> EmailFileCalls::replacePart0Bytes(const EmailFile& file, const QByteArray& bytes)
{
    return CoreCalls::stream<PartResult>(fn::EmailFile_replacePart0Bytes, file, bytes);
}

// The conversion loses information: the bytes 61 FF 62 become a, U+FFFD, b, so encoding the text
// again for replacePart0Bytes would not restore a malformed body.
QString EmailFileCalls::bodyText(const QByteArray& bytes)
{
    // QString::fromUtf8 substitutes U+FFFD for malformed input.
    return QString::fromUtf8(bytes);
}

} // namespace mervanta
