#pragma once

// The state of one mail workspace, the screen of "/mail": it holds the mail
// store started while it lives, takes drafts that other screens hand over,
// shows the sent notice, keeps the shown folder, the open conversation and
// the selection, derives the responsive layout, the folder strip and list
// widths (shared by every workspace through the store and kept in the
// preferences), the folder rows, the toolbar's actions and the more menu,
// answers the back button, holds the compose pane's session (one slot for
// the whole process), manages the named folders and runs the commands on
// conversations (move, restore, delete, permanent deletion, emptying the
// Trash, read state) with the notice line's undo. When the last
// workspace goes, the compose sessions without a window close and the
// spare pop-out window is dropped.

#include "app/mail/engine/mail_models.h"
#include "app/mail/workspace/engine/mail_workspace_layout.h"
#include "app/mail/workspace/states/mail_open_thread_report.h"
#include "app/theme/app_theme.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

Q_MOC_INCLUDE("app/mail/workspace/states/mail_message_list_state.h")

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;
class MailComposeLink;
class MailComposeSession;
class MailMessageListState;
class MailStore;
class Preferences;

class MailWorkspaceState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The width the page's parent gives it, and the window's.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    // The theme whose text styles measure the folder labels and the toolbar.
    Q_PROPERTY(mervanta::AppTheme theme READ theme WRITE setTheme NOTIFY changed)
    // The page is the visible route (the shown thread is reported only then).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool foldersVisible READ foldersVisible NOTIFY changed)
    Q_PROPERTY(bool foldersInline READ foldersInline NOTIFY changed)
    Q_PROPERTY(bool singlePane READ singlePane NOTIFY changed)
    Q_PROPERTY(bool topBar READ topBar NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(double topBarHeight READ topBarHeight NOTIFY changed)
    Q_PROPERTY(bool inCall READ inCall NOTIFY changed)
    // The folder strip: its width and limit, compact and label forms.
    Q_PROPERTY(double folderWidth READ folderWidth NOTIFY changed)
    Q_PROPERTY(double largestFolderWidth READ largestFolderWidth NOTIFY changed)
    Q_PROPERTY(bool folderCompact READ folderCompact NOTIFY changed)
    Q_PROPERTY(bool folderLabels READ folderLabels NOTIFY changed)
    // The message list beside the reader: shown width and limits.
    Q_PROPERTY(double listWidth READ listWidth NOTIFY changed)
    Q_PROPERTY(double listSmallest READ listSmallest NOTIFY changed)
    Q_PROPERTY(double listLargest READ listLargest NOTIFY changed)

    // One map per folder: {index, label, icon, count, named, name, shown,
    // tooltip}.
    Q_PROPERTY(QVariantList folderRows READ folderRows NOTIFY changed)
    Q_PROPERTY(QString folderLabel READ folderLabel NOTIFY changed)
    Q_PROPERTY(bool inDrafts READ inDrafts NOTIFY changed)
    Q_PROPERTY(bool inTrash READ inTrash NOTIFY changed)
    Q_PROPERTY(bool inOutbox READ inOutbox NOTIFY changed)
    // The toolbar's command actions: {action, label, icon, enabled,
    // opensMenu} (Move opens the move menu).
    Q_PROPERTY(QVariantList toolbarActions READ toolbarActions NOTIFY changed)
    // From this strip width the actions show with their labels.
    Q_PROPERTY(double toolbarWidth READ toolbarWidth NOTIFY changed)
    // The more menu: {value, label, enabled, divider}.
    Q_PROPERTY(QVariantList moreMenu READ moreMenu NOTIFY changed)
    Q_PROPERTY(bool emptiable READ emptiable NOTIFY changed)
    Q_PROPERTY(QString deleteLabel READ deleteLabel NOTIFY changed)
    Q_PROPERTY(int targetCount READ targetCount NOTIFY changed)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY changed)

    Q_PROPERTY(bool readerShown READ readerShown WRITE setReaderShown NOTIFY changed)
    Q_PROPERTY(QString openKey READ openKeyText NOTIFY changed)
    // The session shown in the compose pane, or null.
    Q_PROPERTY(mervanta::MailComposeLink* paneSession READ paneSessionLink NOTIFY changed)
    // The shown folder as the message list names it.
    Q_PROPERTY(QString folderId READ folderId NOTIFY changed)
    // The user's own mail address.
    Q_PROPERTY(QString ownAddress READ ownAddress NOTIFY changed)
    // The notice line: the shown notice's text, whether it offers undo, and
    // its serial (the view answers with it when the notice closes).
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeUndoable READ noticeUndoable NOTIFY noticeChanged)
    Q_PROPERTY(int noticeSerial READ noticeSerial NOTIFY noticeChanged)
    // The message list whose filters (search text, attachments only, date
    // range) decide which conversations the actions reach.
    Q_PROPERTY(mervanta::MailMessageListState* listState READ listState WRITE setListState NOTIFY changed)

