#pragma once

#include "app/attachments/engine/export_follower.h"
#include "app/utils/export_paths.h"

#include "api/attachments/attachment.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

class AppLocalizations;
class ExportAttachmentSource;
class ExportJournal;
class ExportPreferences;
class ExportPrompts;
class ExportSheetController;

// Copies attachments out of the encrypted store as plain files and then
// reports the result, opens the file, or hands the files on (on this
// platform: shows them in the file manager). Every export first warns that
// the file will not be encrypted (unless the user turned that off) and
// takes the preferred export folder, or asks for one. Files never overwrite
// anything: each gets a free name, reserved before the core library writes
// it, and released again when the export fails. A file is its owner's alone
// unless the user chose its folder (picked it, or made it the preferred
// one): there it gets the permissions the umask gives. Failures are logged
// and shown on the export sheet.
class AttachmentExporter : public QObject {
    Q_OBJECT

public:
    struct Services {
        ExportPreferences& preferences;
        ExportPrompts& prompts;
        ExportAttachmentSource& source;
        ExportSheetController& sheets;
        // The window's current catalogue.
        std::function<const AppLocalizations&()> localizations;
        // Records the exports that run, so that the next start removes what
        // a killed one left behind; none: nothing is recorded.
        ExportJournal* journal = nullptr;
    };

    explicit AttachmentExporter(Services services, QObject* parent = nullptr);

    // The warning and the folder: the target folder, or nothing when the
    // user stopped. tooBig shows the warning for files too big to open in
    // the app; regularNotice the short warning.
    QCoro::Task<std::optional<QString>> runConfirmations(bool tooBig, bool regularNotice, bool pickDirectory = false);
    // The same questions with who may read the files put in the folder:
    // its owner alone unless the user chose the folder.
    QCoro::Task<std::optional<ExportDestination>> chooseDestination(bool tooBig, bool regularNotice,
                                                                    bool pickDirectory);

    // Exports one attachment; returns once the export has started. With
    // openAfterExport the file is opened with its default program when
    // complete (never a type that can run code: that one is reported as
    // exported instead), otherwise the success sheet names it.
    QCoro::Task<void> exportAttachment(Attachment::Stored attachment, bool openAfterExport, bool regularNotice,
                                       bool tooBig = false);
    // Exports the attachments with these ids side by side into one folder;
    // returns when all have ended. An attachment that is not ready makes the
    // whole result a failure; the others are still exported.
    QCoro::Task<void> exportAttachments(QList<QUuid> ids);
    // Exports one attachment and hands it on; returns once the export has
    // started.
    QCoro::Task<void> shareAttachment(Attachment::Stored attachment);
    // Exports the attachments with these ids and hands on those that
    // succeeded, in id order; a failure sheet only when none did.
    QCoro::Task<void> shareAttachments(QList<QUuid> ids);

    // Opens decrypted bytes with the default program after the same warning
    // (no folder question: the copy goes to the private staging folder).
    // A type that can run code is refused before anything is asked.
    QCoro::Task<void> confirmOpenAttachmentExternally(QString name, QByteArray bytes);

    // The sheets this exporter shows, for the exports a feature runs itself.
    ExportSheetController& sheets() { return m_services.sheets; }

    // Writes the event of a failed export: "path", "fileExists",
    // "directoryExists", "errorType", "error", in this order.
    static void logExportError(const QString& event, const QString& path, const QString& errorType,
                               const QString& error);

private:
    enum class Purpose { save, share };
    // Where the files of an export go, and who may read them.
    using Destination = ExportDestination;

    // Asks the export warning when the preferences want it; true to go on.
    QCoro::Task<bool> confirmExport(const QString& message);
    // A free path in the destination's folder; on failure logs the
    // export's failure event and gives nothing.
    QCoro::Task<std::optional<QString>> reservePath(Destination destination, QString fileName,
                                                    ExportReservations* reserved, Purpose purpose);
    // One attachment exported and awaited: true when complete.
    QCoro::Task<bool> exportOne(Attachment::Stored attachment, QString path, Purpose purpose);
    // The core library starts writing `path`: the journal notes it until
    // exportEnded.
    Stream<ExportProgress> startWriting(const Attachment::Stored& attachment, const QString& path);
    void exportEnded(const QString& path);
    // Logs a failed outcome and removes the file's reservation.
    static void recordFailure(const ExportFollower::Outcome& outcome, const QString& path, Purpose purpose);
    // An export of several, started for one id: its path and its
    // completion (true when the file is complete).
    struct Started {
        QString path;
        QCoro::Task<bool> completion;
    };
    // Looks the attachment up and reserves its name, then starts its export
    // without waiting; nothing when it is not ready or has no free name.
    QCoro::Task<std::optional<Started>> startExport(QUuid id, Destination destination, ExportReservations* reserved,
                                                    Purpose purpose);
    // What a single export does with its complete file (path, folder).
    using Completion = std::function<void(const QString&, const QString&)>;
    // A single export up to its start: the questions, the progress sheet, a
    // free name, then the export followed item by item: `onCompleted` once
    // the file is complete, otherwise the failure is logged and shown.
    QCoro::Task<void> exportSingle(Attachment::Stored attachment, bool tooBig, bool regularNotice, Purpose purpose,
                                   Completion onCompleted);
    // The file is complete: open it, or show where it is when it must not
    // be opened.
    void openExported(const QString& path, const QString& folder);

    Services m_services;
};

} // namespace mervanta
