// The chat screen's state: its streams (the partner's contact and the
// conversation), each snapshot with the item and row caches over it, and
// the names of the people it shows. The list position, the work on
// messages and the files sent from the menus are in chat_screen_*.cpp.

#include "app/chats/chat/states/chat_screen_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/messaging_session.h"
#include "app/routing/app_router.h"
#include "app/utils/contact_aliases.h"
#include "app/utils/icu_date_format.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>

namespace mervanta {

namespace {

const QString kChatScreen = QStringLiteral("chat");

bool isIncomingUnread(const ConversationItem& item)
{
    return item.direction == ConversationDirection::incoming && !item.read;
}

// Holds the source in a function-local static, so it is created on first use and outlives single
// screens.
std::optional<ChatScreenState::Source>& sourceForTest()
{
    static std::optional<ChatScreenState::Source> source;
    return source;
}

} // namespace

// The one spelling of a message id used in the caches, in comparisons and towards the view. Ids
// written with braces would not match.
QString ChatScreenState::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

void ChatScreenState::setSourceForTest(std::optional<Source> source)
{
    sourceForTest() = std::move(source);
}

ChatScreenState::ChatScreenState(QObject* parent)
    : QObject(parent), m_model(new ChatMessageModel(this)), m_staged(new ChatStagedFiles(this)),
      m_fullText(new ChatFullTextModel(this))
{
    // The callbacks below may be called after the screen has gone, for instance from a coroutine
    // that was still waiting, so they hold a QPointer and check it.
    QPointer<ChatScreenState> self(this);
    m_fileDrop = new ChatFileDrop(
        {[self](const QStringList& paths) {
             if (self)
                 self->stageFiles(paths, false);
         },
         [] { return CoreService::instance().preferences().dragDropConfirmation(); },
         [self]() -> QCoro::Task<void> {
             if (self)
                 co_await self->sendStagedFiles();
         }},
        this);
    connect(m_staged, &ChatStagedFiles::changed, this, &ChatScreenState::stagedFilesChanged);
    m_selection = new ChatSelection(
        {[self](const QString& id) -> std::optional<ConversationItem> {
             return self ? self->findItem(id) : std::nullopt;
         },
         [self]() -> std::optional<Conversation> { return self ? self->m_current : std::nullopt; },
         [self]() -> std::optional<ConversationList> {
             if (!self || !self->m_source)
                 return std::nullopt;
             return self->m_source->conversations;
         },
         [self]() -> AppRouter* { return self ? self->m_router.data() : nullptr; },
         [self](const ConversationItem& item) {
             if (self)
                 self->startEdit(item.id.toString(QUuid::WithoutBraces));
         },
         [self](const ConversationItem& item) {
             if (self)
                 self->beginReply(item);
         },
         [](const QString& text) {
             if (QClipboard* clipboard = QGuiApplication::clipboard())
                 clipboard->setText(text);
         },
         [self] { return !self.isNull(); },
         // The selection is the screen's child: the screen is there.
         [self](QPointer<QObject> router) { return self->pickParticipants(std::move(router), 2, false); },
         [](QList<QUuid> ids, QPointer<AppRouter> router) -> QCoro::Task<void> {
             // Read at the call: the shell puts the flow in place once.
             const ChatSelection::MailFlow flow = ChatSelection::mailFlow();
             // Without a flow in place the request ends here and nothing happens.
             if (flow)
                 co_await flow(std::move(ids), std::move(router));
         }},
        this);
    // Selection marks are drawn as decoration on existing rows, so the model need not rebuild
    // them.
    connect(m_selection, &ChatSelection::changed, this, [this] { m_model->decorationChanged(); });
}

// The timers belong to the shared clock, which outlives the screen, and several of their callbacks
// use this directly. A new timer member must be added to this list as well.
ChatScreenState::~ChatScreenState()
{
    Clock& clock = Clock::instance();
    for (const auto& timer :
         {m_freezeTimer, m_highlightTimer, m_reopenTimer, m_dividerTimer, m_transientTimer, m_autoScrollTimer}) {
        if (timer)
            clock.cancel(*timer);
    }
}

// Starting waits for this point because uid and router are set as properties, in no fixed order,
// while the component is being built.
void ChatScreenState::componentComplete()
{
    m_completed = true;
    if (m_started)
        return;
    const MessagingSession* session = CoreService::instance().session();
    // A real session takes precedence; the test source counts only when there is none.
    if (!session && sourceForTest()) {
        start(*sourceForTest());
        return;
    }
    if (!session) {
        // No session to read from: nothing to show.
        return;
    }
    start({session->conversationList(), session->contactList(), session->userUid(), session->attachmentList()});
}

// Only stores the text. It is parsed in start, which opens the streams for the uid it finds at
// that moment.
void ChatScreenState::setUid(const QString& uid)
{
    if (uid == m_uidText)
        return;
    m_uidText = uid;
    emit uidChanged();
}

void ChatScreenState::setRouter(AppRouter* router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void ChatScreenState::start(const Source& source)
{
    // Set before the uid is checked, so a uid that cannot be parsed is not tried a second time by
    // componentComplete.
    m_started = true;
    m_source = source;
    m_uid = Uid::parse(m_uidText);
    if (!m_uid) {
        // An address that names no conversation: back to the list.
        qWarning("chat: \"%s\" is no conversation", qUtf8Printable(m_uidText));
        if (m_router)
            m_router->go(QStringLiteral("/conversations"));
        return;
    }
    // Both calls read m_source and dereference m_uid without a check, which is why they come after
    // the assignments and the test above.
    openContact();
    openConversation();
}

void ChatScreenState::openContact()
{
    QPointer<ChatScreenState> self(this);
    m_contactSubscription = ContactListCalls::getByUid(m_source->contacts, *m_uid)
                                .listen(
                                    [self](Contact contact) {
                                        if (self)
                                            self->onContact(contact);
                                    },
                                    [self](std::exception_ptr failure) {
                                        // Without a contact the page shows only its background.
                                        if (self)
                                            self->log(QStringLiteral("contact_stream_failed"), LogCategory::error,
                                                      {{QStringLiteral("error"), failureText(failure)}});
                                    });
}

// Also used by the reopen timer after a failure; the new subscription then takes the place of the
// old one.
void ChatScreenState::openConversation()
{
    QPointer<ChatScreenState> self(this);
    m_conversationSubscription =
        ConversationListCalls::getByUid(m_source->conversations, *m_uid, windowCount)
            .listen(
                [self](Conversation snapshot) {
                    if (self)
                        self->onConversation(std::move(snapshot));
                },
                [self](std::exception_ptr failure) {
                    if (self)
                        self->onConversationError(std::move(failure));
                },
                [self] {
                    // The stream has ended but the items stay on show. updateDivider stops
                    // searching from then on and keeps the unread position it had.
                    if (self)
                        self->m_conversationLive = false;
                });
}

// Runs for each update of the partner's contact, so a new name, a changed permission to send or a
// change of type reaches the open screen.
void ChatScreenState::onContact(const Contact& contact)
{
    m_contact = contact;
    m_title = contactShownName(contact);
    m_hasFingerprint = ContactCalls::fingerprint(contact).has_value();
    m_sendAllowed = ContactCalls::sendMessageAllowed(contact);
    const bool group = ContactCalls::contactType(contact) == ContactType::group;
    const std::optional<QString> fingerprint = ContactCalls::fingerprint(contact);
    const QString alias = ContactCalls::mainAlias(contact);
    // The uid names the profile that the bar's title and its "View Profile"
    // open; without it they opened "/conversations/undefined/profile".
    m_barContact = {{QStringLiteral("uid"), ContactCalls::uid(contact).toString()},
                    {QStringLiteral("display"), m_title},
                    {QStringLiteral("username"), alias},
                    {QStringLiteral("fingerprint"), fingerprint.value_or(QString())},
                    {QStringLiteral("sendMessageAllowed"), m_sendAllowed}};
    // The partner's name goes into the same table as group senders, so replyAuthor finds it there.
    // replyChanged below is sent because a quoted message may carry this name.
    m_names[m_uidText] = m_title;
    const bool groupChanged = group != m_group;
    m_group = group;
    // Rows are built with m_group, so the cached ones are wrong once it changes. They are dropped,
    // and the model gets a snapshot of the same length with nothing added to make it read them
    // again.
    if (groupChanged) {
        m_rows.clear();
        m_model->snapshotChanged(m_length, m_length, 0);
    } else {
        m_model->decorationChanged();
    }
    emit contactChanged();
    emit replyChanged();
}

// Does nothing until the first contact has arrived.
void ChatScreenState::call()
{
    if (m_contact)
        DetachedTask::start(CallingService::instance().callPeer(*m_contact));
}

void ChatScreenState::onConversationError(std::exception_ptr failure)
{
    // The list goes empty; the conversation is opened again a second later.
    m_conversationLive = false;
    log(QStringLiteral("conversation_stream_failed"), LogCategory::error, {{QStringLiteral("error"), failureText(failure)}});
    // Saved before the reset, because the model is told how many rows it loses.
    const int oldLength = m_length;
    // m_positioned is left as it is, so a reopened conversation is not scrolled to the divider a
    // second time.
    m_current.reset();
    m_length = 0;
    m_items.clear();
    m_positions.clear();
    m_rows.clear();
    m_model->snapshotChanged(oldLength, 0, 0);
    emit conversationChanged();
    QPointer<ChatScreenState> self(this);
    // Kept in a member so that the destructor can cancel the wait.
    m_reopenTimer = Clock::instance().singleShot(reopenDelay, this, [self] {
        if (!self)
            return;
        self->m_reopenTimer.reset();
        self->openConversation();
    });
}

// Takes in a new snapshot in a fixed order: replace the data and empty the caches, compare the
// newest item with the previous one, tell the model, then place the divider. Scrolling and read
// marks are put off until the next frame, when the new rows have been drawn.
void ChatScreenState::onConversation(Conversation snapshot)
{
    m_conversationLive = true;
    const int oldLength = m_length;
    m_current = std::move(snapshot);
    m_length = int(ConversationCalls::length(*m_current));
    // The caches are keyed by position or list index within one snapshot. In the next one a new
    // message moves each list index on by one, so old entries would show the wrong rows.
    m_items.clear();
    m_positions.clear();
    m_rows.clear();

    syncReactionInfo();

    const std::optional<ConversationItem> newest = m_length > 0 ? itemAt(m_length - 1) : std::nullopt;
    // The first snapshot never counts as new, as there is no earlier id to compare with;
    // positionAtDivider takes care of that case.
    const bool isNew = m_newestId && newest && newest->id != *m_newestId;
    m_newestId = newest ? std::optional<QUuid>(newest->id) : std::nullopt;
    int added = 0;
    if (isNew) {
        // From 50 to 52 items gives 2. If the length stays the same or shrinks although the newest
        // item differs, it is 0 and not negative.
        added = std::max(0, m_length - oldLength);
        const bool end = atEnd();
        // The list follows a new message if it stood at the end or the user has just sent
        // something. While a pointer is held it does not move, and m_justSent stays set for the
        // next new item.
        if ((end || m_justSent) && !m_pointerHeld) {
            m_justSent = false;
            afterFrame([this] { emit jumpToEndRequested(); });
        }
        if (isIncomingUnread(*newest)) {
            // Away from the end the new-message marker appears instead of a read mark. At the end
            // the message is marked read only on an active screen; on an inactive one setActive
            // does it later.
            if (!end) {
                afterFrame([this] {
                    m_marker = true;
                    emit scrollStateChanged();
                });
            } else if (m_active) {
                const QUuid id = newest->id;
                afterFrame([this, id] { markRead(id); });
            }
        }
    }

    // The model learns the new length before updateDivider, which may send it a decoration change
    // for rows of this snapshot.
    m_model->snapshotChanged(oldLength, m_length, added);
    // Must come before positionAtDivider, which starts from the divider found here and does
    // nothing more than set m_positioned if there is none.
    updateDivider();
    if (!m_positioned && m_length > 0)
        positionAtDivider();
    emit conversationChanged();
}

// Reads one item of the current snapshot, counted from the oldest at 0. Positions outside the
// range give nothing, so callers may ask for neighbours at either end without checking.
std::optional<ConversationItem> ChatScreenState::itemAt(qint64 position)
{
    if (!m_current || position < 0 || position >= m_length)
        return std::nullopt;
    const auto cached = m_items.constFind(position);
    if (cached != m_items.constEnd())
        return *cached;
    std::optional<ConversationItem> item = ConversationCalls::get(*m_current, position);
    // A missing item is cached too: a position that is not loaded stays so until the next snapshot
    // empties the cache, and is not asked for again before that.
    m_items.insert(position, item);
    if (item)
        m_positions.insert(idText(item->id), position);
    return item;
}

// Builds rows on demand for list indexes that count from the newest: with 50 items index 0 is
// position 49. The returned reference may point into m_rows, which each snapshot empties, so it
// must not be kept beyond one.
const ChatRow& ChatScreenState::rowAt(int listIndex)
{
    const auto known = m_rows.constFind(listIndex);
    if (known != m_rows.constEnd())
        return *known;
    const qint64 position = m_length - 1 - listIndex;
    const std::optional<ConversationItem> item = itemAt(position);
    if (!item) {
        // Not loaded yet: a placeholder row, and older items are asked for.
        requestLoadMore();
        // Not entered in m_rows, so the index is tried again at the next call.
        return m_placeholder;
    }
    const Uid own = m_source ? m_source->own : Uid();
    // The neighbours passed are the older and then the newer item; at the ends of the list, or
    // where one is not loaded, the row is made without it.
    ChatRow row = ChatRow::make(*item, itemAt(position - 1), itemAt(position + 1), m_group, own,
                                m_uid.value_or(Uid()), IcuDateFormat::now());
    return *m_rows.insert(listIndex, std::move(row));
}

// Converts between the two ways of counting: with 50 items and the divider at position 47, it is
// list index 2.
bool ChatScreenState::isDividerRow(int listIndex) const
{
    const int divider = dividerPosition();
    return divider >= 0 && m_length - 1 - listIndex == divider;
}

// Returns what is known now and fetches the rest. The first call for a stranger gives an empty
// string and subscribes to the contact; when the name arrives the model and the reply bar are
// told, and they ask again.
QString ChatScreenState::contactName(const QString& uid)
{
    if (uid.isEmpty() || !m_source)
        return QString();
    // The user is named by the catalogue's "You" (group events about the
    // user, the own row of the reactions dialog), never looked up.
    if (m_source->own.toString() == uid)
        return onboardingCatalogue(this)->you();
    const auto known = m_names.find(uid);
    if (known != m_names.end())
        return known->second;
    // The empty entry marks the uid as already asked for. Without it each redraw before the name
    // arrives would subscribe again, and a uid that cannot be parsed would be parsed each time.
    m_names[uid] = QString();
    const std::optional<Uid> parsed = Uid::parse(uid);
    if (!parsed)
        return QString();
    QPointer<ChatScreenState> self(this);
    // Held per uid for as long as the screen keeps the table, so a later change of a name is shown
    // as well.
    m_nameSubscriptions[uid] = ContactListCalls::getByUid(m_source->contacts, *parsed).listen([self, uid](Contact contact) {
        if (!self)
            return;
        self->m_names[uid] = contactShownName(contact);
        self->m_model->decorationChanged();
        emit self->replyChanged();
    });
    return QString();
}

// A failure to log ends here as a warning, so that it cannot break off the action being logged;
// send, for one, logs before it sends.
void ChatScreenState::log(const QString& event, LogCategory category, const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, kChatScreen, details);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

} // namespace mervanta

#include "moc_chat_screen_state.cpp"
