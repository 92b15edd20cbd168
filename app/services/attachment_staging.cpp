/*
 * Turns dropped and pasted content into files that can be sent by path, and deletes those files
 * again later. Virtual files, zipped folders and clipboard images each have their own staging
 * area, where a folder is requested per item, and the path is returned only once the file is
 * completely written. Drops that carry a file address are resolved to a local path instead, in a
 * race against a time limit. Zipping and deletion run on worker threads. Cleanup renames an area
 * before deleting it, so staging can go on right afterwards.
 */
#include "app/services/attachment_staging.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "app/core/clock.h"
#include "app/services/staging_folders.h"
#include "api/async/stream_first.h"
#include "app/utils/export_paths.h"
#include "app/utils/file_system_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mervanta {

namespace {

// A file created exclusively (never through a link) with mode 0600 and
// closed when it goes.
class NewFile {
public:
    explicit NewFile(QString path) : m_path(std::move(path))
    {
        // O_EXCL makes a name that already exists an error instead of overwriting it, and
        // O_CLOEXEC keeps the descriptor out of programs started later. When this throws, the
        // destructor does not run and there is nothing to close.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), m_path, errno);
    }
    ~NewFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(const QByteArray& bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            // One call may take fewer bytes than offered: if 4096 of 10000 are written, the next
            // round starts at offset 4096 with 5904 left.
            const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), m_path, errno);
            written += n;
        }
    }

    void close()
    {
        // The member is cleared before closing, so the destructor cannot close the same number
        // again when it may already belong to another file. An error reported at closing is raised
        // only here; the destructor drops it.
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), m_path, errno);
    }

private:
    QString m_path;
    int m_fd = -1;
};

// What became of reading a dropped item's file address first.
struct DropOutcome {
    enum Kind { Value, ReadError, Timeout } kind = Value;
    std::optional<QString> value;
    QString error;
};

// Runs detached and may outlast the time limit, so it owns shares of the item and the outcome.
// Every exception from the read becomes a ReadError, as nobody awaits this task.
QCoro::Task<void> readInto(std::shared_ptr<DroppedItem> item, std::shared_ptr<Completer<DropOutcome>> outcome)
{
    DropOutcome result;
    try {
        result.value = co_await item->readFileAddress();
    } catch (...) {
        result = {DropOutcome::ReadError, std::nullopt, failureText(std::current_exception())};
    }
    outcome->complete(std::move(result)); // ignored after a time-out
}

// An empty ZIP archive: only the end-of-central-directory record.
const QByteArray emptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

// The absolute form of a folder's path, without a trailing separator.
QString cleanAbsolute(const QString& folder)
{
    // Without the clean-up "/home/u/pics/" would have an empty fileName(); as "/home/u/pics" it
    // yields "pics", on which the entry names and the archive name depend.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString zipError(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

QCoro::Task<QString> AttachmentStaging::stageVirtualDropFile(std::optional<QString> name, Stream<QByteArray> bytes,
                                                           StagingFolders& folders)
{
    const QString path = folders.newDropFolder(folders.dragVirtual()) + QLatin1Char('/')
        + safeExportFileName(name.value_or(QString()).trimmed());
    NewFile file(path);
    auto done = Completer<bool>::create();
    std::exception_ptr writeFailure;
    // The callbacks hold references to locals of this coroutine. That works because the
    // subscription is declared after them and so goes first when an exception leaves the function.
    StreamSubscription subscription = bytes.listen(
        [&file, &writeFailure, done](QByteArray block) {
            if (writeFailure)
                return;
            try {
                file.write(block);
            } catch (...) {
                // Kept and thrown after the wait, so the exception does not pass through the
                // stream; later blocks are dropped by the check above.
                writeFailure = std::current_exception();
                done->complete(true);
            }
        },
        [done](std::exception_ptr failure) { done->fail(std::move(failure)); },
        [done] { done->complete(true); });
    co_await done->wait(); // a stream failure leaves here; NewFile closes the file
    subscription.cancel();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    file.close();
    co_return path;
}

QCoro::Task<std::optional<QString>> AttachmentStaging::readDroppedPath(std::shared_ptr<DroppedItem> item, Report report)
{
    if (!item->offersFileAddress())
        co_return std::nullopt;
    auto outcome = Completer<DropOutcome>::create();
    Clock& clock = Clock::instance();
    // The timer and the read complete the same outcome, and the first one decides. The timer
    // starts first, so the limit counts from before the read.
    const Clock::TimerId timer = clock.singleShot(dropReadLimit, QCoreApplication::instance(), [outcome] {
        outcome->complete({DropOutcome::Timeout, std::nullopt, {}});
    });
    DetachedTask::start(readInto(item, outcome));
    const DropOutcome first = co_await outcome->wait();
    clock.cancel(timer);

    switch (first.kind) {
    case DropOutcome::Timeout:
        report(QStringLiteral("drop_read_timeout"), item->formatNames().join(QLatin1Char(',')));
        co_return std::nullopt;
    case DropOutcome::ReadError:
        report(QStringLiteral("drop_read_error"), first.error);
        co_return std::nullopt;
    case DropOutcome::Value:
        break;
    }
    if (!first.value)
        co_return std::nullopt;
    // Strict parsing refuses a malformed address rather than repairing it, and a bare path without
    // a scheme is no local file address either. For an accepted one toLocalFile() decodes the
    // path, so "%20" becomes a space.
    const QUrl address(*first.value, QUrl::StrictMode);
    if (!address.isValid() || !address.isLocalFile()) {
        report(QStringLiteral("drop_uri_error"), QStringLiteral("Not a local file address: ") + *first.value);
        co_return std::nullopt;
    }
    co_return address.toLocalFile();
}

// Runs on a worker thread and answers with an error text instead of throwing; nothing means
// success. Empty subfolders leave no trace, since only regular files become entries.
std::optional<QString> AttachmentStaging::writeZip(const QString& folder, const QString& archive)
{
    const QFileInfo root(folder);
    if (!root.isDir())
        return QStringLiteral("Cannot zip %1: not a folder").arg(folder);
    int openError = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &openError);
    if (zip == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString text = zipError(&error);
        zip_error_fini(&error);
        return QStringLiteral("Cannot create %1: %2").arg(archive, text);
    }

    // Entries are named from the folder's parent, so each begins with the
    // folder's own name.
    const QDir parent = QFileInfo(cleanAbsolute(folder)).dir();
    QDirIterator files(cleanAbsolute(folder), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    zip_int64_t entries = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // For the folder "/home/u/pics" the parent is "/home/u", so "/home/u/pics/a/b.png" is
        // stored as "pics/a/b.png".
        QString name = parent.relativeFilePath(path);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Only describes the file, from offset 0 to its end; the content is read in zip_close(),
        // which is where a read error can appear.
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
            const QString text = zipError(zip_get_error(zip));
            // A successful zip_file_add() takes over the source, so it is freed here only when the
            // add failed.
            if (index < 0 && source != nullptr)
                zip_source_free(source);
            zip_discard(zip);
            QFile::remove(archive);
            return QStringLiteral("Cannot add %1 to %2: %3").arg(path, archive, text);
        }
        ++entries;
    }
    if (zip_close(zip) != 0) {
        const QString text = zipError(zip_get_error(zip));
        zip_discard(zip);
        QFile::remove(archive);
        return QStringLiteral("Cannot write %1: %2").arg(archive, text);
    }
    // An archive without entries is not written by the library; the caller
    // still gets a valid, empty one.
    if (entries == 0) {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(emptyZip) != emptyZip.size())
            return QStringLiteral("Cannot write %1: %2").arg(archive, file.errorString());
    }
    return std::nullopt;
}

