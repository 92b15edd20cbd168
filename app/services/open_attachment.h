#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Opens decrypted attachment bytes with the default program: the bytes are
// written into the private staging folder under the attachment's name (its
// last component only) and that copy is opened. Types that can run code are
// refused with a RefusedAttachmentTypeError before anything is written;
// failures to write (FileSystemError) or to open (OpenFileError) reach the
// caller.
QCoro::Task<void> openAttachmentExternally(QString name, QByteArray bytes);

} // namespace mervanta
