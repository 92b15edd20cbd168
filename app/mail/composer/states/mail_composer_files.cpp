// MailComposerState: files going into the mail: attachments from the file
// dialog and from drops, and pictures inserted into the body.

#include "app/mail/composer/states/mail_composer_state.h"

#include "api/async/detached_task.h"
#include "app/services/attachment_staging.h"
#include "app/services/uri_dropped_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace mervanta {

namespace mail_composer_files_detail {

// Takes its arguments by value, so they live in the coroutine for as long as the attach runs.
// Composer and link are guarded because either may be destroyed meanwhile. The error is set only
// while the composer still shows this link, so a failure does not surface after the composer has
// moved to another mail.
QCoro::Task<void> attachOrReport(QPointer<MailComposerState> state, QPointer<MailComposeLink> link,
                                 QStringList paths)
{
    try {
        co_await link->attach(paths);
    } catch (...) {
        if (state && link && state->session() == link)
            link->setError(MailComposeError::attachFailed);
    }
}

// The picture file's bytes and the text after the last "." of its name;
// none when it cannot be read.
std::optional<MailImageRecord> readImageFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString name = QFileInfo(file.fileName()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot is passed whole: "scan" gives "scan", while "a.b.png" gives "png".
    return MailImageRecord{file.readAll(), dot < 0 ? name : name.mid(dot + 1)};
}

} // namespace mail_composer_files_detail

void MailComposerState::attachFiles(const QList<QUrl>& files)
{
    if (!m_link || busy())
        return;
    QStringList paths;
    for (const QUrl& url : files) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    // Some of the files had no local path. With three chosen and one of them remote, the two paths
    // still go in and the error tells of the one left out.
    if (paths.size() < files.size())
        m_link->setError(MailComposeError::attachFailed);
    DetachedTask::start(mail_composer_files_detail::attachOrReport(this, m_link, paths));
}

void MailComposerState::insertImageFiles(const QList<QUrl>& files)
{
    // An unreadable file keeps its place as an empty entry, which insertImages turns into an error
    // instead of passing over it silently.
    QList<std::optional<MailImageRecord>> images;
    for (const QUrl& url : files)
        images << mail_composer_files_detail::readImageFile(url);
    if (images.isEmpty())
        return;
    // The lambda captures nothing and gets its state as parameters, which are kept in the
    // coroutine. Captures would belong to the lambda object, which is gone once this method
    // returns.
    auto inserting = [](QPointer<MailComposerState> self, QList<std::optional<MailImageRecord>> images) -> QCoro::Task<void> {
        try {
            co_await self->insertImages(std::move(images));
        } catch (...) {
            if (self && self->session())
                self->session()->setError(MailComposeError::attachFailed);
        }
    };
    DetachedTask::start(inserting(this, std::move(images)));
}

// Puts the pictures in one after the other and shows at most one error, the last one met. For an
// unreadable file, a good picture, one the editor refuses and another good one, the error is first
// attachFailed, the second picture goes in, the third changes the error to imageLimit and the
// fourth is not tried.
QCoro::Task<void> MailComposerState::insertImages(QList<std::optional<MailImageRecord>> images)
{
    QPointer<MailComposerState> self(this);
    // Keeps busy() true across the awaits below. Every way out with the composer still alive has
    // to undo it once.
    setInserting(true);
    std::optional<MailComposeError> error;
    try {
        for (const std::optional<MailImageRecord>& image : images) {
            if (!image || image->bytes.isEmpty()) {
                error = MailComposeError::attachFailed;
                continue;
            }
            const std::optional<MailComposeError> result = co_await insertImage(*image);
            if (!self)
                co_return;
            if (result == MailComposeError::imageLimit) {
                error = result;
                break;
            }
            if (result)
                error = result;
        }
    } catch (...) {
        // Without this the count would stay up after a failure, and busy() would go on refusing
        // sends, attachments and drops.
        if (self)
            setInserting(false);
        throw;
    }
    setInserting(false);
    // When every picture went in, an error shown before stays as it was.
    if (error && m_link)
        m_link->setError(error);
}

QCoro::Task<std::optional<MailComposeError>> MailComposerState::insertImage(MailImageRecord image)
{
    QPointer<MailComposerState> self(this);
    const MailImageRecord shrunk = co_await mailShrinkImage(std::move(image));
    // The composer may be destroyed while the picture is shrunk, and its editor with it. The empty
    // result is then no success; the callers check their own guard before they use it.
    if (!self)
        co_return std::nullopt;
    if (!m_editor->insertImage(shrunk))
        co_return MailComposeError::imageLimit;
    co_return std::nullopt;
}

void MailComposerState::dropFiles(const QList<QUrl>& urls)
{
    // Comes before the checks, so that the drag highlight also goes away when the drop is refused.
    setDragOver(false);
    if (!m_link || busy() || urls.isEmpty())
        return;
    DetachedTask::start(drop(urls));
}

QCoro::Task<void> MailComposerState::drop(QList<QUrl> urls)
{
    QPointer<MailComposerState> self(this);
    // The drop belongs to the link shown when it began. The awaits below leave time for the
    // composer to change links, which is checked before anything is attached.
    QPointer<MailComposeLink> link = m_link;
    if (!link)
        co_return;
    const AttachmentStaging::Report report = [link](const QString& reason, const QString& detail) {
        if (link)
            link->log(reason, detail);
    };
    // Every item is read at once; the paths are handled in drop order.
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    for (const QUrl& url : urls)
        reads.push_back(AttachmentStaging::readDroppedPath(
            std::make_shared<UriDroppedItem>(url.toString(QUrl::FullyEncoded)), report));
    QStringList paths;
    QStringList archives;
    for (QCoro::Task<std::optional<QString>>& read : reads) {
        const std::optional<QString> path = co_await read;
        if (!path)
            continue;
        const QFileInfo info(*path);
        if (info.isDir()) {
            try {
                const QString archive = co_await AttachmentStaging::zipDirectoryForSending(*path);
                // The archive goes into both lists: one to be attached in drop order, the other to
                // be deleted afterwards.
                paths << archive;
                archives << archive;
            } catch (const std::exception& error) {
                if (link)
                    link->log(QStringLiteral("folder_zip_error"), QString::fromUtf8(error.what()));
            } catch (...) {
                if (link)
                    link->log(QStringLiteral("folder_zip_error"), QStringLiteral("unknown"));
            }
        } else if (!info.exists()) {
            if (link)
                link->log(QStringLiteral("drop_file_missing"), *path);
        } else {
            paths << *path;
        }
    }
    auto removeArchives = [&archives] {
        // Each archive sits alone in a folder of its own.
        for (const QString& archive : archives) {
            QFile::remove(archive);
            // rmdir removes only an empty folder, so the archive has to be deleted first.
            QDir().rmdir(QFileInfo(archive).path());
        }
    };
    // The archives made so far must be deleted on this way out too, as nothing after it would do
    // so.
    if (paths.isEmpty() || !self || !link || m_link != link) {
        removeArchives();
        co_return;
    }
    bool failed = false;
    try {
        co_await link->attach(paths);
    } catch (...) {
        failed = true;
    }
    // The archives have to exist until the attach has ended. The flag lets success and failure
    // both pass through this one removal.
    removeArchives();
    if (failed && self && link)
        link->setError(MailComposeError::attachFailed);
}

} // namespace mervanta