public:
    // What a back press did.
    enum class Back { NotHandled, CloseDrawer, Handled };
    Q_ENUM(Back)

    explicit MailWorkspaceState(QObject* parent = nullptr);
    // Tests give their own store and preferences.
    MailWorkspaceState(MailStore& store, Preferences& preferences, QObject* parent = nullptr);
    ~MailWorkspaceState() override;

    void classBegin() override {}
    void componentComplete() override;

    // How many workspaces exist now.
    static int count();
    // The compose pane's session (none when empty or closed).
    static MailComposeSession* paneSession();

    double width() const { return m_width; }
    void setWidth(double width);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    const AppTheme& theme() const { return m_theme; }
    void setTheme(const AppTheme& theme);
    bool active() const { return m_active; }
    void setActive(bool active);
    MailMessageListState* listState() const { return m_list; }
    void setListState(MailMessageListState* list);
    // The thread reported as shown, or none. The workspace is the one
    // reporter of its page: the notifications plug-in hears of each change
    // once.
    const std::optional<QString>& reportedThread() const { return m_report.reported(); }
    MailOpenThreadReport& threadReport() { return m_report; }

    MailWorkspaceLayout layout() const;
    bool narrow() const { return layout().narrow; }
    bool foldersVisible() const;
    bool foldersInline() const { return layout().foldersInline; }
    bool singlePane() const { return layout().singlePane; }
    bool topBar() const { return layout().topBar; }
    bool wide() const { return layout().wide; }
    bool inCall() const;
    double topBarHeight() const { return inCall() ? 86 : 56; }
    double folderWidth() const { return layout().folderWidth; }
    double largestFolderWidth() const { return layout().largestFolderWidth; }
    MailFolderThresholds folderThresholds() const;
    bool folderCompact() const { return folderWidth() < folderThresholds().compact; }
    bool folderLabels() const { return folderWidth() >= folderThresholds().labels; }
    MailListSplit listSplit() const;
    double listWidth() const { return listSplit().shown; }
    double listSmallest() const { return listSplit().smallest; }
    double listLargest() const { return listSplit().largest; }

    const EmailFolder& folder() const { return m_folder; }
    QVariantList folderRows() const;
    QString folderLabel() const;
    bool inDrafts() const;
    bool inTrash() const;
    bool inOutbox() const;
    QList<MailToolbarItem> toolbarItems() const;
    QVariantList toolbarActions() const;
    double toolbarWidth() const;
    QVariantList moreMenu() const;
    bool emptiable() const;
    QString deleteLabel() const;
    // The conversations the actions act on: the selected ones, else the
    // open one.
    QList<MailConversation> targets() const;
    int targetCount() const { return static_cast<int>(targets().size()); }
    int selectionCount() const { return static_cast<int>(m_selection.size()); }
    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(const QSet<QString>& keys);

    bool readerShown() const { return m_readerShown; }
    void setReaderShown(bool shown);
    const std::optional<QString>& openKey() const { return m_openKey; }
    QString openKeyText() const { return m_openKey.value_or(QString()); }
    void setOpenKey(const std::optional<QString>& key);
    QObject* paneSessionObject() const;
    MailComposeLink* paneSessionLink() const;
    QString folderId() const;
    QString ownAddress() const;

    // The localized label of a folder.
    QString label(const EmailFolder& folder) const;

    // After each of the workspace's frames: once the folder's list has
    // been drawn, keep a spare pop-out window ready. True while it still
    // waits for a frame (the view then asks for one).
    Q_INVOKABLE bool firstFrameShown();
    // The folders button: in the narrow layout the view opens the drawer.
    Q_INVOKABLE void toggleFolders();
    // The back button; `drawerOpen` tells whether the folder drawer shows.
    Q_INVOKABLE mervanta::MailWorkspaceState::Back back(bool drawerOpen);
    // New mail in the compose pane.
    Q_INVOKABLE void compose();
    // New mail in the compose pane whose only recipient is the address.
    Q_INVOKABLE void composeTo(const QString& address);
    // Shows the draft's session in the compose pane (the open session that
    // edits it, else a new one).
    void showPane(std::shared_ptr<MailDraft> draft);
    // Empties the compose pane, closing its session unless it has a window.
    Q_INVOKABLE void releasePane();
    // An open session for the compose pane (a draft opened from the list):
    // an inline reply shows under its conversation instead.
    Q_INVOKABLE void showSession(QObject* session);
    // Opens the conversation `key` in the reader for its inline reply.
    Q_INVOKABLE void showReply(const QString& key);
    // The message list's open conversation, selection and reader flag.
    Q_INVOKABLE void followList(const QString& openKey, const QStringList& selection, bool readerShown);
    // A value chosen in the more menu; "move" is the view's (it opens the
    // move menu).
    Q_INVOKABLE void menuChosen(const QString& value);
    // A toolbar action (a MailToolbarAction value) on the targets; Move is
    // the view's, Empty Trash asks first (`emptyTrashAsked`).
    Q_INVOKABLE void runAction(int action);

    // The pane dividers: the folder strip's and the message list's.
    Q_INVOKABLE void folderDragStart();
    Q_INVOKABLE void folderDrag(double delta);
    Q_INVOKABLE void folderDragEnd();
    Q_INVOKABLE void folderReset();
    Q_INVOKABLE void listDragStart();
    Q_INVOKABLE void listDrag(double delta);
    Q_INVOKABLE void listDragEnd();
    Q_INVOKABLE void listReset();

    // Folders.
    Q_INVOKABLE void pickFolder(int index);
    void pickFolder(const EmailFolder& folder);
    // The names a new folder, or a rename of `except`, may not take.
    Q_INVOKABLE QStringList takenFolderNames(const QString& except = {}) const;
    // Each answers true once the store did it; failures show a notice.
    QCoro::Task<bool> createFolder(QString name);
    QCoro::Task<bool> renameFolder(QString oldName, QString newName);
    QCoro::Task<bool> removeFolder(QString name);
    // The views' forms of the three: create opens the new folder.
    Q_INVOKABLE void createAndOpenFolder(const QString& name);
    Q_INVOKABLE void renameFolderNamed(const QString& oldName, const QString& newName);
    Q_INVOKABLE void removeFolderNamed(const QString& name);

    // ------------------------------------------------------------ commands
    // The folders conversations of the shown folder may be moved to, in the
    // store's order: never Drafts, Sent or Outbox, nor a folder with the
    // shown folder's tag; from Trash only Archive and named folders.
    QList<EmailFolder> moveTargets() const;
    // The move menu: {value (a folder id, or "new-folder"), label, icon,
    // divider}.
    Q_INVOKABLE QVariantList moveMenu() const;
    // A conversation row's menu: {value, label, divider}; empty when the
    // shown folder has no such row.
    Q_INVOKABLE QVariantList rowMenu(const QString& key) const;
    // The row keys of the targets.
    Q_INVOKABLE QStringList targetKeys() const;
    // The shown folder's conversations of these row keys, in list order.
    QList<MailConversation> conversationsOf(const QStringList& keys) const;

    // Moves the targets that may go there, with an undo notice (`notice`,
    // else "Moved to" the destination). Undo puts every mail back and
    // reopens what was open when nothing else was opened meanwhile.
    QCoro::Task<void> move(QList<MailConversation> targets, EmailFolder destination,
                           std::optional<QString> notice = std::nullopt);
    QCoro::Task<void> restoreFromTrash(QList<MailConversation> targets);
    // Delete as the shown folder demands: for good in Trash and Drafts,
    // nothing in Outbox, else to Trash.
    void remove(const QList<MailConversation>& targets);
    // Hides the targets now and removes them for good when the notice
    // closes, unless its undo was used.
    void deletePermanently(const QList<MailConversation>& targets);
    // The conversations in Trash.
    int trashCount() const;
    // After the confirmation: everything in Trash removed for good.
    QCoro::Task<void> emptyTrash();
    void setRead(const QList<MailConversation>& targets, bool read);

    // The views' forms, on row keys of the shown folder; `folder` is a
    // folder id as the message list names it.
    Q_INVOKABLE void moveKeys(const QStringList& keys, const QString& folder);
    Q_INVOKABLE void archiveKeys(const QStringList& keys);
    Q_INVOKABLE void restoreKeys(const QStringList& keys);
    Q_INVOKABLE void deleteKeys(const QStringList& keys);
    Q_INVOKABLE void setReadKeys(const QStringList& keys, bool read);
    // Creates the named folder, then moves the conversations there.
    Q_INVOKABLE void moveToNewFolder(const QStringList& keys, const QString& name);
    // Empty Trash: asks with the count (`emptyTrashAsked`) when Trash holds
    // anything; the view's dialog answers with `confirmEmptyTrash`.
    Q_INVOKABLE void askEmptyTrash();
    Q_INVOKABLE void confirmEmptyTrash();
    // Dragged rows onto the folder row of this index.
    Q_INVOKABLE bool acceptsDrop(int index) const;
    Q_INVOKABLE void dropOn(int index, const QStringList& keys);

    // ------------------------------------------------------------- notices
    QString noticeText() const { return m_notice ? m_notice->text : QString(); }
    bool noticeUndoable() const { return m_notice && bool(m_notice->undo); }
    int noticeSerial() const { return m_notice ? m_notice->serial : 0; }
    // Shows a notice without undo, replacing the one shown.
    Q_INVOKABLE void showNotice(const QString& text);
    // The notice of this serial closed by itself or was dismissed.
    Q_INVOKABLE void noticeClosed(int serial);
    // Its undo action was used (which closes it).
    Q_INVOKABLE void noticeUndo(int serial);

