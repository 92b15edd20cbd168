#pragma once

// The state of the message list, the middle pane of the mail workspace: the
// folder shown, the search text, the attachments and date filters, the
// selection (insertion-ordered row keys), the expanded threads, the open
// row with the mail opened from its thread row, and whether the single-pane
// layout shows the reader. It lists the folder through the mail store on
// every change of the store or of its own filters and hands the rows to its
// lazy model; opening a draft finds or makes its compose session for the
// composer pane. The toolbar and the commands act on `selectedConversations`
// or the open conversation.

#include "app/mail/engine/mail_models.h"
#include "app/mail/engine/mail_rows.h"
#include "app/mail/models/mail_message_list_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;
class MailComposeSession;
class MailStore;

class MailMessageListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The folder: "inbox", "archived", "outbox", "sent", "draft", "trash",
    // or "folder:" followed by a user folder's name.
    Q_PROPERTY(QString folder READ folderId WRITE setFolderId NOTIFY folderChanged)
    // The catalogue key of a system folder's name; empty for a user folder.
    Q_PROPERTY(QString folderLabelKey READ folderLabelKey NOTIFY folderChanged)
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderChanged)
    Q_PROPERTY(bool drafts READ drafts NOTIFY folderChanged)
    Q_PROPERTY(bool outbox READ outbox NOTIFY folderChanged)
    Q_PROPERTY(bool trash READ trash NOTIFY folderChanged)
    Q_PROPERTY(bool movable READ movable NOTIFY folderChanged)
    Q_PROPERTY(bool archivable READ archivable NOTIFY folderChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(bool attachmentsOnly READ attachmentsOnly WRITE setAttachmentsOnly NOTIFY filterChanged)
    // The MailDateRange value, or -1 for none.
    Q_PROPERTY(int dateRange READ dateRange NOTIFY filterChanged)
    Q_PROPERTY(QString dateRangeLabelKey READ dateRangeLabelKey NOTIFY filterChanged)
    // The store's MailSort value and direction.
    Q_PROPERTY(int sortKey READ sortKey NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(QStringList selection READ selection NOTIFY marksChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY marksChanged)
    // Any listed, selected conversation has unread mail.
    Q_PROPERTY(bool selectionUnread READ selectionUnread NOTIFY marksChanged)
    Q_PROPERTY(QStringList expanded READ expanded NOTIFY marksChanged)
    // The open row key; empty when nothing is open.
    Q_PROPERTY(QString openKey READ openKey WRITE setOpenKey NOTIFY marksChanged)
    Q_PROPERTY(QString focusedMessage READ focusedMessage NOTIFY marksChanged)
    Q_PROPERTY(QString scrollTarget READ scrollTarget WRITE setScrollTarget NOTIFY marksChanged)
    Q_PROPERTY(bool readerShown READ readerShown WRITE setReaderShown NOTIFY marksChanged)
    // The open row is marked (false while the list fills the window alone).
    Q_PROPERTY(bool highlight READ highlight WRITE setHighlight NOTIFY marksChanged)
    // Nothing listed and the store has not loaded the folder yet.
    Q_PROPERTY(bool loading READ loading NOTIFY listed)
    Q_PROPERTY(bool empty READ empty NOTIFY listed)
    Q_PROPERTY(mervanta::MailMessageListModel* model READ model CONSTANT)

public:
    explicit MailMessageListState(QObject* parent = nullptr);
    ~MailMessageListState() override;

    // The store and catalogue used (the process's store and the engine's
    // catalogue until set; tests set their own).
    void setStore(MailStore* store);
    void setCatalogue(std::shared_ptr<const AppLocalizations> catalogue);

    static QString folderIdOf(const EmailFolder& folder);
    static std::optional<EmailFolder> folderFromId(const QString& id);

    const EmailFolder& folder() const { return m_folder; }
    // Another folder: the selection, the expanded threads, the open mail's
    // marks, the filters and the reader's place are cleared; the search
    // text stays.
    void setFolder(const EmailFolder& folder);
    QString folderId() const { return folderIdOf(m_folder); }
    void setFolderId(const QString& id);
    QString folderLabelKey() const;
    QString folderName() const;
    bool drafts() const { return MailFolder::isDrafts(m_folder); }
    bool outbox() const;
    bool trash() const;
    bool movable() const { return MailFolder::movable(m_folder); }
    bool archivable() const;

    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool attachmentsOnly() const { return m_attachmentsOnly; }
    // The search text, the attachments filter and the date range together.
    MailListFilter listFilter() const;
    void setAttachmentsOnly(bool on);
    int dateRange() const { return m_range ? int(*m_range) : -1; }
    QString dateRangeLabelKey() const;
    // Sets a range; choosing the range that is set clears it.
    Q_INVOKABLE void chooseRange(int range);
    int sortKey() const;
    bool sortAscending() const;
    Q_INVOKABLE void chooseSort(int key);
    Q_INVOKABLE void chooseAscending(bool ascending);
    // Catalogue keys of a sort key's label, of its direction's label and of
    // a date range's label (empty outside the values).
    Q_INVOKABLE QString sortLabelKey(int key) const;
    Q_INVOKABLE QString orderLabelKey(int key, bool ascending) const;
    Q_INVOKABLE QString rangeLabelKey(int range) const;

    QStringList selection() const { return m_selection; }
    int selectionCount() const { return int(m_selection.size()); }
    bool selectionUnread() const;
    QStringList expanded() const { return m_expanded; }
    QString openKey() const { return m_openKey.value_or(QString()); }
    void setOpenKey(const QString& key);
    QString focusedMessage() const;
    QString scrollTarget() const;
    void setScrollTarget(const QString& id);
    bool readerShown() const { return m_readerShown; }
    void setReaderShown(bool shown);
    bool highlight() const { return m_highlight; }
    void setHighlight(bool on);
    bool loading() const;
    bool empty() const { return m_model->conversations().isEmpty(); }
    MailMessageListModel* model() const { return m_model; }

    // The listed conversations whose key is selected, in list order.
    QList<MailConversation> selectedConversations() const;
    // The listed conversation of a key, or none.
    std::optional<MailConversation> listed(const QString& key) const;

    // A tap on a row: with an empty selection it opens the row (a draft in
    // the composer pane, a thread's mail at that mail); otherwise it
    // toggles the row's conversation in the selection.
    Q_INVOKABLE void tap(int row);
    // Long press or secondary click: true when it added the row to the
    // selection (a draft row, or while selecting); false when the view
    // opens the row's menu instead.
    Q_INVOKABLE bool press(int row);
    Q_INVOKABLE void toggleSelected(const QString& key);
    Q_INVOKABLE void select(const QString& key);
    // Everything listed is selected: none; else every listed key is added.
    Q_INVOKABLE void selectAllNone();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void toggleExpanded(const QString& key);
    // Opens a conversation (or a mail of it, an empty id for none).
    Q_INVOKABLE void open(const QString& key, const QString& mailId = {});
    // Forgets the open conversation (marking it unread closes it).
    Q_INVOKABLE void closeOpen();

    // Rows can be dragged onto folders only out of a movable folder.
    Q_INVOKABLE bool canDrag() const { return movable(); }
    // What dragging a row carries: the selection when the row is selected,
    // else that row alone.
    Q_INVOKABLE QStringList dragKeys(int row) const;
    // The drag card's line: the subject ("(No subject)" when empty), or the
    // count of conversations for two or more.
    Q_INVOKABLE QString dragText(const QStringList& keys) const;
    // The contact whose avatar (with its shield) a row shows for this
    // address, or null for the plain avatar (the user, no contact).
    Q_INVOKABLE QVariant avatarContact(const QString& address) const;

    // Lists the folder again now (changes of the store and of the filters
    // do it on the next turn of the event loop).
    void relist();

signals:
    void folderChanged();
    void filterChanged();
    void sortChanged();
    void marksChanged();
    void listed();
    // The composer pane should show this session (a draft was opened).
    void paneSessionRequested(mervanta::MailComposeSession* session);
    // The composer pane is to be released (another row was opened).
    void paneReleaseRequested();
    // A text for the workspace's notice line.
    void notice(const QString& text);
    // A draft row's delete button: the workspace deletes that draft.
    void deleteRequested(const QString& key);

private:
    const AppLocalizations* catalogue() const;
    MailStore& store() const;
    void scheduleRelist();
    // A mail's content was read: the list again when what is listed
    // depends on contents (a search, attachments only or by attachments),
    // else only the rows of that mail read their texts again.
    void contentRead(const QUuid& id);
    void updateMarks();
    void openDraft(const MailConversation& row);
    QCoro::Task<void> loadDraftForPane(QUuid id);

    MailStore* m_store = nullptr;
    mutable std::shared_ptr<const AppLocalizations> m_catalogue;
    MailMessageListModel* m_model;
    EmailFolder m_folder{EmailFolder::Inbox{}};
    QString m_search;
    bool m_attachmentsOnly = false;
    std::optional<MailDateRange> m_range;
    QStringList m_selection;
    QStringList m_expanded;
    std::optional<QString> m_openKey;
    std::optional<QUuid> m_focused;
    std::optional<QUuid> m_scrollTarget;
    bool m_readerShown = false;
    bool m_highlight = true;
    bool m_relistQueued = false;
    int m_draftRequest = 0;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_contentConnection;
    // Mails whose content was read since the rows last read their texts.
    QSet<QUuid> m_readContents;
};

} // namespace mervanta
