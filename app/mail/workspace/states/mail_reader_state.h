#pragma once

// The state of the reading pane: the open conversation of a folder with its
// mails newest first (the newest expanded), each with its sender line, its
// header fields (Bcc and delivery marks only on the user's own mail), the
// actions it offers and its body from the store's cache; the inline reply
// anchored to the conversation; replying, replying to all and forwarding
// (a reply already being written in the conversation is shown again
// instead of a second one), bringing back a reply draft saved in the
// thread as its inline reply; the call and chat buttons, which leave for a
// contact's conversation (a call to one of several contacts goes through
// the call picker); marking the opened conversation read while the pane is
// active. (The thread on screen is reported to the notifications
// plug-in by the workspace alone.)

#include "app/mail/engine/mail_compose_link.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_models.h"
#include "app/mail/workspace/engine/mail_open_conversation.h"
#include "app/mail/workspace/engine/mail_reply_draft.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;
class MailComposeSession;
class MailStore;
class Preferences;

class MailReaderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The folder (as the message list names it) and the open row key.
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY inputChanged)
    Q_PROPERTY(QString openKey READ openKey WRITE setOpenKey NOTIFY inputChanged)
    // The pane is on screen, its page is the active one and no composer
    // pane covers it: the conversation is marked read.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputChanged)
    Q_PROPERTY(bool found READ found NOTIFY conversationChanged)
    Q_PROPERTY(QString rowKey READ rowKey NOTIFY conversationChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY conversationChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY conversationChanged)
    // One map per mail, newest first: id, index (oldest 0), newest, own,
    // senderAddress, senderLabel, person, time, preview, fields [{name,
    // spans [{address, mark}]}], replyAll, chat, call, state ("loading",
    // "failed", "ready"), body (a MailDelta), format, attachments [{name,
    // size, image, attachment (the attachment as JSON: name, type, email,
    // index, size)}], bodyKey.
    Q_PROPERTY(QVariantList mails READ mails NOTIFY conversationChanged)
    // The compose session of the inline reply, or null.
    Q_PROPERTY(mervanta::MailComposeLink* inlineSession READ inlineSession NOTIFY conversationChanged)
    // Bumped whenever another conversation is shown: its view starts at the
    // top with the older mails collapsed.
    Q_PROPERTY(int viewKey READ viewKey NOTIFY viewKeyChanged)
    // The older mails of the shown conversation that are expanded (ids);
    // the newest is always expanded and never listed.
    Q_PROPERTY(QStringList expandedMails READ expandedMails NOTIFY expandedChanged)

