#include "app/attachments/engine/export_journal.h"

#include "app/utils/utils_event_log.h"

#include "app/core/profile_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mervanta {

namespace {

void logFailure(const QString& file, const QString& error)
{
    UtilsEventLog::log(QStringLiteral("export_journal_failed"), LogCategory::error, std::nullopt,
                       {{QStringLiteral("path"), file}, {QStringLiteral("error"), error}});
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Removes `path` when it is still the empty regular file of this user that
// reserved an export's name; an export that completed has content.
bool removeEmptyReservation(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0 ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    return ::unlink(native.constData()) == 0;
}

// Removes the entry `name` of the folder `dir` when it is a regular file of
// this user that no one holds locked.
bool removeUnheldFile(int dir, const char* name)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    // A running export holds its file locked until it is renamed; the name
    // must still lead to the file that was checked.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        removed = ::unlinkat(dir, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

ExportJournal::ExportJournal(QString file) : m_file(std::move(file)) {}

QString ExportJournal::defaultFile()
{
    return ProfileFolder::path() + QStringLiteral("/exports-in-progress.json");
}

bool ExportJournal::isPartFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.part-[0-9a-f]{12}$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

int ExportJournal::removeStaleParts(const QString& folder)
{
    // Names are read and files removed relative to the folder as it was
    // opened, so a folder renamed meanwhile cannot send the removals
    // elsewhere.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return 0;
    }
    const int listed = ::dup(dir);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        ::close(dir);
        return 0;
    }
    QList<QByteArray> candidates;
    while (const dirent* entry = ::readdir(entries)) {
        if (isPartFileName(QFile::decodeName(entry->d_name))) {
            candidates << QByteArray(entry->d_name);
        }
    }
    ::closedir(entries);
    int removed = 0;
    for (const QByteArray& name : candidates) {
        if (removeUnheldFile(dir, name.constData())) {
            ++removed;
        }
    }
    ::close(dir);
    return removed;
}

void ExportJournal::started(const QString& path)
{
    m_running << path;
    write();
}

void ExportJournal::ended(const QString& path)
{
    if (m_running.removeOne(path)) {
        write();
    }
}

int ExportJournal::removeLeftovers()
{
    const QStringList paths = read();
    int removed = 0;
    QSet<QString> folders;
    for (const QString& path : paths) {
        if (removeEmptyReservation(path)) {
            ++removed;
        }
        folders.insert(QFileInfo(path).absolutePath());
    }
    for (const QString& folder : folders) {
        removed += removeStaleParts(folder);
    }
    if (removed > 0) {
        UtilsEventLog::log(QStringLiteral("export_leftovers_removed"), LogCategory::systemEvent, std::nullopt,
                           {{QStringLiteral("files"), removed}});
    }
    m_running.clear();
    write();
    return removed;
}

QStringList ExportJournal::read() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList paths;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (value.isString() && !value.toString().isEmpty()) {
            paths << value.toString();
        }
    }
    return paths;
}

void ExportJournal::write()
{
    const QByteArray native = QFile::encodeName(m_file);
    if (m_running.isEmpty()) {
        if (::unlink(native.constData()) != 0 && errno != ENOENT) {
            logFailure(m_file, systemError(errno));
        }
        return;
    }
    // Written whole under a temporary name (mode 0600) and renamed, so a
    // kill leaves the earlier journal or this one.
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(m_running)).toJson(QJsonDocument::Compact);
    QByteArray temporary = native + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        logFailure(m_file, systemError(errno));
        return;
    }
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), native.constData()) != 0) {
        logFailure(m_file, systemError(written ? errno : writeError));
        ::unlink(temporary.constData());
    }
}

} // namespace mervanta
