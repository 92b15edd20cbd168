/*
 * Keeps a record on disk of the exports that run, and uses it at the next start to clear away what
 * a killed one left. started() notes the reservation's identity and its folder, ended() drops the
 * entry, and each change rewrites the journal from the list in memory. removeLeftovers() works
 * from the files instead, since a new process starts with an empty list. It deletes reservations
 * that are still empty, then part files that nobody holds locked. It has to run before the first
 * started(): a running export's reservation is empty too, and its entry would be dropped.
 */
#include "app/attachments/engine/export_journal.h"

#include "app/utils/utils_event_log.h"

#include "app/core/profile_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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

// The error alone: the journal's path names the user's folders.
void logFailure(const QString& error)
{
    UtilsEventLog::log(QStringLiteral("export_journal_failed"), LogCategory::error, std::nullopt,
                       {{QStringLiteral("error"), error}});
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
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting on a
    // FIFO that bears a matching name.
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
        // The lock is taken before the name is looked up again: an export that finished between
        // the open and the lock has renamed its file, so the name is gone or leads to another
        // inode, and nothing is deleted. Closing the descriptor gives the lock back.
        removed = ::unlinkat(dir, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes the entry of `folder` that is the file (device, inode) when it is
// still the empty regular file of this user that reserved an export's name.
bool removeEmptyReservation(const QString& folder, dev_t device, ino_t inode)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return false;
    }
    // closedir() closes the descriptor the listing was made from, so the listing gets a duplicate
    // and `dir` stays open for the calls relative to it.
    const int listed = ::dup(dir);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    bool removed = false;
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
    } else {
        while (const dirent* entry = ::readdir(entries)) {
            struct stat info {};
            // The journal holds no file name, so the folder is searched for the inode. A completed
            // export was renamed over its reservation and has another inode; the size check also
            // spares a later file that was given the same inode number but has content.
            if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device &&
                info.st_ino == inode && S_ISREG(info.st_mode) && info.st_size == 0 && info.st_uid == ::geteuid()) {
                removed = ::unlinkat(dir, entry->d_name, 0) == 0;
                break;
            }
        }
        ::closedir(entries);
    }
    ::close(dir);
    return removed;
}

// Writes `bytes` whole under a temporary name (mode 0600) and renames it
// over `file`, so a kill leaves the earlier content or this one; an empty
// text removes the file. Gives the error, empty on success.
QString replaceFile(const QString& file, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(file);
    if (bytes.isEmpty()) {
        // A file that is already missing counts as removed, as when the journal is emptied without
        // ever having been written.
        if (::unlink(native.constData()) != 0 && errno != ENOENT) {
            return systemError(errno);
        }
        return {};
    }
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the file in one step. mkostemp() fills in the X characters in place.
    QByteArray temporary = native + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return systemError(errno);
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    // Saved at once, because close() may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), native.constData()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return {};
}

// A file that cannot be opened reads as empty, which parses to a null JSON document and so to
// empty lists in the callers.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The folder list's path is built from m_file, as `file` has been moved from by then; this relies
// on m_file being declared before m_foldersFile.
ExportJournal::ExportJournal(QString file)
    : m_file(std::move(file))
    , m_foldersFile(QFileInfo(m_file).absolutePath() + QStringLiteral("/export-folders.json"))
{
}

QString ExportJournal::defaultFile()
{
    return ProfileFolder::path() + QStringLiteral("/exports-in-progress.json");
}

bool ExportJournal::isPartFileName(const QString& name)
{
    // ".report.pdf.part-0123456789ab" matches. Without the leading dot, with eleven digits or with
    // "AB" at the end it does not, nor does ".part-0123456789ab", which has no name before the
    // suffix. The option lets names with line breaks match too.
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
    // Names are collected first, so that nothing is deleted while the folder is being read. They
    // are copied, as the next readdir() may overwrite the entry, and kept as raw bytes, so that a
    // name that does not decode cleanly still reaches the right file.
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
    const QFileInfo destination(path);
    Entry entry;
    entry.folder = destination.absolutePath();
    struct stat info {};
    // lstat() takes the identity of the entry itself, so the reservation must exist by now. If the
    // call fails, the inode stays 0 and removeLeftovers() looks for no reservation, but still
    // sweeps the folder for part files.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
    }
    rememberFolder(entry.folder);
    m_running.append({path, entry});
    write();
}

