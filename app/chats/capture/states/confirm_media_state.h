#pragma once

// The picture and video confirmation pages: the captured file is sent into
// the contact's conversation, unchanged while HD is on (the default) or
// handed over for compression, as a reply when the camera had a reply
// target. Send logs first, shows the sending state while the send runs and,
// once the send completed, deletes the file and closes the page; a send
// that throws keeps the page and the file and passes the failure on. Back
// deletes the file and puts the camera page for the same contact, without
// reply target, in the page's place. A page without a contact cannot send,
// and its Back opens "/camera".

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "app/routing/route_page.h"
#include "app/services/attachment_sending.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

class ConfirmMediaState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::RoutePage* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY routeChanged)
    // The captured file as a URL for the preview.
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY routeChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY routeChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY routeChanged)
    Q_PROPERTY(bool hd READ hd NOTIFY hdChanged)
    Q_PROPERTY(QColor hdIconColor READ hdIconColor NOTIFY hdChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    enum class Kind { Image, Video };
    Q_ENUM(Kind)

    // Sends one file into the contact's conversation and returns when the
    // send has completed; throws when it has not.
    using Send = std::function<QCoro::Task<void>(StagedFile file, Uid contact, std::optional<ConversationItem> replyTo)>;

    static inline const QColor hdOnColor = QColor::fromRgba(0xFFEB6212);
    static inline const QColor hdOffColor = QColor::fromRgba(0xFF81807F);

    explicit ConfirmMediaState(QObject* parent = nullptr);

    RoutePage* route() const { return m_route; }
    void setRoute(RoutePage* route);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    // What the route gives, set directly (tests).
    void setPage(QString file, std::optional<Uid> contact, std::optional<ConversationItem> replyTo);
    void setSend(Send send) { m_send = std::move(send); }

    QUrl fileUrl() const;
    const QString& filePath() const { return m_file; }
    const std::optional<Uid>& contact() const { return m_contact; }
    bool canSend() const { return m_contact.has_value(); }
    bool hd() const { return m_hd; }
    QColor hdIconColor() const { return m_hd ? hdOnColor : hdOffColor; }
    bool sending() const { return m_sending; }

    Q_INVOKABLE void toggleHd();
    Q_INVOKABLE void send();
    // The send as a task (tests): ends when the send has, failures included.
    QCoro::Task<void> sendFile();
    Q_INVOKABLE void back();

    // The sending operation over the signed-in session.
    static Send sessionSend();

signals:
    void routeChanged();
    void hdChanged();
    void sendingChanged();
    // The page closes (after a send) or gives way to the camera (Back).
    void closed();
    void replacedByCamera(const QString& location);

private:
    void setSending(bool sending);
    void log(const char* event) const;

    QPointer<RoutePage> m_route;
    Kind m_kind = Kind::Image;
    QString m_file;
    std::optional<Uid> m_contact;
    std::optional<ConversationItem> m_replyTo;
    bool m_hd = true;
    bool m_sending = false;
    Send m_send;
};

} // namespace mervanta
