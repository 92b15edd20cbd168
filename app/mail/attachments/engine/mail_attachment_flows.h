#pragma once

// Opening, exporting, sharing and dragging out the attachments of mail and
// the inline images of mail bodies. Pictures, videos and PDF documents up
// to the in-memory limit open in the in-app viewers; everything else, and
// anything larger, is exported to a folder and opened there with its
// default program; programs, scripts and launchers are never opened: they
// are exported and their folder is shown. Exported files leave the
// encrypted store, so every export runs the export questions first, gets a
// free name created exclusively inside the chosen folder, and reports on
// the export sheet. Failures end in a notice or the failure sheet, never
// with the caller.

#include "app/core/log_service.h"
#include "app/mail/attachments/engine/mail_attachment_files.h"
#include "app/mail/engine/mail_models.h"
#include "app/routing/media_viewer_extra.h"
#include "app/services/attachment_actions.h"
#include "app/utils/desktop_files.h"
#include "app/utils/export_paths.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;
class DragOutFiles;

class MailAttachmentFlows : public QObject {
    Q_OBJECT

public:
    // What the flows act through; platformServices() the application's.
    struct Services {
        // The export questions (AttachmentActions::chooseDestination).
        std::function<QCoro::Task<std::optional<ExportDestination>>(bool tooBig, bool pickFolder)> chooseDestination;
        std::function<void(ExportSheet sheet, QString path, QString folder)> showSheet;
        // The attachment's bytes, and the attachment written to a path
        // (MailStore::readAttachment, exportAttachment).
        std::function<QCoro::Task<QByteArray>(MailAttachment)> read;
        std::function<QCoro::Task<void>(MailAttachment, QString path)> write;
        // A media type parsed (mailParsedType), or none.
        std::function<std::optional<MailMediaType>(QString type)> parseType;
        // The decoded bytes of an inline image's data URI, or none.
        std::function<std::optional<QByteArray>(QString source)> inlineBytes;
        std::function<QCoro::Task<DesktopFiles::OpenResult>(QString path)> openFile;
        std::function<void(QString folder)> openFolder;
        // Opens a viewer route with its extra; false when there is no router.
        std::function<bool(QString route, MediaViewerExtra extra)> showViewer;
        // A short notice where the screen shows one.
        std::function<void(QString text)> notice;
        std::function<std::shared_ptr<const AppLocalizations>()> catalogue;
        DragOutFiles* dragFiles = nullptr;
    };

    // An exported file and the folder it is in.
    struct Exported {
        QString path;
        QString folder;
    };

    explicit MailAttachmentFlows(Services services, QObject* parent = nullptr);

    // The application's services; `router` opens the viewers and its
    // engine's catalogue gives the texts.
    static Services platformServices(QObject* router);

    // Opens an attachment: a viewer, or export and open.
    QCoro::Task<void> open(MailAttachment attachment);
    // Every attachment of a mail into one picked folder.
    QCoro::Task<void> exportAll(QList<MailAttachment> attachments);
    // Exports one attachment and names it on the success sheet.
    QCoro::Task<void> exportAndShow(MailAttachment attachment);
    // Exports one attachment and shows its folder in the file manager.
    QCoro::Task<void> share(MailAttachment attachment);

    // Opens an inline image of a mail body in the image viewer.
    QCoro::Task<void> openInlineImage(QString source);

    // The file a drag out of an attachment carries: written once in the
    // private staging folder, the same file for every later drag of it;
    // none when it cannot be written (logged).
    QCoro::Task<std::optional<QString>> dragFile(MailAttachment attachment);
    // The same for an inline image: a new file for every drag.
    QCoro::Task<std::optional<QString>> inlineDragFile(QString source);

    // The file name of an attachment, with this catalogue's fallback.
    QString fileName(const MailAttachment& attachment) const;

private:
    // The export questions, the sheet, a free name, the write: the file,
    // or none when stopped or failed (the failure sheet shows then).
    QCoro::Task<std::optional<Exported>> exportOne(MailAttachment attachment, bool tooBig);
    QCoro::Task<void> exportAndOpen(MailAttachment attachment, bool tooBig);
    QCoro::Task<void> openExported(Exported file);
    QCoro::Task<std::optional<Exported>> exportInline(QByteArray bytes, QString name);
    // What a viewer's export and share actions write: an attachment, or an
    // inline image's bytes under its name.
    struct ExportSource {
        std::optional<MailAttachment> attachment;
        QByteArray bytes;
        QString name;
    };
    // The viewer's extra: export names the file on the success sheet,
    // share shows its folder.
    MediaViewerExtra viewerExtra(QByteArray bytes, QString name, ExportSource source);
    static QCoro::Task<void> exportFromViewer(QPointer<MailAttachmentFlows> self, ExportSource source, bool share);
    std::shared_ptr<const AppLocalizations> texts() const;
    static void log(const QString& event, LogCategory category, const OrderedJsonMap& details = {});
    DragOutFiles& dragFiles() const;

    Services m_services;
};

} // namespace mervanta
