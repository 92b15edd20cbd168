#include "app/utils/export_paths.h"

#include "app/utils/file_system_error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mervanta {

namespace {

QString joined(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

// Creates `path` as a new empty file; false when something is already there
// (a file, a folder or a link, even a dangling one).
bool createExclusively(const QString& path, ExportFileMode mode)
{
    const QByteArray native = QFile::encodeName(path);
    const mode_t permissions = mode == ExportFileMode::userDefault ? 0666 : 0600;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path, errno);
    }
    ::close(fd);
    return true;
}

} // namespace

QString safeExportFileName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) {
        return QStringLiteral("attachment");
    }
    return last;
}

QString numberedFileName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

QCoro::Task<QString> availableExportPath(QString folder, QString fileName, ExportReservations* reserved,
                                         ExportFileMode mode)
{
    if (folder.isEmpty()) {
        // Joining would give a path from the file system's root.
        throw FileSystemError(QStringLiteral("No folder was chosen for %1").arg(fileName));
    }
    const QString name = safeExportFileName(fileName);
    QString candidate = joined(folder, name);
    for (int n = 1;; ++n) {
        const bool taken = reserved != nullptr && reserved->contains(candidate);
        if (!taken && createExclusively(candidate, mode)) {
            if (reserved != nullptr) {
                reserved->insert(candidate);
            }
            co_return candidate;
        }
        candidate = joined(folder, numberedFileName(name, n));
    }
}

void releaseExportReservation(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace mervanta
