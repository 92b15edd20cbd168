#pragma once

// The state of the mail composer view: it binds the view's editors (the
// subject, the To, Cc and Bcc address controllers and the rich-text body)
// to one compose link, a compose session of the main window or the pop-out
// window's proxy. Local changes go to the link with this state as their
// source; edits from elsewhere come back through the link's `edited` and
// are applied without echo and without losing the caret; an edit that
// cannot be applied asks the link to resync. The state also decides what
// the header shows and enables (busy, saved, error, attachments, the shown
// address rows, the pop-out button), and carries out send, discard, close,
// attach, the recipient picker, inline pictures, drops and the paste hook
// (a clipboard picture first, then HTML).
//
// The view (MailComposer.qml) sets `session` once and `layout`:
//     MailComposer { session: someSession; layout: MailComposerState.Pane }

#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_compose_link.h"
#include "app/mail/recipients/states/mail_address_controller.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace mervanta {

class MailPickerContext;

class MailComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The link being edited (a MailComposeSession, or the pop-out window's
    // proxy); set once.
    Q_PROPERTY(mervanta::MailComposeLink* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(MailComposeLayout layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(mervanta::MailEditorState* editor READ editor CONSTANT)
    Q_PROPERTY(mervanta::MailAddressController* toController READ toController CONSTANT)
    Q_PROPERTY(mervanta::MailAddressController* ccController READ ccController CONSTANT)
    Q_PROPERTY(mervanta::MailAddressController* bccController READ bccController CONSTANT)
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    // Whether the To list was empty when the link was set: the To field
    // then takes the focus, else the editor.
    Q_PROPERTY(bool focusTo READ focusTo NOTIFY sessionChanged)
    Q_PROPERTY(bool ccShown READ ccShown NOTIFY shownChanged)
    Q_PROPERTY(bool bccShown READ bccShown NOTIFY shownChanged)
    // The field last revealed by its button (MailField), −1 when none.
    Q_PROPERTY(int revealed READ revealed NOTIFY shownChanged)
    // The catalogue key of the title: "forward", "reply" or "mailNew".
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY linkChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY linkChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY linkChanged)
    // The catalogue key of the link's error, "" when none.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY linkChanged)
    // One row per attachment: {name (its last path component, "" when
    // none), sizeText, image}.
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY linkChanged)
    // The pop-out button: only for a session outside the window layout.
    Q_PROPERTY(bool canPopOut READ canPopOut NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap format READ format NOTIFY linkChanged)
    Q_PROPERTY(bool inserting READ inserting NOTIFY linkChanged)
    Q_PROPERTY(bool dragOver READ dragOver WRITE setDragOver NOTIFY dragOverChanged)
    Q_PROPERTY(bool emojiOpen READ emojiOpen WRITE setEmojiOpen NOTIFY emojiOpenChanged)

public:
    enum MailComposeLayout { Inline, Pane, Window };
    Q_ENUM(MailComposeLayout)
    // The address fields in display order.
    enum MailField { To, Cc, Bcc };
    Q_ENUM(MailField)

    explicit MailComposerState(QObject* parent = nullptr);
    ~MailComposerState() override;

    MailComposeLink* session() const { return m_link; }
    void setSession(MailComposeLink* link);
    MailComposeLayout layout() const { return m_layout; }
    void setLayout(MailComposeLayout layout);
    MailEditorState* editor() const { return m_editor; }
    MailAddressController* toController() const { return m_addresses[To]; }
    MailAddressController* ccController() const { return m_addresses[Cc]; }
    MailAddressController* bccController() const { return m_addresses[Bcc]; }
    Q_INVOKABLE mervanta::MailAddressController* controller(int field) const;
    const QString& topic() const { return m_topic; }
    void setTopic(const QString& topic);
    bool focusTo() const { return m_focusTo; }
    bool ccShown() const { return m_shown[Cc]; }
    bool bccShown() const { return m_shown[Bcc]; }
    int revealed() const { return m_revealed; }
    QString titleKey() const;
    bool busy() const;
    bool saved() const;
    QString errorKey() const;
    QVariantList attachments() const;
    bool canPopOut() const;
    QVariantMap format() const;
    bool inserting() const { return m_inserting > 0; }
    bool dragOver() const { return m_dragOver; }
    // Set while files are dragged over the composer, never while busy.
    void setDragOver(bool on);
    bool emojiOpen() const { return m_emojiOpen; }
    void setEmojiOpen(bool open);
    // Whether a remote edit is being applied right now.
    bool applying() const { return m_applying; }

    // Shows a hidden Cc or Bcc row and makes it the revealed field; the
    // link's showCc and showBcc stay as they are.
    Q_INVOKABLE void reveal(int field);

    // The header's actions.
    Q_INVOKABLE void send(const QString& noSubject);
    Q_INVOKABLE void discard();
    Q_INVOKABLE void close();
    Q_INVOKABLE void popOut();
    Q_INVOKABLE void removeAttachment(int index);
    // A chip was pressed: the attachment opens in the main window.
    Q_INVOKABLE void openAttachment(int index);

    // The attach button's files: those without a local path are skipped
    // (attachFailed when some but not all were), the rest attached.
    Q_INVOKABLE void attachFiles(const QList<QUrl>& files);
    // The insert-image button's files, read and inserted at the caret.
    Q_INVOKABLE void insertImageFiles(const QList<QUrl>& files);
    // Files and folders dropped on the composer: folders are zipped,
    // missing paths logged, the rest attached in drop order.
    Q_INVOKABLE void dropFiles(const QList<QUrl>& urls);
    // The recipient picker for one field, over the window of `view`.
    Q_INVOKABLE void pickRecipients(int field, QQuickItem* view);

    // Each picture in order (none: a file that could not be read); stops at
    // the image limit; the last error goes to the link.
    QCoro::Task<void> insertImages(QList<std::optional<MailImageRecord>> images);
    // Shrinks the picture and inserts it at the caret: imageLimit when the
    // draft would grow too large, none when it went in.
    QCoro::Task<std::optional<MailComposeError>> insertImage(MailImageRecord image);
    // The editor's paste hook: a clipboard picture, else the clipboard's
    // HTML cleaned into the document; false lets the editor paste text.
    QCoro::Task<bool> paste();
    QCoro::Task<void> drop(QList<QUrl> urls);
    QCoro::Task<void> pickFor(int field, std::shared_ptr<MailPickerContext> context);

    // Where the paste reads the clipboard (the system's unless a test
    // gives another source).
    std::function<std::optional<MailImageRecord>()> clipboardImage;
    std::function<QString()> clipboardHtml;

signals:
    void sessionChanged();
    void layoutChanged();
    void topicChanged();
    void shownChanged();
    // The link notified a change: the view rebuilds what it shows of it.
    void linkChanged();
    void dragOverChanged();
    void emojiOpenChanged();
    // The view should give the editor the keyboard focus.
    void focusEditorRequested();

private:
    void detach();
    void fieldsEdited();
    void bodyEdited(const QJsonArray& change, int length);
    void remoteEdited(const MailComposeEdit& edit);
    void applyRemoteEdit(const MailComposeEdit& edit);
    void applyLinkFields();
    void resetBody();
    void setInserting(bool on);
    bool pasteHtml();

    QPointer<MailComposeLink> m_link;
    bool m_isSession = false;
    MailComposeLayout m_layout = Pane;
    MailEditorState* m_editor = nullptr;
    MailAddressController* m_addresses[3] = {};
    QString m_topic;
    bool m_shown[3] = {true, false, false};
    int m_revealed = -1;
    bool m_focusTo = false;
    bool m_applying = false;
    int m_inserting = 0;
    bool m_dragOver = false;
    bool m_emojiOpen = false;
    QList<QMetaObject::Connection> m_linkConnections;
};

} // namespace mervanta
