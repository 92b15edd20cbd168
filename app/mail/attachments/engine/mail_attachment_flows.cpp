/*
 * Takes attachments and inline images out of mail: into a viewer, onto disk or into a drag. open()
 * reads what a viewer can hold in memory and sends the rest through exportAndOpen(). exportOne()
 * and exportInline() follow the same sequence: ask for a destination, show the exporting sheet,
 * reserve a name, write, and release the name on failure. Store, screens and desktop are reached
 * through m_services, which platformServices() fills for the application. Many steps suspend, and
 * a QPointer taken beforehand tells a resumed coroutine whether the object still exists.
 */
#include "app/mail/attachments/engine/mail_attachment_flows.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/engine/mail_store.h"
#include "app/routing/app_router.h"
#include "app/services/drag_out_files.h"
#include "app/utils/launcher_types.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include "app_localizations.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <unistd.h>

namespace mervanta {

namespace mail_attachment_detail {

// The store kept started while it reads or writes a part.
class StoreUse {
public:
    // The constructor and destructor pair start() with stop(), so the two stay balanced when a
    // read or write throws.
    StoreUse() { MailStore::instance().start(); }
    ~StoreUse() { MailStore::instance().stop(); }
    StoreUse(const StoreUse&) = delete;
    StoreUse& operator=(const StoreUse&) = delete;
};

QCoro::Task<QByteArray> readPart(MailAttachment attachment)
{
    // Lives in the coroutine's frame, so the store stays started across the suspension below and
    // is stopped when the frame ends.
    const StoreUse use;
    QByteArray bytes = co_await MailStore::instance().readAttachment(attachment);
    co_return bytes;
}

QCoro::Task<void> writePart(MailAttachment attachment, QString path)
{
    const StoreUse use;
    co_await MailStore::instance().exportAttachment(attachment, path);
}

// Writes `bytes` over the file at `path` and flushes it to disk.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ExistingOnly makes open() fail instead of creating a file, so the path must have been
    // created beforehand, as a reserved export name is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly))
        throw MervantaError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // write() may leave data in QFile's buffer; flush() passes it to the system, and only then can
    // fsync() force it to disk. A short count or a failure of either step throws.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        throw MervantaError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// Gives writeBytes() the task signature that a drag writer has. It never suspends, and an
// exception from the write reaches whoever awaits the task.
QCoro::Task<void> writeBytesTask(QByteArray bytes, QString path)
{
    writeBytes(path, bytes);
    co_return;
}

// An exception_ptr cannot be inspected directly, so it is thrown again and caught by type. It must
// not be null: callers pass one they have tested, or the current exception inside a handler.
QString textOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace mail_attachment_detail

using namespace mail_attachment_detail;

MailAttachmentFlows::MailAttachmentFlows(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// The lambdas share a QPointer, so the services may outlive the router. With no router, or an
// object of another class, showViewer answers false and the texts come from the onboarding
// catalogue. dragFiles stays null here, which dragFiles() takes to mean the shared instance.
MailAttachmentFlows::Services MailAttachmentFlows::platformServices(QObject* router)
{
    QPointer<AppRouter> on = qobject_cast<AppRouter*>(router);
    Services services;
    services.chooseDestination = [](bool tooBig, bool pickFolder) {
        return AttachmentActions::chooseDestination(tooBig, pickFolder);
    };
    services.showSheet = [](ExportSheet sheet, QString path, QString folder) {
        AttachmentActions::showSheet(sheet, path, folder);
    };
    services.read = &readPart;
    services.write = &writePart;
    services.parseType = [](QString type) { return mailParsedType(type); };
    services.inlineBytes = [](QString source) { return MailDecodedImages::instance().decoded(source); };
    services.openFile = [](QString path) { return DesktopFiles::instance().openFile(path); };
    services.openFolder = [](QString folder) { DesktopFiles::instance().openFolder(folder); };
    services.showViewer = [on](QString route, MediaViewerExtra extra) {
        if (!on)
            return false;
        on->push(route, QVariant::fromValue(std::move(extra)));
        return true;
    };
    services.notice = [](QString text) { showActionResults(text, ActionResultState::failure); };
    services.catalogue = [on]() -> std::shared_ptr<const AppLocalizations> {
        // Looked up again at every call, so a text comes from the scope's present catalogue. This
        // relies on the router's parent being the EngineContext.
        const auto* context = on ? qobject_cast<const EngineContext*>(on->parent()) : nullptr;
        if (context && context->localizationScope())
            return context->localizationScope()->sharedCatalogue();
        return onboardingCatalogue(nullptr);
    };
    return services;
}

// Services may come without a catalogue function. The shared pointer returned keeps the catalogue
// alive while a caller takes a text from it.
std::shared_ptr<const AppLocalizations> MailAttachmentFlows::texts() const
{
    return m_services.catalogue ? m_services.catalogue() : onboardingCatalogue(nullptr);
}

DragOutFiles& MailAttachmentFlows::dragFiles() const
{
    return m_services.dragFiles ? *m_services.dragFiles : DragOutFiles::instance();
}

// Static, so the coroutines can report a failure after the object has gone; exportOne() and
// exportAll() log before they test `self`.
void MailAttachmentFlows::log(const QString& event, LogCategory category, const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, QStringLiteral("mail"), details);
    } catch (...) {
        // The log is best effort.
    }
}

QString MailAttachmentFlows::fileName(const MailAttachment& attachment) const
{
    return mailAttachmentFileName(attachment.name, texts()->attachment());
}

QCoro::Task<void> MailAttachmentFlows::open(MailAttachment attachment)
{
    log(QStringLiteral("mail_attachment_tapped"), LogCategory::media);
    QPointer<MailAttachmentFlows> self(this);
    const MailAttachmentViewer viewer = mailAttachmentViewer(attachment, m_services.parseType(attachment.type));
    bool failed = false;
    try {
        // Exactly 104,857,600 bytes still go to a viewer. A video of 157,286,400 bytes is exported
        // with tooBig true, since it has a viewer but exceeds the limit; a zip of any size is
        // exported with tooBig false.
        if (viewer == MailAttachmentViewer::none || attachment.size > kMailInMemoryLimit) {
            const bool tooBig = viewer != MailAttachmentViewer::none;
            // A failed write has already shown the failure sheet and comes back as an empty
            // result, so it does not lead to the notice below.
            co_await exportAndOpen(attachment, tooBig);
            co_return;
        }
        const QByteArray bytes = co_await m_services.read(attachment);
        if (!self)
            co_return;
        const QString route = QStringLiteral("/mail/media/") + mailViewerRoute(viewer);
        failed = !m_services.showViewer(route, viewerExtra(bytes, fileName(attachment), ExportSource{attachment, {}, {}}));
    } catch (...) {
        failed = true;
    }
    // An exception and a viewer that did not open end in the same notice. The object may have gone
    // during the read, so it is tested before its services are used.
    if (failed && self)
        m_services.notice(texts()->mailAttachmentOpenFailed());
}

// For an attachment, `source` names the attachment alone, and exporting from the viewer has it
// written from the store again. For an inline image it carries the bytes, as there is nothing else
// to write them from.
MediaViewerExtra MailAttachmentFlows::viewerExtra(QByteArray bytes, QString name, ExportSource source)
{
    QPointer<MailAttachmentFlows> self(this);
    // The actions call functions of their own: a coroutine lambda's frame
    // would refer to captures that go with the viewer.
    return MediaViewerExtra{std::move(bytes), std::move(name),
                            [self, source]() { return exportFromViewer(self, source, false); },
                            [self, source]() { return exportFromViewer(self, source, true); }};
}

// Static and given a QPointer, because a viewer can call its actions after the flows have gone.
// The source comes by value, so it lives in this coroutine's frame and does not depend on the
// viewer's copy.
QCoro::Task<void> MailAttachmentFlows::exportFromViewer(QPointer<MailAttachmentFlows> self, ExportSource source,
                                                        bool share)
{
    if (!self)
        co_return;
    std::optional<Exported> file;
    if (source.attachment)
        file = co_await self->exportOne(*source.attachment, false);
    else
        file = co_await self->exportInline(source.bytes, source.name);
    if (!file || !self)
        co_return;
    if (share) {
        // The export leaves the exporting sheet up, so it is taken down before the folder is
        // shown.
        self->m_services.showSheet(ExportSheet::dismissed, {}, {});
        self->m_services.openFolder(file->folder);
    } else {
        self->m_services.showSheet(ExportSheet::success, file->path, file->folder);
    }
}

// On success the exporting sheet is still showing, and the caller has to replace it with the
// success sheet or dismiss it. An empty result needs no further report: either no destination was
// given, or the object went, or the failure was handled here.
QCoro::Task<std::optional<MailAttachmentFlows::Exported>> MailAttachmentFlows::exportOne(MailAttachment attachment,
                                                                                          bool tooBig)
{
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<ExportDestination> destination = co_await m_services.chooseDestination(tooBig, false);
    if (!destination || !self)
        co_return std::nullopt;
    m_services.showSheet(ExportSheet::exporting, {}, {});
    QString path;
    std::exception_ptr failure;
    // (A co_await stands alone with named arguments: g++ 12 destroys
    // temporaries of a co_await expression twice.)
    const QString name = fileName(attachment);
    const QString folder = destination->folder;
    const ExportFileMode mode = destination->mode;
    try {
        path = co_await availableExportPath(folder, name, nullptr, mode);
        co_await m_services.write(attachment, path);
    } catch (...) {
        failure = std::current_exception();
    }
    // Clean-up and logging do not depend on the object, so they run even when it has gone; only
    // the sheet needs `self`.
    if (failure) {
        // The path is still empty when reserving the name was what failed, and then there is no
        // file to release.
        if (!path.isEmpty())
            releaseExportReservation(path);
        log(QStringLiteral("mail_attachment_export_failed"), LogCategory::error,
            {{QStringLiteral("error"), textOf(failure)}});
        if (self)
            m_services.showSheet(ExportSheet::failure, {}, destination->folder);
        co_return std::nullopt;
    }
    co_return Exported{path, destination->folder};
}

QCoro::Task<void> MailAttachmentFlows::exportAndOpen(MailAttachment attachment, bool tooBig)
{
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<Exported> file = co_await exportOne(attachment, tooBig);
    if (file && self)
        co_await openExported(*file);
}

QCoro::Task<void> MailAttachmentFlows::openExported(Exported file)
{
    // Whatever its name says, a file that can run code is not opened: it
    // stays exported and its folder is shown.
    if (LauncherTypes::isExecutableOrLauncherFile(file.path)) {
        m_services.showSheet(ExportSheet::success, file.path, file.folder);
        m_services.openFolder(file.folder);
        co_return;
    }
    // The sheet goes away before the program is started and returns with the file's path if
    // opening fails, so the user can still find the file.
    m_services.showSheet(ExportSheet::dismissed, {}, {});
    QPointer<MailAttachmentFlows> self(this);
    const DesktopFiles::OpenResult result = co_await m_services.openFile(file.path);
    if (!result.succeeded() && self)
        m_services.showSheet(ExportSheet::success, file.path, file.folder);
}

QCoro::Task<void> MailAttachmentFlows::exportAndShow(MailAttachment attachment)
{
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<Exported> file = co_await exportOne(attachment, false);
    if (file && self)
        m_services.showSheet(ExportSheet::success, file->path, file->folder);
}

QCoro::Task<void> MailAttachmentFlows::share(MailAttachment attachment)
{
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<Exported> file = co_await exportOne(attachment, false);
    if (file && self) {
        // Takes down the exporting sheet that exportOne() leaves after a successful write.
        m_services.showSheet(ExportSheet::dismissed, {}, {});
        m_services.openFolder(file->folder);
    }
}

// Asks once, for a folder, and writes the attachments one after another. A failure does not stop
// the run: if the second of three fails, the first and third stay on disk and the failure sheet
// closes the run. Callers pass at least one attachment, since an empty list would still ask and
// then end on the success sheet.
QCoro::Task<void> MailAttachmentFlows::exportAll(QList<MailAttachment> attachments)
{
    log(QStringLiteral("mail_export_all_attachments_tapped"), LogCategory::userAction,
        {{QStringLiteral("count"), int(attachments.size())}});
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<ExportDestination> destination = co_await m_services.chooseDestination(false, true);
    if (!destination || !self)
        co_return;
    m_services.showSheet(ExportSheet::exporting, {}, {});
    // Handed to every availableExportPath() call of the run, so names given out for earlier
    // attachments are known when a later one has the same name.
    ExportReservations reserved;
    bool allSucceeded = true;
    for (const MailAttachment& attachment : attachments) {
        QString path;
        std::exception_ptr failure;
        const QString name = fileName(attachment);
        const QString folder = destination->folder;
        const ExportFileMode mode = destination->mode;
        // A named pointer, like the locals above it, for the reason given in exportOne() about
        // co_await arguments.
        ExportReservations* taken = &reserved;
        try {
            path = co_await availableExportPath(folder, name, taken, mode);
            co_await m_services.write(attachment, path);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            allSucceeded = false;
            // The name stays reserved for this run, the file goes.
            if (!path.isEmpty())
                releaseExportReservation(path);
            log(QStringLiteral("mail_export_all_attachments_failed"), LogCategory::error,
                {{QStringLiteral("error"), textOf(failure)}});
        }
        // Ends the run between two attachments once the object has gone; files already written
        // stay.
        if (!self)
            co_return;
    }
    // The path is left empty because the sheet stands for several files; only their folder is
    // named.
    m_services.showSheet(allSucceeded ? ExportSheet::success : ExportSheet::failure, {}, destination->folder);
}

// Nothing in here suspends, so no QPointer is needed; the co_return at the end is what makes it a
// coroutine.
QCoro::Task<void> MailAttachmentFlows::openInlineImage(QString source)
{
    log(QStringLiteral("mail_inline_image_tapped"), LogCategory::media);
    const std::optional<QByteArray> bytes = m_services.inlineBytes(source);
    const QString name = mailInlineImageName(source, texts()->photo());
    // Data that does not decode skips the viewer and leads to the notice. The bytes go in twice:
    // once to be shown, once as the source that the viewer's export writes.
    const bool shown = bytes && m_services.showViewer(QStringLiteral("/mail/media/image"),
                                                      viewerExtra(*bytes, name, ExportSource{std::nullopt, *bytes, name}));
    if (!shown)
        m_services.notice(texts()->mailAttachmentOpenFailed());
    co_return;
}

// The counterpart of exportOne() for bytes already in memory, with the same duty for the caller to
// replace the exporting sheet on success.
QCoro::Task<std::optional<MailAttachmentFlows::Exported>> MailAttachmentFlows::exportInline(QByteArray bytes,
                                                                                             QString name)
{
    QPointer<MailAttachmentFlows> self(this);
    const std::optional<ExportDestination> destination = co_await m_services.chooseDestination(false, false);
    if (!destination || !self)
        co_return std::nullopt;
    m_services.showSheet(ExportSheet::exporting, {}, {});
    QString path;
    std::exception_ptr failure;
    const QString folder = destination->folder;
    const ExportFileMode mode = destination->mode;
    try {
        path = co_await availableExportPath(folder, name, nullptr, mode);
        // Writes in one blocking step without the store; the file exists already because the name
        // was reserved just before.
        writeBytes(path, bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!path.isEmpty())
            releaseExportReservation(path);
        log(QStringLiteral("mail_inline_image_export_failed"), LogCategory::error,
            {{QStringLiteral("error"), textOf(failure)}});
        if (self)
            m_services.showSheet(ExportSheet::failure, {}, destination->folder);
        co_return std::nullopt;
    }
    co_return Exported{path, destination->folder};
}

QCoro::Task<std::optional<QString>> MailAttachmentFlows::dragFile(MailAttachment attachment)
{
    try {
        // Ids only in the folder names: the mail's and the part's.
        const QString key = QStringLiteral("mail/") + attachment.email.toString(QUuid::WithoutBraces)
            + QLatin1Char('/') + QString::number(attachment.index);
        // The writer keeps its own copy of the function, so it does not reach through this object
        // while the file is being written.
        auto write = m_services.write;
        DragOutFiles::Writer writer = [write, attachment](QString path) { return write(attachment, path); };
        const QString name = fileName(attachment);
        // The key is the same for every drag of one attachment, such as "mail/<id>/2" for index 2,
        // which lets the kept file be found again.
        QString path = co_await dragFiles().writeKept(key, name, writer);
        co_return path;
    } catch (...) {
        log(QStringLiteral("mail_attachment_drag_failed"), LogCategory::error,
            {{QStringLiteral("error"), textOf(std::current_exception())}});
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MailAttachmentFlows::inlineDragFile(QString source)
{
    try {
        const std::optional<QByteArray> bytes = m_services.inlineBytes(source);
        // Thrown to the handler below, so undecodable data is logged and ends in none, just as a
        // failed write does.
        if (!bytes)
            throw MervantaError(QStringLiteral("the image's data does not decode"));
        // The lambda is not a coroutine itself: it passes its bytes by value to writeBytesTask(),
        // whose frame then holds them.
        DragOutFiles::Writer writer = [content = *bytes](QString path) { return writeBytesTask(content, path); };
        const QString name = mailInlineImageName(source, texts()->photo());
        QString path = co_await dragFiles().writeNew(name, writer);
        co_return path;
    } catch (...) {
        log(QStringLiteral("mail_inline_image_drag_failed"), LogCategory::error,
            {{QStringLiteral("error"), textOf(std::current_exception())}});
    }
    co_return std::nullopt;
}

} // namespace mervanta

#include "moc_mail_attachment_flows.cpp"