public:
    explicit MailReaderState(QObject* parent = nullptr);
    ~MailReaderState() override;

    void setStore(MailStore* store);
    void setCatalogue(std::shared_ptr<const AppLocalizations> catalogue);
    void setPreferences(Preferences* preferences) { m_preferences = preferences; }
    // The program's by default (over the engine the pane lives in).
    void setLeaveHooks(MailLeaveHooks hooks) { m_hooks = std::move(hooks); }
    // The directory of the store read.
    MailDirectory& directory() const;

    QString folder() const;
    void setFolder(const QString& folder);
    QString openKey() const { return m_openKey; }
    void setOpenKey(const QString& key);
    bool active() const { return m_active; }
    void setActive(bool active);

    bool found() const { return m_conversation.has_value(); }
    QString rowKey() const { return m_conversation ? m_conversation->keyText() : QString(); }
    QString subject() const { return m_conversation ? m_conversation->subject : QString(); }
    int messageCount() const { return m_conversation ? int(m_conversation->messages.size()) : 0; }
    QVariantList mails() const { return m_mails; }
    MailComposeLink* inlineSession() const { return m_inline; }
    int viewKey() const { return m_viewKey; }
    const std::optional<MailConversation>& conversation() const { return m_conversation; }

    QStringList expandedMails() const { return m_expanded; }
    // Expands a collapsed older mail, or collapses an expanded one.
    Q_INVOKABLE void toggleExpanded(const QString& mailId);
    // The place of a mail of the shown conversation, newest first, or -1.
    Q_INVOKABLE int placeOf(const QString& mailId) const;
    // A mail to bring into view once (opened from its thread row): -1 when
    // it is not a mail of the shown conversation (the target is then kept
    // for a later conversation). Otherwise a collapsed older mail is
    // expanded and 200 asks the view to scroll to it once it has unfolded
    // (milliseconds); the newest mail, or one already expanded, gives 0.
    Q_INVOKABLE int revealMail(const QString& mailId);

    // The compose entries of one mail of the open conversation.
    Q_INVOKABLE void reply(const QString& mailId);
    Q_INVOKABLE void replyAll(const QString& mailId);
    Q_INVOKABLE void forward(const QString& mailId);
    // Reply ("reply"), reply all ("reply-all") or forward ("forward") to
    // the latest mail of the shown folder's conversation of this row key
    // (the menus' compose entries).
    Q_INVOKABLE void composeRow(const QString& key, const QString& kind);
    // The open conversation's participants without the user, for its
    // details: {address, displayName, pictureSource} each.
    Q_INVOKABLE QVariantList participants() const;
    // The contact whose avatar (with its shield) the reader and the
    // conversation details show for this address, or null for the plain
    // avatar (the user, no contact).
    Q_INVOKABLE QVariant avatarContact(const QString& address) const;
    // The contacts a mail's call button reaches: its people (sender, To
    // and Cc without the user) looked up by alias, unknown addresses
    // skipped, each contact once, in the people's order.
    QList<MailDirectoryContact> callContacts(const QString& mailId) const;
    // The call button of a mail: one contact is called from its
    // conversation; several are offered (`callPickerRequested`).
    Q_INVOKABLE void call(const QString& mailId);
    // The chat button: the conversation of the contact of the address.
    Q_INVOKABLE void openChat(const QString& address);
    // Composes for the request; completes when the session is made, a
    // reply already open was shown, or it failed with a notice.
    QCoro::Task<void> compose(MailComposeRequest request);

    // Reads the conversation from the store again now.
    void refresh();

signals:
    void inputChanged();
    void conversationChanged();
    void viewKeyChanged();
    void expandedChanged();
    // The conversation of this row key is to be opened for its inline
    // reply (the list opens it, empties the selection and the reader
    // scrolls to its top).
    void showReplyRequested(const QString& key);
    void notice(const QString& text);
    // The call picker is to offer the contacts of this mail.
    void callPickerRequested(const QString& mailId);

private:
    MailLeaveHooks leaveHooks();
    const AppLocalizations* catalogue() const;
    MailStore& store() const { return *m_store; }
    void scheduleRefresh();
    QVariantMap mailMap(const MailMessage& mail, int index) const;
    QVariantList fieldSpans(const MailMessage& mail, const QStringList& addresses) const;
    std::optional<MailMessage> mailOf(const QString& id) const;
    // A reply draft saved in the open thread comes back as its inline
    // reply, unless a session already edits it or the user dismissed it
    // in this run; each draft is loaded once while the pane lives.
    void reattach(const MailConversation& row);
    QCoro::Task<void> loadForReattach(QString key, QUuid id);

    MailStore* m_store = nullptr;
    Preferences* m_preferences = nullptr;
    std::optional<MailLeaveHooks> m_hooks;
    mutable std::shared_ptr<const AppLocalizations> m_catalogue;
    EmailFolder m_folder{EmailFolder::Inbox{}};
    QString m_openKey;
    bool m_active = false;
    std::optional<MailConversation> m_conversation;
    QVariantList m_mails;
    QPointer<MailComposeLink> m_inline;
    QSet<QUuid> m_reattaching;
    std::optional<QString> m_shownKey;
    int m_viewKey = 0;
    QStringList m_expanded;
    bool m_refreshQueued = false;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_contentConnection;
    QMetaObject::Connection m_headConnection;
    QMetaObject::Connection m_sessionsConnection;
};

} // namespace mervanta
