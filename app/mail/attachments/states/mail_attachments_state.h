#pragma once

// What the mail views do with attachments and inline images: the reading
// pane's tiles and the composer's chips open them and drag them out as
// files, the reading pane exports all of a mail's attachments at once, and
// a click on an inline image of a body opens it in the image viewer. The
// work is done by MailAttachmentFlows on the router of the view's engine.

#include "app/mail/attachments/engine/mail_attachment_flows.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace mervanta {

class MailAttachmentsState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MailAttachmentsState(QObject* parent = nullptr);
    // Tests give the flows' services.
    MailAttachmentsState(MailAttachmentFlows::Services services, QObject* parent = nullptr);
    ~MailAttachmentsState() override;

    // An attachment as the views carry it: {name, type, email, index, size}.
    Q_INVOKABLE void open(const QVariantMap& attachment);
    Q_INVOKABLE void exportAll(const QVariantList& attachments);
    Q_INVOKABLE void openInlineImage(const QString& source);
    // A drag out of `item` began: the file is written first, then the
    // system's drag carries its URL (copy only). Nothing is dragged when
    // the file cannot be written or `item` went meanwhile.
    Q_INVOKABLE void dragOut(QQuickItem* item, const QVariantMap& attachment);
    Q_INVOKABLE void dragInlineImage(QQuickItem* item, const QString& source);

    MailAttachmentFlows& flows();

    // Opens an attachment in the window of `router` (a pop-out's request
    // lands in the main window).
    static void openInWindow(QObject* router, const MailAttachment& attachment);

    // The attachment of a view's map; none when it is not one.
    static std::optional<MailAttachment> attachmentOf(const QVariantMap& map);

private:
    std::optional<MailAttachmentFlows::Services> m_services;
    std::unique_ptr<MailAttachmentFlows> m_flows;
};

} // namespace mervanta
