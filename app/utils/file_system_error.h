#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A file or folder operation of the application failed; the message names
// the path and the system's reason.
class FileSystemError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("FileSystemError"); }

    // The error of a failed system call on `path`, from errno.
    static FileSystemError fromErrno(const QString& action, const QString& path, int error);
};

} // namespace mervanta
