#pragma once

// The main window's model of one mail being written: it owns the draft,
// mirrors its fields, body, attachments and format for the composer views
// (it is their compose link), saves the draft 600 ms after the last edit
// through the store's per-draft chain, sends or discards it, and can move
// the editing into a pop-out window, whose requests it answers over the
// window's channel. Sessions are process-wide: the workspace makes them,
// views show them, and the registry lists the open ones. Signing out closes
// them all before the session's services go, saving what the user wrote
// unless the account's data is being erased.

#include "app/core/clock.h"
#include "app/mail/engine/mail_compose_link.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class MailComposeSession;
class MailComposeSpare;
class MailStore;
class WindowChannel;

// The process-wide state that the shell and the mail workspace follow:
// notified when a session is made, finishes, gets its window or loses it;
// whether any session has a pop-out window and whether one of those windows
// has the focus (the application counts as active then); and the sessions
// whose mail was sent.
class MailComposeRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPopouts READ hasPopouts NOTIFY hasPopoutsChanged)
    Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged)

public:
    using QObject::QObject;

    bool hasPopouts() const { return m_hasPopouts; }
    // The sessions keep it current; tests of the shell set it directly.
    void setHasPopouts(bool on);
    bool focused() const { return m_focused; }
    void setFocused(bool on);
    // Whether anybody listens to `sent`.
    bool hasSentListener() const;

signals:
    void changed();
    void sent(mervanta::MailComposeSession* session);
    // A pop-out window asked for the main window: shown, restored when
    // minimised, and focused.
    void mainWindowWanted();
    // One of a mail's attachments is to be opened in the main window: a
    // composer's chip was pressed, or a pop-out window asked (which asked
    // for the main window first).
    void attachmentOpenWanted(const mervanta::MailAttachment& attachment);
    void hasPopoutsChanged();
    void focusedChanged();

private:
    bool m_hasPopouts = false;
    bool m_focused = false;
};

class MailComposeSession : public MailComposeLink {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds autosaveDelay{600};
    static constexpr std::chrono::milliseconds spareRefillDelay{2000};

    // Takes one start of `store` until it finished and the draft's queued
    // commands have run. `anchor` names the conversation under which the
    // session shows as an inline reply (null for the compose pane's).
    explicit MailComposeSession(std::shared_ptr<MailDraft> draft, QVariant anchor = {});
    MailComposeSession(std::shared_ptr<MailDraft> draft, QVariant anchor, MailStore& store);
    ~MailComposeSession() override;

    // The process-wide registry (made at first use).
    static MailComposeRegistry& shared();
    // The open sessions, in creation order.
    static QList<MailComposeSession*> sessions();
    // The source recorded on edits that arrived from the pop-out window.
    static const void* popoutSource();
    // The last open session with this anchor, or null.
    static MailComposeSession* anchoredTo(const QVariant& anchor);
    // The first open session whose draft is the core mail `id`, or null.
    static MailComposeSession* forEmail(const std::optional<QUuid>& id);
    // Whether a draft closed with dismiss is now the core mail `id` (also
    // when the closing save created it).
    static bool dismissed(const QUuid& id);
    // Keeps one hidden window ready for the next pop-out.
    static void prewarm();
    // Stops keeping a hidden window and drops the one kept.
    static void releaseSpare();
    // Closes, without dismiss, every open session that has no window.
    static void closeDetached();
    // Before the signed-in services go: closes every open session without
    // dismiss, saving what changed unless `erasing`, and completes once
    // those saves ended or the store's command limit passed.
    static QCoro::Task<void> closeAllForSignOut(bool erasing);

    const std::shared_ptr<MailDraft>& draft() const { return m_draft; }
    const QVariant& anchor() const { return m_anchor; }
    bool hasChanged() const { return m_changed; }
    int views() const { return m_views; }
    const std::optional<QString>& windowId() const { return m_windowId; }
    bool windowReady() const { return m_windowReady; }
    bool windowFocused() const { return m_windowFocused; }
    bool autosavePending() const { return m_autosave.has_value(); }

    // A composer view of the main window shows the session while it
    // exists.
    Q_INVOKABLE void addView();
    Q_INVOKABLE void removeView();

    void editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc, const QString& topic,
                    const void* source) override;
    void editBody(const QJsonArray& delta, int length, const void* source) override;
    void resync() override;
    void discard() override;
    // Closes with dismiss.
    void close() override { close(true); }
    void close(bool dismiss);
    void setError(std::optional<MailComposeError> error) override;
    QCoro::Task<void> attach(QStringList paths) override;
    QCoro::Task<void> removeAttachment(MailAttachment attachment) override;
    // Asks the main window to open it (attachmentOpenWanted).
    void openAttachment(const MailAttachment& attachment) override;
    QCoro::Task<bool> send(QString noSubject) override;
    QCoro::Task<std::optional<QStringList>> pickRecipients(std::shared_ptr<MailPickerContext> context,
                                                           QStringList addresses) override;
    QCoro::Task<QList<MailSuggestion>> suggestions(QString query, QStringList exclude) override;
    QCoro::Task<QStringList> expandGroup(MailSuggestion suggestion) override;
    MailDirectory* directory() const override;
    // Moves the editing into a pop-out window, or brings its window to the
    // front.
    void popOut() override;

    // The window's request `method` with its argument (the window channel's
    // handler once the session took the window).
    QCoro::Task<QVariant> handleWindowRequest(QString method, QVariant argument);
    // The status map pushed to the window.
    QVariantMap status() const;

private:
    friend class MailComposeSpare;

    void listenToSharedValues();
    void change();
    // Writes the body into the draft, before a store command reads it.
    void writeBody();
    void cancelAutosave();
    QCoro::Task<void> autosave();
    void update();
    void push(const QString& method, const QVariant& argument = {});
    void finish(bool sent);
    QCoro::Task<void> giveBackStore();
    // The save queued by close: failures are logged and shown.
    QCoro::Task<void> closingSave();
    void setWindowFocused(bool value);
    QCoro::Task<void> takeWindow(std::shared_ptr<MailComposeSpare> spare);
    QCoro::Task<void> checkWindow();
    void detachWindow();
    QVariantMap snapshot() const;
    QVariantMap fieldsMap() const;
    void releaseIfUnused();
    static void refreshPopouts();
    static void fillSpare();

    std::shared_ptr<MailDraft> m_draft;
    QVariant m_anchor;
    QPointer<MailStore> m_store;
    int m_storeEpoch = 0;
    bool m_storeHeld = false;
    std::optional<Clock::TimerId> m_autosave;
    bool m_changed = false;
    int m_views = 0;
    std::optional<QString> m_windowId;
    std::shared_ptr<WindowChannel> m_channel;
    std::shared_ptr<MailComposeSpare> m_spare;
    bool m_windowReady = false;
    bool m_windowFocused = false;
    // Signing out closes the window itself once the draft is saved.
    bool m_windowClosesLater = false;
    QMetaObject::Connection m_windowsSubscription;
    std::optional<QVariantMap> m_lastStatus;
    QList<QMetaObject::Connection> m_sharedListeners;
};

} // namespace mervanta