void ExportJournal::ended(const QString& path)
{
    // Only the first entry with this path goes, so two starts of one path need two ends. An
    // unknown path changes nothing and writes nothing.
    for (qsizetype i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i).first == path) {
            m_running.removeAt(i);
            write();
            return;
        }
    }
}

void ExportJournal::rememberFolder(const QString& folder)
{
    // The most recent first: written again only when another folder was.
    QStringList folders = exportFolders();
    if (!folders.isEmpty() && folders.first() == folder) {
        return;
    }
    // Taking the folder out before putting it in front keeps it listed once: A, B, C becomes C, A,
    // B when C is used again. A seventeenth folder pushes out the one used longest ago.
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > kExportFoldersKept) {
        folders.removeLast();
    }
    const QString error =
        replaceFile(m_foldersFile, QJsonDocument(QJsonArray::fromStringList(folders)).toJson(QJsonDocument::Compact));
    if (!error.isEmpty()) {
        logFailure(error);
    }
}

QStringList ExportJournal::exportFolders() const
{
    QStringList folders;
    for (const QJsonValue& value : QJsonDocument::fromJson(readFile(m_foldersFile)).array()) {
        // A relative path would be resolved against the working directory of this process, so only
        // absolute ones are taken.
        if (value.isString() && QFileInfo(value.toString()).isAbsolute()) {
            folders << value.toString();
        }
    }
    return folders;
}

int ExportJournal::removeLeftovers()
{
    const QList<Entry> running = entries();
    int removed = 0;
    QStringList folders = exportFolders();
    for (const Entry& entry : running) {
        // An entry with a path comes from the earlier format and is checked by name. The others
        // are searched by identity, unless the inode is 0, which means that none was recorded.
        const bool gone = entry.path.isEmpty() ? entry.inode != 0 &&
                                                     removeEmptyReservation(entry.folder, entry.device, entry.inode)
                                               : removeEmptyReservation(entry.path);
        if (gone) {
            ++removed;
        }
        // Folders of the journal are added in case the list has lost them; the check keeps a
        // folder from being swept twice.
        if (!folders.contains(entry.folder)) {
            folders << entry.folder;
        }
    }
    for (const QString& folder : folders) {
        removed += removeStaleParts(folder);
    }
    if (removed > 0) {
        UtilsEventLog::log(QStringLiteral("export_leftovers_removed"), LogCategory::systemEvent, std::nullopt,
                           {{QStringLiteral("files"), removed}});
    }
    // With no entry left, write() passes an empty text and replaceFile() deletes the journal file.
    m_running.clear();
    write();
    return removed;
}

QList<ExportJournal::Entry> ExportJournal::entries() const
{
    const QJsonDocument document = QJsonDocument::fromJson(readFile(m_file));
    QList<Entry> entries;
    if (document.isArray()) {
        // An earlier build's journal: the destinations themselves.
        for (const QJsonValue& value : document.array()) {
            if (value.isString() && QFileInfo(value.toString()).isAbsolute()) {
                entries << Entry{QFileInfo(value.toString()).absolutePath(), 0, 0, value.toString()};
            }
        }
        return entries;
    }
    for (const QJsonValue& value : document.object().value(QStringLiteral("running")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString folder = object.value(QStringLiteral("folder")).toString();
        if (!QFileInfo(folder).isAbsolute()) {
            continue;
        }
        // A missing or malformed number converts to 0, so such an entry counts as having no
        // identity, though its folder is still swept.
        entries << Entry{folder, dev_t(object.value(QStringLiteral("device")).toString().toULongLong()),
                         ino_t(object.value(QStringLiteral("inode")).toString().toULongLong()), QString()};
    }
    return entries;
}

void ExportJournal::write()
{
    QByteArray text;
    if (!m_running.isEmpty()) {
        QJsonArray running;
        for (const auto& [path, entry] : m_running) {
            // Device and inode are stored as text because a JSON number read as a double is exact
            // only up to 2^53, and a rounded inode would match the wrong file or none.
            running.append(QJsonObject{{QStringLiteral("folder"), entry.folder},
                                       {QStringLiteral("device"), QString::number(entry.device)},
                                       {QStringLiteral("inode"), QString::number(entry.inode)}});
        }
        text = QJsonDocument(QJsonObject{{QStringLiteral("running"), running}}).toJson(QJsonDocument::Compact);
    }
    const QString error = replaceFile(m_file, text);
    if (!error.isEmpty()) {
        logFailure(error);
    }
}

} // namespace mervanta
