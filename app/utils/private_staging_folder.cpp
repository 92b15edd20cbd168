#include "app/utils/private_staging_folder.h"

#include "app/utils/export_paths.h"
#include "app/utils/file_system_error.h"
#include "app/utils/utils_event_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mervanta {

namespace {

void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path, errno);
        }
        written += n;
    }
}

} // namespace

PrivateStagingFolder::PrivateStagingFolder(QString root) : m_root(std::move(root)) {}

PrivateStagingFolder::~PrivateStagingFolder()
{
    removeStaged();
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

QString PrivateStagingFolder::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/mervanta-staging-")
        + QString::number(::geteuid());
}

PrivateStagingFolder& PrivateStagingFolder::instance()
{
    static PrivateStagingFolder* folder = [] {
        auto* created = new PrivateStagingFolder;
        if (auto* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [created] { created->removeStaged(); });
        }
        return created;
    }();
    return *folder;
}

void PrivateStagingFolder::ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path, errno);
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot inspect"), path, errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw FileSystemError(QStringLiteral("Refusing the folder %1: not a folder of this user").arg(path));
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot protect"), path, errno);
    }
}

bool PrivateStagingFolder::openLock()
{
    if (m_lock >= 0) {
        return true;
    }
    const QString path = m_root + QLatin1Char('/') + QLatin1String(lockFileName);
    m_lock = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    return m_lock >= 0;
}

void PrivateStagingFolder::holdRoot()
{
    if (m_lock < 0 && openLock()) {
        // Shared with every other process that has files here; a sweep
        // holds it exclusively only for as long as it removes.
        while (::flock(m_lock, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
}

void PrivateStagingFolder::ensureRootHeld(const QString& path)
{
    ensurePrivateFolder(path);
    if (path == instance().root()) {
        instance().holdRoot();
    }
}

int PrivateStagingFolder::sweepLeftovers()
{
    try {
        ensurePrivateFolder(m_root);
    } catch (const FileSystemError&) {
        // A root that is not this user's own is not entered.
        return 0;
    }
    if (!openLock()) {
        return 0;
    }
    int removed = 0;
    // Taking the lock exclusively succeeds only when no other process holds
    // it (a shared lock of this process is converted).
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        const QByteArray root = QFile::encodeName(m_root);
        QList<QByteArray> names;
        if (DIR* entries = ::opendir(root.constData())) {
            while (const dirent* entry = ::readdir(entries)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != ".." && name != lockFileName) {
                    names << name;
                }
            }
            ::closedir(entries);
        }
        for (const QByteArray& name : names) {
            const QByteArray path = root + '/' + name;
            struct stat info {};
            if (::lstat(path.constData(), &info) != 0) {
                continue;
            }
            // QDir::removeRecursively deletes links themselves, never their
            // targets; a link or file in the root goes by itself.
            const bool gone = S_ISDIR(info.st_mode) ? QDir(QFile::decodeName(path)).removeRecursively()
                                                    : ::unlink(path.constData()) == 0;
            if (gone) {
                ++removed;
            }
        }
        m_staged.clear();
    }
    while (::flock(m_lock, LOCK_SH) != 0 && errno == EINTR) {
    }
    if (removed > 0) {
        UtilsEventLog::log(QStringLiteral("staged_leftovers_removed"), LogCategory::systemEvent, std::nullopt,
                           {{QStringLiteral("entries"), removed}});
    }
    return removed;
}

QString PrivateStagingFolder::newFolder()
{
    ensurePrivateFolder(m_root);
    holdRoot();
    QByteArray pattern = QFile::encodeName(m_root + QStringLiteral("/open-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create a folder in"), m_root, errno);
    }
    const QString folder = QFile::decodeName(pattern);
    m_staged << folder;
    return folder;
}

QString PrivateStagingFolder::stage(const QString& fileName, const QByteArray& bytes)
{
    const QString folder = newFolder();
    const QString path = folder + QLatin1Char('/') + safeExportFileName(fileName);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path, errno);
    }
    try {
        writeAll(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path, errno);
    }
    return path;
}

void PrivateStagingFolder::removeStaged()
{
    // QDir::removeRecursively deletes links themselves, never their targets.
    for (const QString& folder : std::exchange(m_staged, {})) {
        QDir(folder).removeRecursively();
    }
}

} // namespace mervanta
