/*
 * Writes files for dragging out of the application, either into a new folder for each call or
 * under a key where a finished file is used again. Both ways end in writeInto, which lets the
 * writer fill a hidden temporary file and then links it to its final name, so that name never
 * shows a partial file. For kept files m_pending joins simultaneous requests for one path to a
 * single write.
 */
#include "app/services/drag_out_files.h"

#include "app/utils/export_paths.h"
#include "app/utils/file_system_error.h"
#include "app/utils/private_staging_folder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mervanta {

namespace drag_out_detail {

// A regular file (not a link) at `path`.
bool isPlainFile(const QString& path)
{
    struct stat info {};
    // lstat looks at a link itself, so a link to a regular file gives false, as does a missing
    // path.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Creates `folder`/`component` private, unless it is there already as this
// user's private folder.
QString privateChild(const QString& folder, const QString& component)
{
    // These names would lead to the folder itself or its parent. Empty parts of a key end here
    // too, so "a//b" or an empty key throws.
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        throw FileSystemError(QStringLiteral("Refusing the folder name \"%1\"").arg(component));
    const QString path = folder + QLatin1Char('/') + component;
    PrivateStagingFolder::ensurePrivateFolder(path);
    return path;
}

} // namespace drag_out_detail

DragOutFiles::DragOutFiles(PrivateStagingFolder* staging) : m_staging(staging) {}

DragOutFiles::~DragOutFiles() = default;

DragOutFiles& DragOutFiles::instance()
{
    static DragOutFiles files;
    return files;
}

PrivateStagingFolder& DragOutFiles::staging() const
{
    // Without a folder from the constructor the shared one is used.
    return m_staging ? *m_staging : PrivateStagingFolder::instance();
}

QString DragOutFiles::keptRoot()
{
    // The staging folder removes its sub-folders at quit and at sign-out:
    // a new one is made when this one went.
    if (m_keptRoot.isEmpty() || !QFile::exists(m_keptRoot))
        m_keptRoot = staging().newFolder();
    return m_keptRoot;
}

QCoro::Task<QString> DragOutFiles::writeNew(QString name, Writer write)
{
    const QString folder = staging().newFolder();
    QString path = co_await writeInto(folder, name, std::move(write));
    co_return path;
}

QCoro::Task<QString> DragOutFiles::writeKept(QString key, QString name, Writer write)
{
    QString folder = keptRoot();
    // Each part of the key becomes one folder level: "a/b" gives a, then b within it, below the
    // kept root.
    for (const QString& component : key.split(QLatin1Char('/')))
        folder = drag_out_detail::privateChild(folder, component);
    const QString path = folder + QLatin1Char('/') + safeExportFileName(name);
    // A second caller waits for the running write and shares its path or its exception; its own
    // writer is not called.
    if (const std::shared_ptr<Completer<QString>> running = m_pending.value(path)) {
        QString written = co_await running->wait();
        co_return written;
    }
    if (drag_out_detail::isPlainFile(path))
        co_return path;
    const std::shared_ptr<Completer<QString>> pending = Completer<QString>::create();
    // No suspension lies between the lookup above and this insertion, so another call on the same
    // thread cannot slip in between.
    m_pending.insert(path, pending);
    try {
        QString written = co_await writeInto(folder, name, std::move(write));
        // Removed before the waiters are told, so a new request finds the finished file instead of
        // an old entry.
        m_pending.remove(path);
        pending->complete(written);
        co_return written;
    } catch (...) {
        m_pending.remove(path);
        pending->fail(std::current_exception());
        throw;
    }
}

QCoro::Task<QString> DragOutFiles::writeInto(QString folder, QString name, Writer write)
{
    const QString fileName = safeExportFileName(name);
    const QString path = folder + QLatin1Char('/') + fileName;
    // mkstemp creates the temporary file exclusively with mode 0600.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + fileName + QStringLiteral(".drag-XXXXXX"));
    // Replaces the six X characters in `pattern` with the name it chose, so the buffer holds the
    // real path from here on.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create a file in"), folder, errno);
    ::close(fd);
    const QString temporary = QFile::decodeName(pattern);
    ++m_writes;
    try {
        co_await write(temporary);
    } catch (...) {
        ::unlink(pattern.constData());
        throw;
    }
    // link() never replaces what is at the final name; the copy that is
    // already complete there wins.
    const QByteArray target = QFile::encodeName(path);
    const int linked = ::link(pattern.constData(), target.constData());
    // Saved at once, because the unlink below may overwrite errno.
    const int linkError = errno;
    ::unlink(pattern.constData());
    if (linked != 0 && !(linkError == EEXIST && drag_out_detail::isPlainFile(path)))
        throw FileSystemError::fromErrno(QStringLiteral("Cannot name"), path, linkError);
    co_return path;
}

} // namespace mervanta
