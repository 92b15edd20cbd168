/*
 * Carries out the export's file-system calls through the std::filesystem forms that report an
 * error code. Depending on the call, a failure becomes a plain return value or an Error with the
 * path and the system's message. Both listings share one recursive walk and differ only in the
 * filter they give it.
 */
#include "app/settings/engine/export_file_system.h"

#include "app/utils/directory_helpers.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace mervanta {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& path)
{
    // Uses Qt's own file name encoding, so that paths mean the same file here as in Qt's file
    // classes; textOf is the reverse.
    return fs::path(QFile::encodeName(path).toStdString());
}

QString textOf(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString describe(const char* what, const QString& path, const std::error_code& error)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromStdString(error.message()));
}

template <typename Keep>
QStringList list(const QString& folder, Keep keep)
{
    QStringList found;
    std::error_code error;
    // With no options set, links to folders are not entered and a folder that may not be read is
    // an error, which ends the walk. If the top folder cannot be opened, the list is empty.
    fs::recursive_directory_iterator it(pathOf(folder), fs::directory_options::none, error);
    const fs::recursive_directory_iterator end;
    while (!error && it != end) {
        std::error_code statusError;
        // The status of the entry itself: a link is neither a regular file nor a folder here, so
        // it appears in neither listing.
        const fs::file_status status = it->symlink_status(statusError);
        if (!statusError && keep(status))
            found << textOf(it->path());
        it.increment(error);
    }
    return found;
}

} // namespace

ExportFileSystem& ExportFileSystem::disk()
{
    static DiskExportFileSystem disk;
    return disk;
}

ExportFileSystem::Kind DiskExportFileSystem::kind(const QString& path)
{
    std::error_code error;
    // Looks at the link first, then at what it points to. A dangling link passes this check and
    // fails the next, giving other instead of none.
    const fs::file_status linkStatus = fs::symlink_status(pathOf(path), error);
    if (error || !fs::exists(linkStatus))
        return Kind::none;
    const fs::file_status status = fs::status(pathOf(path), error);
    return !error && fs::is_directory(status) ? Kind::folder : Kind::other;
}

QCoro::Task<bool> DiskExportFileSystem::canWrite(QString folder)
{
    return canWriteToDirectory(std::move(folder));
}

bool DiskExportFileSystem::makePath(const QString& folder)
{
    std::error_code error;
    fs::create_directories(pathOf(folder), error);
    // create_directories() returns false also when the folder was already there, so the outcome is
    // checked on the disk.
    return !error && fs::is_directory(pathOf(folder), error);
}

QStringList DiskExportFileSystem::listFiles(const QString& folder)
{
    return list(folder, [](const fs::file_status& status) { return fs::is_regular_file(status); });
}

QStringList DiskExportFileSystem::listFolders(const QString& folder)
{
    return list(folder, [](const fs::file_status& status) { return fs::is_directory(status); });
}

ExportFileSystem::RenameResult DiskExportFileSystem::rename(const QString& from, const QString& to)
{
    std::error_code error;
    fs::rename(pathOf(from), pathOf(to), error);
    if (!error)
        return RenameResult::done;
    // Returned and not thrown, because the caller can still copy the file.
    if (error == std::errc::cross_device_link)
        return RenameResult::crossDevice;
    throw Error(describe("cannot rename", from, error).toStdString());
}

void DiskExportFileSystem::copy(const QString& from, const QString& to)
{
    std::error_code error;
    fs::copy_file(pathOf(from), pathOf(to), fs::copy_options::overwrite_existing, error);
    if (error)
        throw Error(describe("cannot copy", from, error).toStdString());
}

void DiskExportFileSystem::remove(const QString& file)
{
    std::error_code error;
    // remove() gives false without an error when nothing is there; a missing file counts as a
    // failure too.
    if (!fs::remove(pathOf(file), error) || error)
        throw Error(describe("cannot delete", file, error).toStdString());
}

bool DiskExportFileSystem::removeEmptyFolder(const QString& folder)
{
    std::error_code error;
    // Checked without following links, since remove() would delete a file or the link itself.
    if (!fs::is_directory(fs::symlink_status(pathOf(folder), error)) || error)
        return false;
    // remove() deletes a folder only when it is empty.
    return fs::remove(pathOf(folder), error) && !error;
}

} // namespace mervanta
