#pragma once

#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "api/handles/handle_types.h"
#include "app/chats/chat/models/chat_full_text_model.h"
#include "app/chats/chat/models/chat_message_model.h"
#include "app/chats/chat/models/chat_row.h"
#include "app/chats/chat/states/chat_selection.h"
#include "app/chats/files/engine/chat_file_drop.h"
#include "app/chats/files/states/chat_staged_files.h"
#include "app/core/clock.h"
#include "app/core/log_category.h"
#include "app/core/ordered_json_map.h"
#include "app/routing/app_router.h"
#include "app/widgets/picker_share_view.h"

#include <QHash>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mervanta {



// The state of one chat screen: the conversation's latest snapshot and an
// item cache over it, the list's position as the view reports it, paging of
// older items, read marks, the scroll-down marker, the unread divider, the
// jump to a quoted message, reply and edit modes, sending and reactions.
//
// The view reports geometry (viewMoved, rowsVisible) and every rendered
// frame (frameRendered); work that needs laid-out rows waits for the next
// frame. The view moves the list when asked through the signals.
class ChatScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The route parameter: the conversation's uid text.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(mervanta::ChatMessageModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool hasContact READ hasContact NOTIFY contactChanged)
    Q_PROPERTY(QString title READ title NOTIFY contactChanged)
    Q_PROPERTY(bool showBanner READ showBanner NOTIFY contactChanged)
    Q_PROPERTY(bool sendAllowed READ sendAllowed NOTIFY contactChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    // What the top bar shows of the partner (uid, display, username,
    // fingerprint, sendMessageAllowed); empty until the contact is known.
    Q_PROPERTY(QVariantMap barContact READ barContact NOTIFY contactChanged)
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY conversationChanged)
    Q_PROPERTY(int length READ length NOTIFY conversationChanged)
    Q_PROPERTY(bool showScrollDown READ showScrollDown NOTIFY scrollStateChanged)
    Q_PROPERTY(bool newMessageMarker READ newMessageMarker NOTIFY scrollStateChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool pointerHeld READ pointerHeld WRITE setPointerHeld NOTIFY pointerHeldChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editChanged)
    Q_PROPERTY(QString editingText READ editingText NOTIFY editChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(bool replyOutgoing READ replyOutgoing NOTIFY replyChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY replyChanged)
    Q_PROPERTY(int replyKind READ replyKind NOTIFY replyChanged)
    Q_PROPERTY(QString replyText READ replyText NOTIFY replyChanged)
    Q_PROPERTY(int dividerPosition READ dividerPosition NOTIFY dividerChanged)
    Q_PROPERTY(QString highlightId READ highlightId NOTIFY highlightChanged)
    Q_PROPERTY(QString reactionPanelId READ reactionPanelId NOTIFY reactionPanelChanged)
    // Files waiting to be sent, in the order they were added.
    Q_PROPERTY(QStringList stagedFiles READ stagedFiles NOTIFY stagedFilesChanged)
    Q_PROPERTY(mervanta::ChatStagedFiles* staged READ staged CONSTANT)
    Q_PROPERTY(mervanta::ChatSelection* selection READ selection CONSTANT)
    // The message the full-text view shows, in pieces; empty while it is
    // closed.
    Q_PROPERTY(mervanta::ChatFullTextModel* fullText READ fullText CONSTANT)
    // The staged files are being sent (the panel shows its busy line).
    Q_PROPERTY(bool sendingStaged READ sendingStaged NOTIFY sendingStagedChanged)
    // Files are dragged over the chat.
    Q_PROPERTY(bool dragOver READ dragOver WRITE setDragOver NOTIFY dragOverChanged)
    // Where the file picker opens: the folder of the files picked last (in
    // any chat of this run), else the user's home folder.
    Q_PROPERTY(QUrl pickerFolder READ pickerFolder NOTIFY pickerFolderChanged)
    // The screen's transient message bar; empty when it is hidden.
    Q_PROPERTY(QString transientMessage READ transientMessage NOTIFY transientMessageChanged)

public:
    static constexpr double endDistance = 150;
    static constexpr double loadMoreDistance = 2000;
    static constexpr int windowCount = 50;
    static constexpr int jumpRounds = 20;
    static constexpr std::chrono::milliseconds freezeTime{1000};
    static constexpr std::chrono::milliseconds highlightTime{1500};
    static constexpr std::chrono::milliseconds dividerDelay{600};
    static constexpr std::chrono::milliseconds reopenDelay{1000};

    // Where the screen reads its conversation and contacts.
    struct Source {
        ConversationList conversations;
        ContactList contacts;
        Uid own;
        // Where staged files are stored for sending.
        std::optional<AttachmentList> attachments;
    };

    explicit ChatScreenState(QObject* parent = nullptr);
    ~ChatScreenState() override;

    // Opens the participant picker on the router in `selectionType` (1:
    // contacts for sharing cards, 2: forward targets): the chosen ids when
    // the user confirmed, nothing when the picker was left. Tests put a
    // stand-in here.
    std::function<QCoro::Task<std::optional<ContactShareView::Selection>>(QPointer<QObject> router,
                                                                         int selectionType, bool hideGroups)>
        pickParticipants = &PickerShareView::pick;

    void classBegin() override {}
    void componentComplete() override;

    const QString& uid() const { return m_uidText; }
    void setUid(const QString& uid);
    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    ChatMessageModel* messages() const { return m_model; }

    // Where screens read when the session service has no session (tools that
    // run the screen over their own core handles); nothing: the session's.
    static void setSourceForTest(std::optional<Source> source);
    // Sizes of the item cache and the row cache of the latest snapshot.
    int cachedItemCount() const { return int(m_items.size()); }
    int cachedRowCount() const { return int(m_rows.size()); }

    // Opens the streams of the conversation `uid` over `source`. Without a
    // parsable uid the screen goes to the conversations list instead.
    void start(const Source& source);

    bool hasContact() const { return m_contact.has_value(); }
    QString title() const { return m_title; }
    bool showBanner() const { return m_hasFingerprint; }
    bool sendAllowed() const { return m_sendAllowed; }
    bool isGroup() const { return m_group; }
    QVariantMap barContact() const { return m_barContact; }
    bool hasConversation() const { return m_current.has_value(); }
    int length() const { return m_length; }
    bool showScrollDown() const { return m_showScrollDown; }
    bool newMessageMarker() const { return m_marker; }
    bool active() const { return m_active; }
    void setActive(bool active);
    bool pointerHeld() const { return m_pointerHeld; }
    void setPointerHeld(bool held);
    bool editing() const { return m_editing.has_value(); }
    QString editingText() const;
    bool replying() const { return reply().has_value(); }
    bool replyOutgoing() const;
    QString replyAuthor() const;
    int replyKind() const;
    QString replyText() const;
    int dividerPosition() const;
    const QString& highlightId() const { return m_highlightId; }
    const QString& reactionPanelId() const { return m_reactionPanelId; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<ConversationItem>& reactionInfoItem() const { return m_reactionInfoItem; }
    const std::optional<QString>& reactionInfoId() const { return m_reactionInfoId; }

    // The row at a list index (0: the newest item).
    const ChatRow& rowAt(int listIndex);
    bool isDividerRow(int listIndex) const;
    // The display name of a contact, followed from the core once asked for;
    // empty until it arrives.
    QString contactName(const QString& uid);
    // The item at a position of the latest snapshot, through the cache.
    std::optional<ConversationItem> itemAt(qint64 position);
    std::optional<qint64> indexOfMessage(const QString& id);

    // The list's geometry: distance of the viewport's bottom from the newest
    // end, content left above the viewport, the scroll range and the
    // viewport's height.
    Q_INVOKABLE void viewMoved(qreal offset, qreal olderExtent, qreal maxExtent, qreal viewport);
    // The view has no scroll position (nothing laid out).
    Q_INVOKABLE void viewCleared();
    // A pointer moved over the list area (`y` from its top, the area
    // `height` high). With the primary button held within 60 px of an edge
    // the list scrolls toward that edge every 16 ms, by up to 13 px at the
    // edge itself; elsewhere, or without the button, the scrolling stops.
    Q_INVOKABLE void selectionDrag(bool primaryPressed, qreal y, qreal height);
    // The pointer was released or cancelled: the drag scrolling stops.
    Q_INVOKABLE void stopSelectionAutoScroll();
    // List indexes from `newest` to `oldest` are (partly) visible.
    Q_INVOKABLE void rowsVisible(int newest, int oldest);
    // A frame was rendered: work waiting for it runs now.
    Q_INVOKABLE void frameRendered();
    // The list's rows (the children of its content item) are put in reading
    // order for the keyboard (keepRowsInReadingOrder).
    Q_INVOKABLE void orderRows(QQuickItem* rows) const;

    Q_INVOKABLE void send(const QString& text);
    // The top bar's call button: calls the partner, not awaited (a failure
    // reaches the global error hooks).
    Q_INVOKABLE void call();
    Q_INVOKABLE void startReply(const QString& messageId);
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void startEdit(const QString& messageId);
    Q_INVOKABLE void submitEdit(const QString& text);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void scrollToBottom();
    Q_INVOKABLE void scrollToBottomFinished();
    Q_INVOKABLE void scrollToMessage(const QString& messageId);
    Q_INVOKABLE void showReactionsFor(const QString& messageId);
    // Gestures on a row: a click on a text bubble and a double click open
    // the quick reactions (text, files and contact cards, outside
    // selection); a long press or secondary click is logged.
    Q_INVOKABLE void textTapped(const QString& messageId);
    // "Read more" of a text longer than its bubble shows: the whole text
    // goes into the full-text model and the view opens (fullTextOpened).
    // Nothing for a message that is gone or is no text.
    Q_INVOKABLE void openFullText(const QString& messageId);
    // The full-text view closed: the text is let go.
    Q_INVOKABLE void closeFullText();
    ChatFullTextModel* fullText() const { return m_fullText; }
    Q_INVOKABLE void messageDoubleTapped(const QString& messageId);
    Q_INVOKABLE void messageLongPressed(const QString& messageId);
    Q_INVOKABLE void reactTo(const QString& messageId, const QString& emoji);
    Q_INVOKABLE void showReactionInfo(const QString& messageId);
    Q_INVOKABLE void closeReactionInfo();
    Q_INVOKABLE void openCryptoLevel();
    // A click on a sender's avatar: the user's own profile for the user's
    // own uid text, else that contact's profile below its chat (pushed).
    Q_INVOKABLE void openSenderProfile(const QString& senderUid);
    // Whether a row's quick-reaction panel stands above the row instead of
    // below it: when less than 52 px of the list (2 px of gap and the
    // panel's 50) remain below the row's bottom edge. Both edges in window
    // coordinates.
    Q_INVOKABLE static bool reactionPanelAbove(qreal rowBottom, qreal listBottom)
    {
        return rowBottom + 2 + 50 > listBottom;
    }
    // Adds files to the staged files, each as an entry of its own (a file
    // staged twice is sent twice).
    Q_INVOKABLE void stageFiles(const QStringList& paths, bool compress);
    QStringList stagedFiles() const { return m_staged->paths(); }
    ChatStagedFiles* staged() const { return m_staged; }
    bool sendingStaged() const { return m_sendingStaged; }
    bool dragOver() const { return m_dragOver; }
    void setDragOver(bool over);
    ChatFileDrop* fileDrop() const { return m_fileDrop; }
    // The view's drop area: a drag entered (logged), and a drop (see
    // ChatFileDrop::mimeDataOf for its fields).
    Q_INVOKABLE void dropEntered(const QVariantMap& drag);
    Q_INVOKABLE void dropped(const QVariantMap& drop);
    Q_INVOKABLE static bool fetchesDropFormat(const QString& format) { return ChatFileDrop::carriesFileBytes(format); }
    ChatSelection* selection() const { return m_selection; }
    bool isSelected(const QString& messageId) const { return m_selection->isSelected(messageId); }
    // A tap on a row outside its text: closes the quick reactions and, in
    // selection mode, toggles the row.
    Q_INVOKABLE void rowTapped(const QString& messageId);
    // Sends the staged files with the reply target (which it ends). Files
    // sent leave the staged list; a failure leaves the unsent ones staged
    // and shows the failure sheet (sendFailed). Nothing is sent while the
    // conversation takes no messages.
    Q_INVOKABLE void sendStaged();
    QCoro::Task<void> sendStagedFiles();
    // Discards everything staged and removes the staging folders.
    Q_INVOKABLE void closeStaged();
    // The attachment menu: files picked in the file dialog are staged (not
    // compressed); Contact opens the participant picker for contacts and
    // sends each chosen contact's card into the conversation, in the
    // picker's order. Leaving the picker sends nothing.
    Q_INVOKABLE void stagePickedFiles(const QList<QUrl>& files);
    static QUrl pickerFolder();
    Q_INVOKABLE void logFilePickerOpened();
    Q_INVOKABLE void shareContactsFromMenu();
    QCoro::Task<void> shareContacts();
    // The panel's Send button.
    Q_INVOKABLE void sendStagedFromPanel();
    // The signed-in user's uid text; empty before the screen has started.
    QString ownUid() const { return m_source ? m_source->own.toString() : QString(); }
    // A click on a call record: its message id goes to the clipboard and the
    // message bar says so for 2 s.
    Q_INVOKABLE void copyCallId(const QString& messageId);
    const QString& transientMessage() const { return m_transientMessage; }
    static constexpr std::chrono::milliseconds transientTime{2000};

    // The message a reply answers, if one is being written.
    std::optional<ConversationItem> replyTarget() const { return reply(); }
    // Stores a recorded voice note and sends it into this conversation as
    // an answer to the given item; it works on after the screen has gone.
    // A note that cannot be stored shows the failure sheet. Nothing without
    // an open conversation source.
    std::function<void(QByteArray, std::optional<ConversationItem>)> voiceNoteSender() const;
    // Back: refused (false) while editing or replying, which ends both;
    // otherwise the page is popped.
    Q_INVOKABLE bool leave();
    // The user's back step (Escape) on this page: while editing or
    // replying it ends both and keeps the page (true); else false, and the
    // page may go.
    Q_INVOKABLE bool keepOnBack();

    // Loads older items unless a load runs; waits for the next frame.
    void requestLoadMore();
    // Runs `work` after the next rendered frame, while the screen exists.
    void afterFrame(std::function<void()> work);
    // The task of the running jump, for tests.
    QCoro::Task<void> jumpTo(QString messageId);

signals:
    void uidChanged();
    void routerChanged();
    void contactChanged();
    void conversationChanged();
    void scrollStateChanged();
    void activeChanged();
    void pointerHeldChanged();
    void editChanged();
    void replyChanged();
    void dividerChanged();
    void highlightChanged();
    void reactionPanelChanged();
    void reactionInfoChanged();
    void stagedFilesChanged();
    void sendingStagedChanged();
    void dragOverChanged();
    void transientMessageChanged();
    void pickerFolderChanged();
    // The view should render a frame soon.
    void frameWanted();
    // Move the list to its newest end without animation.
    void jumpToEndRequested();
    // Animate to the newest end over 300 ms, then call scrollToBottomFinished.
    void animateToEndRequested();
    // Move the list so that the viewport's bottom is `offset` from the end.
    void scrollToOffsetRequested(qreal offset);
    // Bring the row at `listIndex` into view: alignment 0 at the bottom
    // edge, 1 at the top edge.
    void revealRequested(int listIndex, qreal alignment, bool animated);
    // Give the input the keyboard focus.
    void focusInputRequested();
    // Take the focus away from the input.
    void clearFocusRequested();
    // A text could not be sent; `restored` when it went back into the field.
    void sendFailed(const QString& message, bool restored);
    // The draft was put back while the input is shown.
    void draftRestored();
    void reactionInfoRequested(const QString& messageId);
    void fullTextOpened();

private:
    bool atEnd() const { return !m_hasPosition || m_offset < endDistance; }
    void openConversation();
    void openContact();
    void onConversation(Conversation snapshot);
    void onConversationError(std::exception_ptr failure);
    void onContact(const Contact& contact);
    void updateDivider();
    void positionAtDivider();
    void markRead(const QUuid& id);
    void markLatestReadIfAtBottom();
    void syncReactionInfo();
    void clearHighlight();
    void beginReply(const ConversationItem& item);
    void closeReactionPanel();
    std::optional<ConversationItem> reply() const;
    std::optional<ConversationItem> findItem(const QString& id);
    QCoro::Task<void> loadOlder();
    QCoro::Task<void> sendText(Conversation conversation, QString text, std::optional<ConversationItem> replyTo);
    QCoro::Task<void> edit(Conversation conversation, ConversationItem item, QString text);
    QCoro::Task<void> react(Conversation conversation, ConversationItem item, std::optional<QString> emoji);
    void log(const QString& event, LogCategory category, const OrderedJsonMap& details = {});
    // Logs an event of the screen `screen` (the attachment menu, the file
    // list); a log that fails is reported, not thrown.
    static void logFrom(const QString& event, LogCategory category, const QString& screen);
    // Where staged files and voice notes are stored: the source's, else the
    // open session's; nothing without either.
    std::optional<AttachmentList> attachmentList() const;
    static QString idText(const QUuid& id);

    QString m_uidText;
    std::optional<Uid> m_uid;
    QPointer<AppRouter> m_router;
    ChatMessageModel* m_model;
    std::optional<Source> m_source;
    bool m_completed = false;
    bool m_started = false;

    StreamSubscription m_conversationSubscription;
    StreamSubscription m_contactSubscription;
    bool m_conversationLive = false;
    std::optional<Conversation> m_current;
    int m_length = 0;
    std::optional<Contact> m_contact;
    QString m_title;
    bool m_hasFingerprint = false;
    bool m_sendAllowed = false;
    bool m_group = false;
    QVariantMap m_barContact;

    // The item cache of the latest snapshot.
    QHash<qint64, std::optional<ConversationItem>> m_items;
    QHash<QString, qint64> m_positions;
    QHash<int, ChatRow> m_rows;
    ChatRow m_placeholder;

    std::map<QString, QString> m_names;
    std::map<QString, StreamSubscription> m_nameSubscriptions;

    std::optional<QUuid> m_newestId;
    bool m_justSent = false;
    bool m_pointerHeld = false;
    bool m_active = true;
    bool m_loadingMore = false;
    qint64 m_highestRead = -1;
    bool m_showScrollDown = false;
    bool m_marker = false;
    bool m_animatingToEnd = false;
    bool m_hasPosition = false;
    qreal m_offset = 0;
    qreal m_maxExtent = 0;
    qreal m_viewport = 0;

    std::optional<ConversationItem> m_editing;
    QString m_reactionPanelId;
    std::optional<QString> m_reactionInfoId;
    std::optional<ConversationItem> m_reactionInfoItem;
    std::optional<qint64> m_reactionInfoPosition;

    bool m_positioned = false;
    std::optional<qint64> m_unreadPosition;
    std::optional<qint64> m_frozenPosition;
    std::optional<Clock::TimerId> m_freezeTimer;
    QString m_highlightId;
    std::optional<Clock::TimerId> m_highlightTimer;
    std::optional<Clock::TimerId> m_reopenTimer;
    std::optional<Clock::TimerId> m_dividerTimer;

    std::vector<std::function<void()>> m_afterFrame;
    ChatStagedFiles* m_staged;
    ChatFileDrop* m_fileDrop;
    ChatSelection* m_selection;
    ChatFullTextModel* m_fullText;
    bool m_sendingStaged = false;
    bool m_dragOver = false;
    QString m_transientMessage;
    std::optional<Clock::TimerId> m_transientTimer;
    // The drag scrolling's tick and its offset change per tick (toward older
    // rows when positive).
    std::optional<Clock::TimerId> m_autoScrollTimer;
    qreal m_autoScrollStep = 0;
    void autoScrollTick();
};

} // namespace mervanta
