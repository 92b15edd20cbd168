/*
 * Adds attachment exports to an engine's context from outside the context class. A static
 * initializer registers a wiring function, which sets the process-wide hooks and returns an
 * EngineExports object for the context it is given. The features' flows hold a guarded pointer to
 * a context and reach its exporter through attachmentExporterOf, which builds it on first use. The
 * first EngineExports to find no flows installed puts its own in place and clears them when it is
 * destroyed.
 */
#include "app/shell/engine_exports.h"

#include "api/errors/state_error.h"
#include "app/attachments/engine/attachment_exporter.h"
#include "app/attachments/engine/export_journal.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/attachments/states/view_export_prompts.h"
#include "app/calls/states/call_screen_state.h"
#include "app/contacts/engine/contacts_media.h"
#include "app/core/core_service.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/services/attachment_actions.h"
#include "app/shell/mail_contact_picker_dialog.h"
#include "app/shell/session_export_source.h"
#include "app/shell/theme_export_preferences.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/software_video_preview.h"

#include <QPointer>
#include <QQmlEngine>

namespace mervanta {

namespace {

QCoro::Task<void> exportOneThrough(QPointer<EngineContext> context, Attachment::Stored attachment, bool openAfterwards,
                                   bool tooBig)
{
    // The context is checked when the coroutine starts, before the first suspension. Looking up
    // the exporter may throw StateError, which then reaches whoever awaits the task.
    if (context)
        co_await attachmentExporterOf(*context).exportAttachment(std::move(attachment), openAfterwards, !tooBig, tooBig);
}

QCoro::Task<void> shareOneThrough(QPointer<EngineContext> context, Attachment::Stored attachment)
{
    if (context)
        co_await attachmentExporterOf(*context).shareAttachment(std::move(attachment));
}

QCoro::Task<void> manyThrough(QPointer<EngineContext> context, QList<QUuid> ids, bool share)
{
    // One body serves both list flows: share false exports the ids, true shares them.
    if (!context)
        co_return;
    if (share)
        co_await attachmentExporterOf(*context).shareAttachments(std::move(ids));
    else
        co_await attachmentExporterOf(*context).exportAttachments(std::move(ids));
}

QCoro::Task<std::optional<ExportDestination>> destinationThrough(QPointer<EngineContext> context)
{
    if (!context)
        co_return std::nullopt;
    std::optional<ExportDestination> destination =
        co_await attachmentExporterOf(*context).chooseDestination(false, true, false);
    co_return destination;
}

QCoro::Task<std::optional<ExportDestination>> chosenThrough(QPointer<EngineContext> context, bool tooBig,
                                                           bool pickFolder)
{
    if (!context)
        co_return std::nullopt;
    // tooBig fills the first two arguments with opposite values: tooBig true and pickFolder false
    // give (true, false, false). With both false the result is (false, true, false), the same
    // arguments destinationThrough passes.
    std::optional<ExportDestination> destination =
        co_await attachmentExporterOf(*context).chooseDestination(tooBig, !tooBig, pickFolder);
    co_return destination;
}

void sheetThrough(QPointer<EngineContext> context, ExportSheet sheet, const QString& path, const QString& folder)
{
    if (!context)
        return;
    // Reaching the sheets goes through the exporter, so even a dismissal may build it first, and
    // throws if the engine's views are not loaded.
    ExportSheetController& sheets = attachmentExporterOf(*context).sheets();
    // The flow carries plain strings, with empty meaning absent; the sheets take optionals, so an
    // empty path or folder becomes nullopt.
    const std::optional<QString> file = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    const std::optional<QString> where = folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    // What is passed on depends on the state: exporting uses neither path nor folder, success uses
    // both, failure drops the path. A failure with path "a.pdf" and folder "out" shows the folder
    // alone.
    switch (sheet) {
    case ExportSheet::exporting:
        sheets.show(ExportResultState::exporting);
        break;
    case ExportSheet::success:
        sheets.show(ExportResultState::success, file, where);
        break;
    case ExportSheet::failure:
        sheets.show(ExportResultState::failure, std::nullopt, where);
        break;
    case ExportSheet::dismissed:
        sheets.dismiss();
        break;
    }
}

QCoro::Task<void> openExternallyThrough(QPointer<EngineContext> context, QString name, QByteArray bytes)
{
    if (context)
        co_await attachmentExporterOf(*context).confirmOpenAttachmentExternally(std::move(name), std::move(bytes));
}

// The features' attachment flows, carried out by a window's exporter.
AttachmentActions::Flows flowsOf(QPointer<EngineContext> context)
{
    // Matched to the members of Flows by position, so a new entry has to go where its member is
    // declared. The lambdas that return tasks forward to free coroutines, whose frames keep their
    // own copies of the context pointer and arguments across suspensions. The sheet entry is a
    // plain call that runs to its end at once.
    return {
        [context](Attachment::Stored attachment, bool openAfterwards, bool tooBig) -> QCoro::Task<void> {
            return exportOneThrough(context, std::move(attachment), openAfterwards, tooBig);
        },
        [context](Attachment::Stored attachment) -> QCoro::Task<void> {
            return shareOneThrough(context, std::move(attachment));
        },
        [context](QList<QUuid> ids) -> QCoro::Task<void> { return manyThrough(context, std::move(ids), false); },
        [context](QList<QUuid> ids) -> QCoro::Task<void> { return manyThrough(context, std::move(ids), true); },
        [context]() -> QCoro::Task<std::optional<ExportDestination>> { return destinationThrough(context); },
        [context](QString name, QByteArray bytes) -> QCoro::Task<void> {
            return openExternallyThrough(context, std::move(name), std::move(bytes));
        },
        [context](bool tooBig, bool pickFolder) -> QCoro::Task<std::optional<ExportDestination>> {
            return chosenThrough(context, tooBig, pickFolder);
        },
        [context](ExportSheet sheet, QString path, QString folder) {
            sheetThrough(context, sheet, path, folder);
        },
    };
}

// What the shell wires through an engine's context as it is made: the call
// screen asks its engine's call-window channel, the camera previews of a
// software-drawn window read their frames through the media library
// (opened when the first one needs it), the mail composer's recipient
// picker shows the contacts dashboard in a dialog, and the context gets its
// exports.
std::unique_ptr<QObject> wireContext(EngineContext& context)
{
    // The hooks set here capture nothing and find the context from the object they are given.
    // Setting them again for a second engine therefore installs the same behaviour and does not
    // tie them to the newest context.
    CallScreenState::setMessengerLookup([](QObject* object) -> ChannelMessenger* {
        QQmlEngine* owner = qmlEngine(object);
        EngineContext* found = owner ? EngineContext::of(owner) : nullptr;
        return found ? &found->messenger() : nullptr;
    });
    SoftwareVideoPreview::setFrameWatch([](QObject* videoSink, QObject* watcher, std::function<bool()> wanted,
                                           std::function<void(const QImage&)> onFrame) {
        const ContactsMedia* media = ContactsMedia::get();
        // The empty connection tests as false, which tells the caller that no frames are being
        // watched.
        return media != nullptr ? media->watchFrames(videoSink, watcher, std::move(wanted), std::move(onFrame))
                                : QMetaObject::Connection();
    });
    installMailPickerDialog(&showMailContactPickerDialog);
    // Ownership passes to the caller. attachmentExporterOf later asks the context for this object
    // by its type.
    return std::make_unique<EngineExports>(context);
}

// Every context made once the application library is loaded gets the
// shell's part.
const bool wired = [] {
    // Runs as part of initializing the constant, before code in this file can be reached through
    // an ordinary call from main.
    EngineContext::addExtension(&wireContext);
    return true;
}();

} // namespace

// The exporter comes last so that it is destroyed first, before the preferences, source and
// journal handed to it.
struct EngineExports::Exports {
    ThemeExportPreferences preferences{CoreService::instance().preferences()};
    SessionExportSource source;
    ExportJournal journal;
    std::unique_ptr<AttachmentExporter> exporter;
};

EngineExports::EngineExports(EngineContext& context) : m_context(context)
{
    // The constant matters for its initializer, not its value; naming it here keeps the compiler
    // from reporting it as unused.
    Q_UNUSED(wired);
    // exportOne stands for the whole set: once it is filled, later contexts leave the flows alone
    // and their destructors do not clear them.
    if (!AttachmentActions::flows().exportOne) {
        AttachmentActions::setFlows(flowsOf(QPointer<EngineContext>(&context)));
        m_ownsAttachmentFlows = true;
    }
}

EngineExports::~EngineExports()
{
    // Done in the body, before m_exports is destroyed, so that no new flow can start on an
    // exporter that is going away.
    if (m_ownsAttachmentFlows)
        AttachmentActions::setFlows({});
}

AttachmentExporter& EngineExports::exporter()
{
    // Built on first request, because the engine's QML singletons may not be available when the
    // context is wired. Later calls return the same exporter.
    if (!m_exports) {
        QQmlEngine* engine = m_context.engine();
        auto* prompts = engine->singletonInstance<ViewExportPrompts*>(
            qmlTypeId("Mervanta.Attachments", 1, 0, "ExportPrompts"));
        auto* sheets = engine->singletonInstance<ExportSheetController*>(
            qmlTypeId("Mervanta.Attachments", 1, 0, "ExportSheets"));
        // Thrown before anything is stored, so a call made once the views are loaded starts
        // afresh.
        if (!prompts || !sheets)
            throw StateError(QStringLiteral("The engine has not loaded the application's views"));
        // Filled in a local and moved into the member at the end, so an exception on the way
        // leaves no half-built exports behind. The move does not change the address of the
        // preferences, source or journal.
        auto exports = std::make_unique<Exports>();
        ThemeExportPreferences* preferences = &exports->preferences;
        sheets->setExportLocation([preferences] { return preferences->exportLocation(); });
        // The callback keeps the scope and asks it for the catalogue at each call, so it follows
        // the scope when its catalogue changes.
        LocalizationScope* l10n = m_context.localizationScope();
        exports->exporter = std::make_unique<AttachmentExporter>(
            AttachmentExporter::Services{exports->preferences, *prompts, exports->source, *sheets,
                                         [l10n]() -> const AppLocalizations& { return l10n->catalogue(); },
                                         &exports->journal});
        m_exports = std::move(exports);
    }
    return *m_exports->exporter;
}

AttachmentExporter& attachmentExporterOf(EngineContext& context)
{
    // The return type is a reference, so a context without the extension is reported by an
    // exception instead of null.
    EngineExports* exports = context.extension<EngineExports>();
    if (!exports)
        throw StateError(QStringLiteral("The engine's context has no exports"));
    return exports->exporter();
}

} // namespace mervanta

#include "moc_engine_exports.cpp"
