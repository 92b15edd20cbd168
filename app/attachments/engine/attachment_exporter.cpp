/*
 * Exports stored attachments to a folder for saving, sharing or opening, and shows the progress
 * and result on a sheet. The export methods share one path: choose a destination, reserve a file
 * name in it, then start writing and follow the progress stream to its outcome. Batches await one
 * task per attachment, while a single export hands its stream to a follower and ends through a
 * callback. The optional journal is told when writing starts and when it ends, and a failed export
 * is logged and gives up its reserved name. Opening bytes externally skips the export but uses the
 * same confirmation.
 */
#include "app/attachments/engine/attachment_exporter.h"

#include "app/utils/desktop_files.h"
#include "app/attachments/engine/export_attachment_source.h"
#include "app/attachments/engine/export_journal.h"
#include "app/attachments/engine/export_preferences.h"
#include "app/attachments/engine/export_prompts.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/utils/formatters.h"
#include "app/utils/launcher_types.h"
#include "app/services/open_attachment.h"
#include "app/services/refused_attachment_type_error.h"
#include "app/utils/utils_event_log.h"

#include "api/async/detached_task.h"
#include "app_localizations.h"

#include <QFileInfo>
#include <QPointer>

#include <vector>

namespace mervanta {

namespace {

QString failedEvent(bool share)
{
    return share ? QStringLiteral("export_for_share_failed") : QStringLiteral("export_failed");
}

QString streamErrorEvent(bool share)
{
    return share ? QStringLiteral("export_for_share_stream_error") : QStringLiteral("export_stream_error");
}

} // namespace

AttachmentExporter::AttachmentExporter(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

void AttachmentExporter::logExportError(const QString& event, const QString& path, const QString& errorType,
                                        const QString& error)
{
    // isFile() is false for a missing path and also for a folder; the second check looks at the
    // folder that should contain the file. Together they tell a vanished folder from a file that
    // was never made.
    const QFileInfo file(path);
    UtilsEventLog::log(event, LogCategory::error, QStringLiteral("export"),
                       {{QStringLiteral("path"), path},
                        {QStringLiteral("fileExists"), file.isFile()},
                        {QStringLiteral("directoryExists"), QFileInfo(file.path()).isDir()},
                        {QStringLiteral("errorType"), errorType},
                        {QStringLiteral("error"), error}});
}

void AttachmentExporter::recordFailure(const ExportFollower::Outcome& outcome, const QString& path, Purpose purpose)
{
    const bool share = purpose == Purpose::share;
    // A broken stream has its own event name, and so does sharing: a stream failure while sharing
    // logs "export_for_share_stream_error", any other failure while saving "export_failed".
    const QString event =
        outcome.kind == ExportFollower::Outcome::Kind::streamFailed ? streamErrorEvent(share) : failedEvent(share);
    // Logged before the reservation is released, so the recorded file state is the one from before
    // the release.
    logExportError(event, path, outcome.errorType(), outcome.errorText());
    releaseExportReservation(path);
}

QCoro::Task<bool> AttachmentExporter::confirmExport(const QString& message)
{
    // Once the user has turned the question off, this agrees at once without showing a prompt.
    if (!m_services.preferences.exportAttachmentConfirmationRequired()) {
        co_return true;
    }
    const AppLocalizations& l = m_services.localizations();
    // The callback below captures this pointer rather than the exporter, so it depends only on the
    // preferences still existing when the prompt calls it. The setter is a task and the callback
    // is not a coroutine, hence the detached start.
    ExportPreferences* preferences = &m_services.preferences;
    // A co_await stands alone with named arguments: g++ 12 destroys
    // converted temporaries of a co_await expression twice, and leaks the
    // frame awaited inside a condition.
    ExportPrompts::Confirmation confirmation{l.exportAttachmentConfirmation(), message, l.confirm(), l.cancel(),
                                             l.dontShowAgain(), [preferences](bool required) {
                                                 DetachedTask::start(
                                                     preferences->setExportAttachmentConfirmationRequired(required));
                                             }};
    const bool confirmed = co_await m_services.prompts.confirm(std::move(confirmation));
    co_return confirmed;
}

QCoro::Task<std::optional<QString>> AttachmentExporter::runConfirmations(bool tooBig, bool regularNotice,
                                                                          bool pickDirectory)
{
    // Keeps the folder alone; the file mode that belongs to the destination is not passed on to
    // this caller.
    const std::optional<Destination> destination = co_await chooseDestination(tooBig, regularNotice, pickDirectory);
    if (!destination) {
        co_return std::nullopt;
    }
    co_return destination->folder;
}

QCoro::Task<std::optional<ExportDestination>> AttachmentExporter::chooseDestination(bool tooBig, bool regularNotice,
                                                                                   bool pickDirectory)
{
    // With neither flag set nothing is asked. With both set, the message about the size wins over
    // the regular notice.
    if (tooBig || regularNotice) {
        const AppLocalizations& l = m_services.localizations();
        const QString message = tooBig ? l.attachmentMustBeExported() : l.exportAttachmentNoticeShort();
        const bool confirmed = co_await confirmExport(message);
        if (!confirmed) {
            co_return std::nullopt;
        }
    }
    const QString location = m_services.preferences.exportLocation();
    // An explicit request to pick a folder overrides the stored location, and an empty location
    // leaves no other choice. Cancelling the picker cancels the whole export, like declining the
    // confirmation.
    if (pickDirectory || location.isEmpty()) {
        const std::optional<QString> picked = co_await m_services.prompts.pickDirectory();
        if (!picked) {
            co_return std::nullopt;
        }
        co_return Destination{*picked, ExportFileMode::userDefault};
    }
    // A location in use that is not marked as chosen gets files only their owner can access; a
    // chosen or freshly picked folder gets the user's default mode.
    const ExportFileMode mode =
        m_services.preferences.exportLocationChosen() ? ExportFileMode::userDefault : ExportFileMode::ownerOnly;
    co_return Destination{location, mode};
}

QCoro::Task<std::optional<QString>> AttachmentExporter::reservePath(Destination destination, QString fileName,
                                                                     ExportReservations* reserved, Purpose purpose)
{
    // A failure ends here as an empty result, so callers need to test only the optional and the
    // error is already logged. No path was obtained, so there is no reservation to release.
    try {
        QString path = co_await availableExportPath(destination.folder, fileName, reserved, destination.mode);
        co_return path;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The final name is not known at this point, so the log shows the folder with the cleaned
        // form of the requested name.
        logExportError(failedEvent(purpose == Purpose::share),
                       QStringLiteral("%1/%2").arg(destination.folder, safeExportFileName(fileName)),
                       failureTypeName(failure), failureText(failure));
    }
    co_return std::nullopt;
}

Stream<ExportProgress> AttachmentExporter::startWriting(const Attachment::Stored& attachment, const QString& path)
{
    // Noted before the source is asked to write, so the journal knows the path from the start.
    // Each started() needs a matching exportEnded(), also when exportTo() throws.
    if (m_services.journal != nullptr) {
        m_services.journal->started(path);
    }
    return m_services.source.exportTo(attachment, path);
}

void AttachmentExporter::exportEnded(const QString& path)
{
    if (m_services.journal != nullptr) {
        m_services.journal->ended(path);
    }
}

QCoro::Task<bool> AttachmentExporter::exportOne(Attachment::Stored attachment, QString path, Purpose purpose)
{
    ExportFollower::Outcome outcome;
    // An exception from starting the export and one from awaiting it both become a stream failure,
    // so the clean-up below runs either way and the task yields false instead of throwing.
    try {
        Stream<ExportProgress> progress = startWriting(attachment, path);
        outcome = co_await ExportFollower::outcomeOf(std::move(progress));
    } catch (...) {
        outcome = {ExportFollower::Outcome::Kind::streamFailed, {}, std::current_exception()};
    }
    if (!outcome.succeeded()) {
        recordFailure(outcome, path, purpose);
    }
    exportEnded(path);
    co_return outcome.succeeded();
}

QCoro::Task<std::optional<AttachmentExporter::Started>> AttachmentExporter::startExport(QUuid id,
                                                                                    Destination destination,
                                                                                    ExportReservations* reserved,
                                                                                    Purpose purpose)
{
    std::optional<Attachment> state;
    try {
        state = co_await m_services.source.currentState(id);
    } catch (...) {
        // A look-up that fails counts like an attachment that is not ready.
        state.reset();
    }
    // An attachment that is unknown or not yet stored gives an empty result, which a save counts
    // as a failure and a share leaves out.
    const Attachment::Stored* stored = state ? state->stored() : nullptr;
    if (stored == nullptr) {
        co_return std::nullopt;
    }
    const Attachment::Stored attachment = *stored;
    const std::optional<QString> path = co_await reservePath(destination, attachment.metadata.name, reserved, purpose);
    if (!path) {
        co_return std::nullopt;
    }
    // QCoro tasks run as soon as they are called, so writing is already under way when this
    // returns; the task kept in the result only reports the end.
    co_return Started{*path, exportOne(attachment, *path, purpose)};
}

QCoro::Task<void> AttachmentExporter::exportAttachments(QList<QUuid> ids)
{
    const std::optional<Destination> destination = co_await chooseDestination(false, true, false);
    if (!destination) {
        co_return;
    }
    m_services.sheets.show(ExportResultState::exporting);
    // Names are chosen one after the other; the exports run side by side.
    ExportReservations reserved;
    // Starts as true and is cleared by an attachment that could not be started or by a failed
    // export.
    bool allSucceeded = true;
    std::vector<QCoro::Task<bool>> running;
    for (const QUuid& id : ids) {
        std::optional<Started> started = co_await startExport(id, *destination, &reserved, Purpose::save);
        if (started) {
            running.push_back(std::move(started->completion));
        } else {
            allSucceeded = false;
        }
    }
    for (const auto& completion : running) {
        // Awaited before it is combined: putting the co_await behind the && would stop waiting for
        // the remaining exports after the first failure, and the result would appear while they
        // still run.
        const bool succeeded = co_await completion;
        allSucceeded = allSucceeded && succeeded;
    }
    m_services.sheets.show(allSucceeded ? ExportResultState::success : ExportResultState::failure, std::nullopt,
                           destination->folder);
}

QCoro::Task<void> AttachmentExporter::shareAttachments(QList<QUuid> ids)
{
    const std::optional<Destination> destination = co_await chooseDestination(false, true, false);
    if (!destination) {
        co_return;
    }
    m_services.sheets.show(ExportResultState::exporting);
    ExportReservations reserved;
    std::vector<Started> running;
    for (const QUuid& id : ids) {
        std::optional<Started> started = co_await startExport(id, *destination, &reserved, Purpose::share);
        if (started) {
            running.push_back(std::move(*started));
        }
    }
    QStringList exported;
    // Waits in the order of the ids, so the shared list keeps that order whichever export finishes
    // first.
    for (const Started& started : running) {
        const bool completed = co_await started.completion;
        if (completed) {
            exported << started.path;
        }
    }
    // One finished file is enough to share; the failure sheet appears only when none was exported.
    // With two of three done, those two are shared and the third is only logged.
    if (exported.isEmpty()) {
        m_services.sheets.show(ExportResultState::failure);
        co_return;
    }
    m_services.sheets.dismiss();
    co_await DesktopFiles::instance().shareFiles(exported);
}

QCoro::Task<void> AttachmentExporter::exportAttachment(Attachment::Stored attachment, bool openAfterExport,
                                                       bool regularNotice, bool tooBig)
{
    // The export can outlast this object, because the follower calls back after this coroutine has
    // returned. The guarded pointer turns null when the exporter is destroyed, and the callback
    // then does nothing.
    QPointer<AttachmentExporter> self(this);
    Completion completion = [self, openAfterExport](const QString& path, const QString& folder) {
        if (!self) {
            return;
        }
        if (openAfterExport) {
            self->m_services.sheets.dismiss();
            self->openExported(path, folder);
        } else {
            self->m_services.sheets.show(ExportResultState::success, path, folder);
        }
    };
    co_await exportSingle(std::move(attachment), tooBig, regularNotice, Purpose::save, std::move(completion));
}

QCoro::Task<void> AttachmentExporter::shareAttachment(Attachment::Stored attachment)
{
    QPointer<AttachmentExporter> self(this);
    Completion completion = [self](const QString& path, const QString& /*folder*/) {
        if (!self) {
            return;
        }
        self->m_services.sheets.dismiss();
        // The completion callback cannot await, so sharing runs as a detached task.
        DetachedTask::start(DesktopFiles::instance().shareFiles({path}));
    };
    co_await exportSingle(std::move(attachment), false, true, Purpose::share, std::move(completion));
}

QCoro::Task<void> AttachmentExporter::exportSingle(Attachment::Stored attachment, bool tooBig, bool regularNotice,
                                                   Purpose purpose, Completion onCompleted)
{
    const std::optional<Destination> chosen = co_await chooseDestination(tooBig, regularNotice, false);
    if (!chosen) {
        co_return;
    }
    const Destination destination = *chosen;
    const QString folder = destination.folder;
    m_services.sheets.show(ExportResultState::exporting);
    // Only one name is chosen here, so there is no set of reservations to share with other
    // exports, as the batches have.
    const std::optional<QString> reserved =
        co_await reservePath(destination, attachment.metadata.name, nullptr, purpose);
    if (!reserved) {
        m_services.sheets.show(ExportResultState::failure);
        co_return;
    }
    const QString path = *reserved;
    QPointer<AttachmentExporter> self(this);
    // Holds everything by value, since it may run after this coroutine's frame is gone. The
    // journal and the sheet need the exporter and are skipped without it; logging the failure and
    // releasing the name do not, so they happen in any case.
    auto onOutcome = [self, path, folder, purpose, onCompleted = std::move(onCompleted)](
                         const ExportFollower::Outcome& outcome) {
        if (self) {
            self->exportEnded(path);
        }
        if (outcome.succeeded()) {
            onCompleted(path, folder);
            return;
        }
        recordFailure(outcome, path, purpose);
        if (self) {
            self->m_services.sheets.show(ExportResultState::failure);
        }
    };
    // Declared outside the try so that it can be moved into the follower afterwards; only a
    // failure to start is caught below.
    Stream<ExportProgress> progress;
    try {
        progress = startWriting(attachment, path);
    } catch (...) {
        // Takes the same route as a failure during writing, which also closes the journal entry
        // that startWriting() may already have made.
        onOutcome(ExportFollower::Outcome{ExportFollower::Outcome::Kind::streamFailed, {}, std::current_exception()});
        co_return;
    }
    // Each item is handled as it arrives; this returns once the export runs.
    ExportFollower::follow(std::move(progress), std::move(onOutcome));
}

void AttachmentExporter::openExported(const QString& path, const QString& folder)
{
    if (LauncherTypes::isExecutableOrLauncherFile(path)) {
        // Exported, but not run: the sheet says where the file is.
        m_services.sheets.show(ExportResultState::success, path, folder);
        return;
    }
    const QString target = path;
    // The path is a parameter, not a capture: the coroutine frame copies parameters, whereas
    // captures would vanish with the temporary lambda at the end of this statement. An error on
    // opening is only logged, as the export itself succeeded.
    DetachedTask::start([](QString file) -> QCoro::Task<void> {
        const DesktopFiles::OpenResult result = co_await DesktopFiles::instance().openFile(file);
        if (!result.succeeded()) {
            logExportError(QStringLiteral("export_open_failed"), file, QStringLiteral("String"),
                           result.typeName() + QStringLiteral(": ") + result.message);
        }
    }(target));
}

QCoro::Task<void> AttachmentExporter::confirmOpenAttachmentExternally(QString name, QByteArray bytes)
{
    // Judged by the name and at most the first 4096 bytes, before any question is put to the user.
    if (LauncherTypes::isExecutableOrLauncher(name, bytes.left(4096))) {
        // The caller shows the error's text: it tells the user to export.
        throw RefusedAttachmentTypeError(name, m_services.localizations().attachmentOpenRefused(shownFileName(name)));
    }
    // A named local, because confirmExport() takes its message by reference and the string must
    // outlive the wait.
    const QString notice = m_services.localizations().exportAttachmentNoticeShort();
    const bool confirmed = co_await confirmExport(notice);
    if (!confirmed) {
        co_return;
    }
    co_await openAttachmentExternally(name, bytes);
}

} // namespace mervanta

#include "moc_attachment_exporter.cpp"
