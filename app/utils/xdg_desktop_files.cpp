/*
 * Opens and shows local files through the desktop, turning paths into file URLs first. Opening a
 * file or folder goes through QDesktopServices, while sharing asks the file manager over the
 * session bus and suspends until it answers. An error reply leads back to openFolder, so sharing
 * still shows the user where the files are.
 */
#include "app/utils/xdg_desktop_files.h"

#include "api/async/completer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace mervanta {

QCoro::Task<DesktopFiles::OpenResult> XdgDesktopFiles::openFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        co_return OpenResult{OpenResult::Type::fileNotFound, QStringLiteral("the file %1 does not exist").arg(path)};
    }
    // Checked after existence, because a missing file also counts as unreadable and would be
    // reported as a permission problem.
    if (!info.isReadable()) {
        co_return OpenResult{OpenResult::Type::permissionDenied, QStringLiteral("the file %1 cannot be read").arg(path)};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        co_return OpenResult{OpenResult::Type::noAppToOpen, QStringLiteral("no program opens %1").arg(path)};
    }
    co_return OpenResult{};
}

void XdgDesktopFiles::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QCoro::Task<void> XdgDesktopFiles::shareFiles(const QStringList& paths)
{
    // Returns before any bus call, so an empty list opens nothing.
    if (paths.isEmpty()) {
        co_return;
    }
    QStringList uris;
    for (const QString& path : paths) {
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The watcher lives in the coroutine's frame, so it survives the suspension below and is
    // destroyed when the task ends.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    auto answered = Completer<bool>::create();
    // An error reply completes the wait with false rather than leaving it pending, which is what
    // leads to the fallback.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher,
                     [answered](QDBusPendingCallWatcher* finished) { answered->complete(!finished->isError()); });
    const bool shown = co_await answered->wait();
    if (shown) {
        co_return;
    }
    // No file manager on the bus: open each folder that holds a shared file.
    QSet<QString> opened;
    // Files "/a/x", "/a/y" and "/b/z" open "/a" and "/b" once each. The list is read again here,
    // after the wait, so it must outlive the task.
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!opened.contains(folder)) {
            opened.insert(folder);
            openFolder(folder);
        }
    }
}

} // namespace mervanta
