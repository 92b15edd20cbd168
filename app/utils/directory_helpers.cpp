/*
 * Prepares export folders, tests whether they accept files and deletes files. The three coroutines
 * contain no co_await, so each does its file work on the calling thread before it hands back
 * control. They share no state and can be called in any order.
 */
#include "app/utils/directory_helpers.h"

#include "app/utils/utils_event_log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mervanta {

QCoro::Task<void> ensureDirectoryExists(QString path)
{
    const QString folder = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(folder).isDir()) {
        co_return;
    }
    // mkpath also returns true for a path that already exists, so a fresh QFileInfo confirms that
    // it is a folder.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) {
        UtilsEventLog::log(QStringLiteral("export_directory_created"), LogCategory::systemEvent, std::nullopt,
                           {{QStringLiteral("path"), folder}});
        co_return;
    }
    const QString error = QFileInfo::exists(folder)
        ? QStringLiteral("Cannot create directory, a file is in the way: %1").arg(folder)
        : QStringLiteral("Cannot create directory: %1").arg(folder);
    UtilsEventLog::log(QStringLiteral("export_directory_error"), LogCategory::error, std::nullopt,
                       {{QStringLiteral("error"), error}, {QStringLiteral("path"), path}});
}

QCoro::Task<bool> canWriteToDirectory(QString folder)
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const QString probe = QDir(folder).filePath(QStringLiteral(".export_probe_%1").arg(micros));
    const QByteArray native = QFile::encodeName(probe);
    // O_EXCL makes a name clash fail instead of opening the existing file, so the unlink below can
    // only hit the probe made here; a clash answers false.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        co_return false;
    }
    // Closing and unlinking both run before their results are combined, so a failed close still
    // removes the probe.
    const bool closed = ::close(fd) == 0;
    const bool removed = ::unlink(native.constData()) == 0;
    co_return closed && removed;
}

QCoro::Task<void> deleteFile(QString path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        co_return;
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        qDebug().noquote() << QStringLiteral("Error deleting file: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
}

} // namespace mervanta
