#pragma once

// The profile route's host: follows the partner's contact (by the route's
// uid, on the session's write-only contact list) and hands each snapshot
// to the header and the profile body. A uid that names no identifier, a
// missing session or a failing contact stream is logged and kept as the
// page's error, which the page shows in place of the profile.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "app/routing/app_router.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {

class ContactProfileState;
class ProfileInfoState;

class ProfilePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY contactChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    // Why no contact can be shown; empty while there is no such failure.
    Q_PROPERTY(QString error READ error NOTIFY contactChanged)

public:
    explicit ProfilePageState(QObject* parent = nullptr);
    ~ProfilePageState() override;

    QString uid() const { return m_uid; }
    void setUid(const QString& uid);
    bool loaded() const { return m_contact.has_value(); }
    QString error() const { return m_error; }
    bool isGroup() const;
    // The latest snapshot of the partner.
    std::optional<Contact> contact() const { return m_contact; }

    // The header is made once, from the first snapshot.
    Q_INVOKABLE void setUpHeader(mervanta::ProfileInfoState* header) const;
    // The body reads every snapshot.
    Q_INVOKABLE void showIn(mervanta::ContactProfileState* profile) const;
    // The mute switch: sends the command and waits for its first item; the
    // change is logged with the profile's screen name.
    Q_INVOKABLE void setMuted(bool muted, const QString& screen = QStringLiteral("contact_profile"));
    // The header's Call: calls the contact through the calling service,
    // without waiting (a failure reaches the global error handling).
    Q_INVOKABLE void call() const;
    // The header's Share: the contact picker chooses the conversations that
    // receive the contact (ContactService.shareContact).
    Q_INVOKABLE void share(mervanta::AppRouter* router);

    // Where the contact is followed (the session's contact list unless set;
    // tests set it before the uid).
    using ContactSource = std::function<Stream<Contact>(const Uid& uid)>;
    void setContactSource(ContactSource source) { m_source = std::move(source); }

signals:
    void uidChanged();
    void contactChanged();
    void mutedSet(bool muted);

private:
    void fail(const QString& error);

    QString m_uid;
    std::optional<Contact> m_contact;
    QString m_error;
    ContactSource m_source;
    StreamSubscription m_stream;
};

} // namespace mervanta