QCoro::Task<QString> AttachmentStaging::zipDirectoryForSending(QString folder, StagingFolders& folders)
{
    const QString name = QFileInfo(cleanAbsolute(folder)).fileName();
    const QString archive =
        folders.newDropFolder(folders.dragZip()) + QLatin1Char('/') + safeExportFileName(name) + QStringLiteral(".zip");
    // Temporaries with destructors stay out of the awaited expression: g++ 12
    // destroys them twice there.
    QFuture<std::optional<QString>> work = QtConcurrent::run(&AttachmentStaging::writeZip, folder, archive);
    const std::optional<QString> failure = co_await work;
    if (failure)
        throw FileSystemError(*failure);
    co_return archive;
}

QCoro::Task<QString> AttachmentStaging::stageClipboardImage(QByteArray png, StagingFolders& folders)
{
    const QString path = folders.newDropFolder(folders.clipboard()) + QStringLiteral("/clipboard_")
        + QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QStringLiteral(".png");
    NewFile file(path);
    file.write(png);
    file.close();
    co_return path;
}

void AttachmentStaging::removeTree(const QString& path)
{
    const QFileInfo info(path);
    // The link test is needed because isDir() follows links: without it, a link to a folder would
    // have the target's content deleted.
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(path);
        return;
    }
    // QDir removes links inside the tree themselves, never their targets.
    QDir(path).removeRecursively();
}

void AttachmentStaging::cleanupStagedAttachmentDirs(const StagingFolders& folders)
{
    for (const QString& folder : {folders.clipboard(), folders.dragZip(), folders.dragVirtual()}) {
        // Moved aside at once, deleted in the background: a file staged
        // right after this call gets a fresh folder under the old name,
        // which the late deletion never reaches.
        const QString removed = folder + QStringLiteral(".removed-") + QUuid::createUuid().toString(QUuid::Id128);
        if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(removed).constData()) != 0) {
            // No such folder means there is nothing to remove; any other error throws and leaves
            // the folders after it unmoved.
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            throw FileSystemError::fromErrno(QStringLiteral("Cannot move aside"), folder, errno);
        }
        (void)QtConcurrent::run([removed] { removeTree(removed); });
    }
}

QCoro::Task<std::optional<QByteArray>> AttachmentStaging::getAttachmentPayload(const AttachmentList& list,
                                                                             const AttachmentReady& attachment)
{
    const std::optional<ReadAll> read = co_await StreamFirst<ReadAll>::orNone(AttachmentListCalls::readAll(list, attachment));
    // No answer and an answer without bytes look the same to the caller.
    if (!read || read->bytes() == nullptr)
        co_return std::nullopt;
    co_return *read->bytes();
}

bool AttachmentStaging::shouldExport(const AttachmentList& list, const AttachmentReady& attachment)
{
    return isLarge(AttachmentListCalls::fileLength(list, attachment));
}

} // namespace mervanta
