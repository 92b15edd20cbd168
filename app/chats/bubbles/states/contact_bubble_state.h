#pragma once

#include "app/routing/app_router.h"
#include "app/services/add_contact_result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {


// A contact card shared in the chat: a click adds the person (unless they
// are a contact already, or the user) and opens the conversation with them
// in place of this chat. A refusal or an error shows the failure sheet and
// the card stays; a click while one runs does nothing.
class ContactBubbleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString alias MEMBER m_alias NOTIFY aliasChanged)
    Q_PROPERTY(mervanta::AppRouter* router MEMBER m_router NOTIFY routerChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Resolves and adds the alias (the contact service's, screen "chat").
    using Resolve = std::function<QCoro::Task<AddContactResult>(QString alias)>;
    // Goes to a location (the router's, unless replaced).
    using Navigate = std::function<void(QString location)>;

    explicit ContactBubbleState(QObject* parent = nullptr);

    void setResolve(Resolve resolve) { m_resolve = std::move(resolve); }
    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void open();
    QCoro::Task<void> openConversation();

signals:
    void aliasChanged();
    void routerChanged();
    void busyChanged();
    // The failure sheet was shown with this text.
    void failed(const QString& message);

private:
    void setBusy(bool busy);
    void fail(const QString& message);

    QString m_alias;
    QPointer<AppRouter> m_router;
    bool m_busy = false;
    Resolve m_resolve;
    Navigate m_navigate;
};

} // namespace mervanta
