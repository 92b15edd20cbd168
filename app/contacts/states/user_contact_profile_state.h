#pragma once

// The user's own profile page: the display name (saved as typed when the
// field loses the focus and when the page closes), the two aliases, each
// set once only after a confirmation and read-only from then on, the
// identity and security rows, and the account deletion request by mail to
// the configured support address.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/profile.h"
#include "api/messaging/aliases.h"
#include "api/messaging/set_alias_result.h"
#include "app/widgets/action_result_state.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

class AppLocalizations;

// The initials text of the own header: the name without surrounding blanks
// and without "(" and ")", split at runs of blanks: "?" for no parts, the
// first character for one, the first characters of the first two parts
// for more; upper-cased.
QString userProfileInitials(const QString& name);

// The account deletion request: a mailto link to `address` with the subject
// "Request Account Termination" and the uid text as its body, blanks and
// reserved characters percent-encoded.
QUrl accountDeletionLink(const QString& address, const QString& uidText);

// The failure sheet text of an alias save's result.
QString aliasErrorText(SetAliasResult result, bool handle, const AppLocalizations& texts);

// The user's own contact as the page reads it.
struct OwnContact {
    QString uid;
    Profile profile;
    QString mainAlias;
    QStringList aliases;
    QString certificate;
};

class UserContactProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY contactChanged)
    // The shown name: the display name, else the main alias.
    Q_PROPERTY(QString name READ name NOTIFY contactChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY contactChanged)
    Q_PROPERTY(QString aliasesText READ aliasesText NOTIFY contactChanged)
    Q_PROPERTY(QString certificate READ certificate NOTIFY contactChanged)
    // The name field: its text and whether it has the focus.
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(bool nameFocused READ nameFocused WRITE setNameFocused NOTIFY nameTextChanged)
    // The alias fields' texts, focus, and what the core reported last
    // (empty: unset, so the field is editable).
    Q_PROPERTY(QString handleText READ handleText WRITE setHandleText NOTIFY aliasesChanged)
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY aliasesChanged)
    Q_PROPERTY(bool handleFocused MEMBER m_handleFocused NOTIFY aliasesChanged)
    Q_PROPERTY(bool emailFocused MEMBER m_emailFocused NOTIFY aliasesChanged)
    Q_PROPERTY(bool handleEditable READ handleEditable NOTIFY aliasesChanged)
    Q_PROPERTY(bool emailEditable READ emailEditable NOTIFY aliasesChanged)
    // The confirm buttons: editable, and a trimmed text that is new.
    Q_PROPERTY(bool showHandleConfirm READ showHandleConfirm NOTIFY aliasesChanged)
    Q_PROPERTY(bool showEmailConfirm READ showEmailConfirm NOTIFY aliasesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString supportAddress READ supportAddress WRITE setSupportAddress NOTIFY supportAddressChanged)

public:
    struct Hooks {
        std::function<StreamSubscription(std::function<void(OwnContact)>)> followUserContact;
        std::function<StreamSubscription(std::function<void(Aliases)>)> followAliases;
        // Sends the profile and waits for its first item.
        std::function<QCoro::Task<void>(Profile)> setProfile;
        std::function<Stream<SetAliasResult>(QString)> setHandle;
        std::function<Stream<SetAliasResult>(QString)> setEmail;
        std::function<void(const QString& text, ActionResultState state)> sheet;
        // Opens the link in the default mail program: whether it could.
        std::function<bool(const QUrl& link)> openUrl;
    };

    // The support address of the build's configuration (empty: none).
    static QString configuredSupportAddress();

    explicit UserContactProfileState(QObject* parent = nullptr);
    // A changed display name is saved as the page goes.
    ~UserContactProfileState() override;

    // Tests set the hooks, then start.
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Follows the own contact and the aliases of the signed-in session.
    Q_INVOKABLE void start();

    bool loaded() const { return m_contact.has_value(); }
    QString name() const;
    QString initials() const { return userProfileInitials(name()); }
    QString aliasesText() const { return m_contact ? m_contact->aliases.join(QLatin1Char('\n')) : QString(); }
    QString certificate() const { return m_contact ? m_contact->certificate : QString(); }
    QString nameText() const { return m_nameText; }
    void setNameText(const QString& text);
    bool nameFocused() const { return m_nameFocused; }
    // Losing the focus saves a changed name.
    void setNameFocused(bool focused);
    QString handleText() const { return m_handleText; }
    void setHandleText(const QString& text);
    QString emailText() const { return m_emailText; }
    void setEmailText(const QString& text);
    QString currentHandle() const { return m_currentHandle; }
    QString currentEmail() const { return m_currentEmail; }
    bool handleEditable() const { return m_currentHandle.isEmpty(); }
    bool emailEditable() const { return m_currentEmail.isEmpty(); }
    bool showHandleConfirm() const;
    bool showEmailConfirm() const;
    bool busy() const { return m_busy; }
    QString supportAddress() const { return m_supportAddress; }
    void setSupportAddress(const QString& address);

    // The confirmation of the handle or e-mail alias was answered yes.
    Q_INVOKABLE void saveHandle();
    Q_INVOKABLE void saveEmail();
    // "Delete Account": the mail to the support address.
    Q_INVOKABLE void requestAccountDeletion();
    // A read-only alias's copy button.
    Q_INVOKABLE void copyToClipboard(const QString& text);
    // Saves the display name when the field's text differs from the name
    // put into it last (nothing before the first own contact).
    Q_INVOKABLE void saveNameIfChanged();

signals:
    void contactChanged();
    void nameTextChanged();
    void aliasesChanged();
    void busyChanged();
    void supportAddressChanged();

private:
    void takeContact(const OwnContact& contact);
    void takeAliases(const Aliases& aliases);
    QCoro::Task<void> runSave(bool handle);
    void setBusy(bool busy);

    Hooks m_hooks;
    std::optional<OwnContact> m_contact;
    QString m_nameText;
    QString m_lastPutName;
    bool m_nameFocused = false;
    QString m_handleText;
    QString m_emailText;
    bool m_handleFocused = false;
    bool m_emailFocused = false;
    QString m_currentHandle;
    QString m_currentEmail;
    bool m_busy = false;
    bool m_handleRunning = false;
    bool m_emailRunning = false;
    QString m_supportAddress;
    StreamSubscription m_contactStream;
    StreamSubscription m_aliasStream;
};

// The scroll reset shared by every own-profile page: the shell calls
// scrollToTop() when the settings entry of the wide side panel is chosen,
// and each shown page jumps to its top when the count changes.
class UserContactProfileScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static UserContactProfileScroll& instance();
    static UserContactProfileScroll* create(QQmlEngine*, QJSEngine*);

    int count() const { return m_count; }
    Q_INVOKABLE void scrollToTop();

signals:
    void countChanged();

private:
    UserContactProfileScroll() = default;
    int m_count = 0;
};

} // namespace mervanta