signals:
    void changed();
    // Shows the notice line with the text.
    void notice(const QString& text);
    void noticeChanged();
    // Asks to confirm emptying a Trash of `count` conversations.
    void emptyTrashAsked(int count);
    // The folder drawer closes.
    void closeDrawer();

private:
    void start();
    void rebuild();
    void openRequested();
    void onSent(MailComposeSession* session);
    std::shared_ptr<const AppLocalizations> catalogue() const;
    QString text(const char* key) const;
    QList<MailConversation> items() const;
    std::optional<MailConversation> current() const;
    bool anyUnread(const QList<MailConversation>& rows) const;
    double rightWidth() const;
    void reportOpenThread();
    // A notice, with an undo action or none; `closed` hears whether the
    // notice closed through its undo action.
    void showNoticeWith(const QString& text, std::function<void()> undo, std::function<void(bool undone)> closed);
    void closeNotice(bool undone);
    // Closes the last open compose session anchored to the row, without
    // marking its draft dismissed.
    static void closeAnchoredSession(const MailConversation& row);
    void forgetOpen(const QList<MailConversation>& rows);
    QString subjectsOf(const QList<MailConversation>& rows) const;

    MailStore& m_store;
    Preferences& m_preferences;
    double m_width = 0;
    double m_windowWidth = 0;
    AppTheme m_theme;
    // The text measures last taken and what they gave: the views read the
    // widths at every change of the state, their texts rarely change.
    struct FolderMeasures {
        QList<MailFolderMeasure> folders;
        QFont countFont;
        QFont labelFont;
        MailFolderThresholds thresholds;
    };
    mutable std::optional<FolderMeasures> m_folderMeasures;
    struct ToolbarMeasures {
        QString newMail;
        QFont buttonFont;
        QStringList labels;
        QFont labelFont;
        double width = 0;
    };
    mutable std::optional<ToolbarMeasures> m_toolbarMeasures;
    EmailFolder m_folder{EmailFolder::Inbox{}};
    QPointer<MailMessageListState> m_list;
    QMetaObject::Connection m_listFilter;
    std::optional<QString> m_openKey;
    bool m_readerShown = false;
    QSet<QString> m_selection;
    bool m_firstFrame = false;
    bool m_listLoadedAtFrame = false;
    bool m_active = true;
    MailOpenThreadReport m_report;
    // The engine of the view this state was made in (none outside a view).
    QPointer<QQmlEngine> m_engine;
    QList<QMetaObject::Connection> m_listeners;

    struct Notice {
        int serial = 0;
        QString text;
        std::function<void()> undo;
        std::function<void(bool undone)> closed;
    };
    std::optional<Notice> m_notice;
    int m_noticeSerial = 0;
};

} // namespace mervanta
