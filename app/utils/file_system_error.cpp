/*
 * Builds the message for a failed system call, such as "Cannot create /x/a.txt: Permission
 * denied".
 */
#include "app/utils/file_system_error.h"

#include <cstring>

namespace mervanta {

FileSystemError FileSystemError::fromErrno(const QString& action, const QString& path, int error)
{
    // The three texts go in with one arg call, so a "%1" inside the path is not replaced.
    return FileSystemError(QStringLiteral("%1 %2: %3").arg(action, path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace mervanta
