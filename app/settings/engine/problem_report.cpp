/*
 * Composes the text of a problem report, packs it together with the log extract through libzip,
 * and copies a file into a folder. It also turns extraction progress into a percentage and chooses
 * the rectangle for a share sheet. The functions share no state, but writeArchive() needs both of
 * its input files on disk until it returns. When writing fails, the unfinished output is given up
 * before the error goes to the caller.
 */
#include "app/settings/engine/problem_report.h"

#include "app/utils/file_system_error.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>

namespace mervanta {

QString ProblemReport::text(const ProblemReportFacts& facts)
{
    // Each empty QString becomes a blank line in the joined text, and an empty alias list gives
    // "User []".
    const QStringList lines{
        QStringLiteral("User [") + facts.aliases.join(QStringLiteral(", ")) + QLatin1Char(']'),
        QString(),
        QStringLiteral("Problem category: ") + facts.category,
        QStringLiteral("Description: ") + facts.description.trimmed(),
        QString(),
        QStringLiteral("System info:"),
        QStringLiteral("Device: ") + facts.device,
        QStringLiteral("OS: ") + facts.os,
        QStringLiteral("App version: ") + facts.appVersion,
        QStringLiteral("Core version: ") + facts.coreVersion,
        QStringLiteral("Language: en"),
    };
    return lines.join(QLatin1Char('\n'));
}

namespace {

[[noreturn]] void throwArchiveError(const QString& archivePath, const QString& reason)
{
    throw FileSystemError(QStringLiteral("Cannot write the archive %1: %2").arg(archivePath, reason));
}

QString zipErrorText(zip_t* archive)
{
    // The text belongs to the archive handle, so it is copied here and must be fetched before
    // zip_discard().
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Adds `path` under its file name with its modification time and mode.
void addReportEntry(zip_t* archive, const QString& archivePath, const QString& path, bool store)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // The time and mode read here are set on the entry below. A missing file already fails at this
    // point, with errno giving the reason.
    if (::stat(native.constData(), &info) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), path, errno);
    zip_source_t* source = zip_source_file(archive, native.constData(), 0, 0);
    if (!source)
        throwArchiveError(archivePath, zipErrorText(archive));
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    // libzip takes over the source only when adding succeeds; after a failure it still belongs to
    // this function and must be freed.
    if (index < 0) {
        zip_source_free(source);
        throwArchiveError(archivePath, zipErrorText(archive));
    }
    const zip_uint64_t entry = zip_uint64_t(index);
    // ZIP keeps a Unix mode in the upper 16 bits of the external attributes: 0100644, which is
    // 0x81A4, becomes 0x81A40000. The chain stops at the first failing call, so the error text is
    // that call's.
    if (zip_file_set_mtime(archive, entry, info.st_mtime, 0) != 0
        || zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, zip_uint32_t(info.st_mode) << 16) != 0
        || (store && zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) != 0))
        throwArchiveError(archivePath, zipErrorText(archive));
}

} // namespace

void ProblemReport::writeArchive(const QString& archivePath, const QString& textPath, const QString& extractPath)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        // Without an archive handle there is no zip_strerror(), so the bare code is turned into
        // text through a temporary zip_error_t. The text is copied before zip_error_fini()
        // releases it.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&details));
        zip_error_fini(&details);
        throwArchiveError(archivePath, reason);
    }
    // Adding an entry only registers its file; the contents are read and the archive written in
    // zip_close(). No guard object owns the handle, so an exception must be caught here to release
    // it.
    try {
        addReportEntry(archive, archivePath, textPath, false);
        addReportEntry(archive, archivePath, extractPath, true);
    } catch (...) {
        zip_discard(archive);
        QFile::remove(archivePath);
        throw;
    }
    // A failed zip_close() leaves the handle open, so its error text can still be read and the
    // handle must then be discarded.
    if (zip_close(archive) != 0) {
        const QString reason = zipErrorText(archive);
        zip_discard(archive);
        QFile::remove(archivePath);
        throwArchiveError(archivePath, reason);
    }
}

QCoro::Task<QString> ProblemReport::copyIntoFolder(QString path, QString folder, ExportFileMode mode)
{
    // The coroutine may be suspended here, which is why the path and folder are taken by value:
    // they live on in its frame.
    const QString target = co_await availableExportPath(folder, QFileInfo(path).fileName(), nullptr, mode);
    QFile source(path);
    // The reserved file is written over, keeping its permissions.
    QFile copy(target);
    // The copy is opened only after the source, so a source that is not open is the one to blame
    // in the next line.
    bool copied = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString reason = copied ? QString() : (source.isOpen() ? copy.errorString() : source.errorString());
    QByteArray block;
    while (copied && !source.atEnd()) {
        block = source.read(1 << 20);
        // An empty block before the end of the file may be a read error or simply no more data;
        // the file's error state decides whether the copy counts as complete.
        if (block.isEmpty()) {
            copied = source.error() == QFileDevice::NoError;
            reason = source.errorString();
            break;
        }
        if (copy.write(block) != block.size()) {
            copied = false;
            reason = copy.errorString();
        }
    }
    // Writes are buffered, so a full disk may show only here, and it has to be noticed before the
    // copy is reported as done.
    if (copied && !copy.flush()) {
        copied = false;
        reason = copy.errorString();
    }
    copy.close();
    if (!copied) {
        releaseExportReservation(target);
        throw FileSystemError(QStringLiteral("Cannot copy %1 to %2: %3").arg(path, target, reason));
    }
    co_return target;
}

std::optional<double> ProblemReport::progressOf(const ExtractLogsProgress& item)
{
    if (item.total <= 0)
        return std::nullopt;
    // The conversion comes before the division, since whole numbers would give 0 for 3 of 4
    // instead of 0.75.
    return double(item.done) / double(item.total);
}

QString ProblemReport::percentText(double progress)
{
    // Truncating keeps "100%" for finished work: 0.999 gives "99%".
    return QString::number(qint64(100 * progress)) + QLatin1Char('%');
}

QRectF ProblemReport::shareOriginWithin(const QSizeF& screen, const std::optional<QRectF>& origin)
{
    // The strict comparisons refuse a rectangle without width or height, while one that touches
    // the screen's edges is accepted.
    if (origin && origin->left() < origin->right() && origin->top() < origin->bottom() && origin->left() >= 0
        && origin->top() >= 0 && origin->right() <= screen.width() && origin->bottom() <= screen.height())
        return *origin;
    // Half a unit is taken off so that the centres coincide: a 400 x 800 screen gives the corner
    // 199.5, 399.5.
    return QRectF(screen.width() / 2 - 0.5, screen.height() / 2 - 0.5, 1, 1);
}

} // namespace mervanta
