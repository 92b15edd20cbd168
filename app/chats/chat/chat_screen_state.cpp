/*
 * Drives one open conversation between the messaging streams and the view. componentComplete hands
 * a Source to start, which subscribes to the contact and the conversation; a snapshot then empties
 * the item and row caches, which rowAt and itemAt refill on demand, and the model is told of the
 * new length. Positions count up from the oldest item while list indices count from the newest, so
 * one is m_length - 1 minus the other. The view reports its geometry through viewMoved and gets
 * its scroll requests as signals; work that has to wait for layout is queued by afterFrame and run
 * by frameRendered. Callbacks and coroutines that may outlive the screen hold a QPointer and test
 * it before touching members.
 */
#include "app/chats/chat/chat_screen_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/calls/engine/calling_service.h"
#include "app/chats/chat/chat_drafts.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/messaging_session.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_staging.h"
#include "app/utils/icu_date_format.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

#include <algorithm>

namespace mervanta {

namespace {

// Screen name for the events that go through log(). The attachment menu and file list events call
// the log service directly because they carry screen names of their own.
const QString kChatScreen = QStringLiteral("chat");

// Ids are compared as text in this brace-free form in m_positions, the highlight and the reaction
// panel. QUuid's default text has braces and would match none of them.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// An outgoing item does not count as unread, whatever its read flag says.
bool isIncomingUnread(const ConversationItem& item)
{
    return item.direction == ConversationDirection::incoming && !item.read;
}

// Handed out by reference so that the setter and componentComplete work on the same object, which
// is created on first use and so does not depend on static initialisation order.
std::optional<ChatScreenState::Source>& sourceForTest()
{
    static std::optional<ChatScreenState::Source> source;
    return source;
}

} // namespace

// Has an effect only while no session is open: componentComplete prefers a session to this source.
void ChatScreenState::setSourceForTest(std::optional<Source> source)
{
    sourceForTest() = std::move(source);
}

ChatScreenState::ChatScreenState(QObject* parent)
    : QObject(parent), m_model(new ChatMessageModel(this)), m_staged(new ChatStagedFiles(this)),
      m_fullText(new ChatFullTextModel(this))
{
    // The helpers reach the screen through callbacks, and this guard turns those into no-ops, or
    // empty answers, once the screen is gone.
    QPointer<ChatScreenState> self(this);
    // The callbacks are positional: stage dropped paths, ask for the confirmation preference, send
    // what is staged. The preference is read on each call, so a change made while the chat is open
    // takes effect.
    m_fileDrop = new ChatFileDrop(
        {[self](const QStringList& paths) {
             if (self)
                 self->stageFiles(paths, false);
         },
         [] { return CoreService::instance().preferences().dragDropConfirmation(); },
         [self]() -> QCoro::Task<void> {
             // A coroutine lambda's captures live in the lambda object, not in the coroutine
             // frame, so self is read before the suspension and not after it.
             if (self)
                 co_await self->sendStagedFiles();
         }},
        this);
    connect(m_staged, &ChatStagedFiles::changed, this, &ChatScreenState::stagedFilesChanged);
    // Positional again: item lookup, current conversation, conversation list, router, edit, reply,
    // clipboard, whether the screen is alive, and the participant picker. The lookups run at call
    // time, so they answer from the latest snapshot and not from the one at construction.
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
             // Goes by id, so startEdit finds the item in the current snapshot and applies its own
             // conditions to it.
             if (self)
                 self->startEdit(item.id.toString(QUuid::WithoutBraces));
         },
         [self](const ConversationItem& item) {
             // Enters below startReply, so neither its canReplyTo check nor its "swipe" event
             // applies on this path.
             if (self)
                 self->beginReply(item);
         },
         [](const QString& text) {
             if (QClipboard* clipboard = QGuiApplication::clipboard())
                 clipboard->setText(text);
         },
         [self] { return !self.isNull(); },
         // The selection is the screen's child: the screen is there.
         [self](QPointer<QObject> router) { return self->pickParticipants(std::move(router), 2, false); }},
        this);
    // Selection marks count as decoration: rows are redrawn, not rebuilt. A bare this is enough
    // because the connection ends with its context object.
    connect(m_selection, &ChatSelection::changed, this, [this] { m_model->decorationChanged(); });
}

// A timer resets its optional when it fires, so whatever is still set here is pending. Some
// callbacks capture a bare this; a timer member added to the class belongs in this list too.
ChatScreenState::~ChatScreenState()
{
    Clock& clock = Clock::instance();
    for (const auto& timer :
         {m_freezeTimer, m_highlightTimer, m_reopenTimer, m_dividerTimer, m_transientTimer, m_autoScrollTimer}) {
        if (timer)
            clock.cancel(*timer);
    }
}

// Runs after QML has set the initial properties, which matters because start parses the uid text
// once. An open session wins over the test source.
void ChatScreenState::componentComplete()
{
    m_completed = true;
    // start may already have been called directly; a second run would subscribe again.
    if (m_started)
        return;
    const MessagingSession* session = CoreService::instance().session();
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

// Stores the text only. start turns it into m_uid and opens the streams, so the uid has to be set
// before the component completes.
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

// Marks the screen as started before the uid is parsed, so an address that fails to parse is not
// tried again. On success m_source and m_uid are both set, which openContact and openConversation
// dereference without checking.
void ChatScreenState::start(const Source& source)
{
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
    openContact();
    openConversation();
}

// The stream can deliver the contact repeatedly, and each delivery goes through onContact. A
// failure is logged and the last contact stays; unlike the conversation stream, this one is not
// opened again.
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

// Called by start and again by the reopen timer after a failure; the new subscription then takes
// the old one's place in the member.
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
                    // When the stream ends the last snapshot stays on screen. With the flag off,
                    // updateDivider stops recomputing the unread position from it.
                    if (self)
                        self->m_conversationLive = false;
                });
}

// Derives the title, the permissions and the bar's map from the contact, then refreshes whatever
// depends on them.
void ChatScreenState::onContact(const Contact& contact)
{
    m_contact = contact;
    m_title = ContactCalls::display(contact);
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
    // Seeds the name cache, so contactName and replyAuthor find the peer without a subscription of
    // their own.
    m_names[m_uidText] = m_title;
    const bool groupChanged = group != m_group;
    m_group = group;
    // Rows are built with m_group baked in, so a changed type needs them rebuilt: the cache is
    // dropped and the model gets a snapshot of equal length with nothing added. Otherwise the
    // cached rows stay valid and a redraw is enough.
    if (groupChanged) {
        m_rows.clear();
        m_model->snapshotChanged(m_length, m_length, 0);
    } else {
        m_model->decorationChanged();
    }
    emit contactChanged();
    // replyAuthor reads the name cache that was just updated, so the reply bar has to ask again.
    emit replyChanged();
}

void ChatScreenState::call()
{
    if (m_contact)
        DetachedTask::start(CallingService::instance().callPeer(*m_contact));
}

// Drops everything derived from the snapshot before telling the model. m_positioned survives, so a
// screen that had already been placed does not jump to the divider again after the conversation
// reopens.
void ChatScreenState::onConversationError(std::exception_ptr failure)
{
    // The list goes empty; the conversation is opened again a second later.
    m_conversationLive = false;
    log(QStringLiteral("conversation_stream_failed"), LogCategory::error, {{QStringLiteral("error"), failureText(failure)}});
    const int oldLength = m_length;
    m_current.reset();
    m_length = 0;
    m_items.clear();
    m_positions.clear();
    m_rows.clear();
    // Sent once m_length and the caches agree on being empty, since a row requested during this
    // call would read them.
    m_model->snapshotChanged(oldLength, 0, 0);
    emit conversationChanged();
    QPointer<ChatScreenState> self(this);
    m_reopenTimer = Clock::instance().singleShot(reopenDelay, this, [self] {
        if (!self)
            return;
        // Cleared before reopening, so the destructor does not cancel a timer that has already
        // fired.
        self->m_reopenTimer.reset();
        self->openConversation();
    });
}

// Takes over a new snapshot. The order matters: the caches are emptied first because their
// positions belong to the old snapshot, then the reaction dialog is synced, new arrivals are
// judged, the model is told, and the divider comes last.
void ChatScreenState::onConversation(Conversation snapshot)
{
    m_conversationLive = true;
    const int oldLength = m_length;
    m_current = std::move(snapshot);
    m_length = int(ConversationCalls::length(*m_current));
    m_items.clear();
    m_positions.clear();
    m_rows.clear();

    syncReactionInfo();

    const std::optional<ConversationItem> newest = m_length > 0 ? itemAt(m_length - 1) : std::nullopt;
    // The first snapshot has no earlier newest id and so brings nothing new. Loading older items
    // keeps the newest id and does not count either. If the newest item is removed its id changes
    // as well, which is why the difference below is floored at zero: from 42 to 41 items gives 0
    // added, from 40 to 42 gives 2.
    const bool isNew = m_newestId && newest && newest->id != *m_newestId;
    m_newestId = newest ? std::optional<QUuid>(newest->id) : std::nullopt;
    int added = 0;
    if (isNew) {
        added = std::max(0, m_length - oldLength);
        // Asked before the model hears of the item, so it tells whether the reader was at the end
        // when the item arrived.
        const bool end = atEnd();
        // While a pointer is held the list must not move under it. m_justSent then stays set, so
        // the next new item after the release brings the jump.
        if ((end || m_justSent) && !m_pointerHeld) {
            m_justSent = false;
            afterFrame([this] { emit jumpToEndRequested(); });
        }
        // Away from the end the arrival only sets the marker. At the end it is marked as read if
        // the screen is active; if it is not, setActive catches up later.
        if (isIncomingUnread(*newest)) {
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

    m_model->snapshotChanged(oldLength, m_length, added);
    // Runs before positionAtDivider, which freezes the position computed here. That placement
    // happens once, with the first snapshot that has items.
    updateDivider();
    if (!m_positioned && m_length > 0)
        positionAtDivider();
    emit conversationChanged();
}

// Fetches the item at a position through a cache that lasts until the next snapshot. Misses are
// cached too, so an item that is not loaded is not asked for again in the same snapshot. As a side
// effect it fills m_positions, on which findItem and showReactionInfo rely.
std::optional<ConversationItem> ChatScreenState::itemAt(qint64 position)
{
    if (!m_current || position < 0 || position >= m_length)
        return std::nullopt;
    const auto cached = m_items.constFind(position);
    if (cached != m_items.constEnd())
        return *cached;
    std::optional<ConversationItem> item = ConversationCalls::get(*m_current, position);
    m_items.insert(position, item);
    if (item)
        m_positions.insert(idText(item->id), position);
    return item;
}

// Builds the row for a list index on first use. With 50 items, index 0 is position 49 and index 49
// is position 0. The reference points into a cache that the next snapshot clears, so callers must
// not hold on to it.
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
        return m_placeholder;
    }
    const Uid own = m_source ? m_source->own : Uid();
    // The neighbours go in as older, then newer, and are empty at the ends of the list. The
    // current time is fixed when the row is built, so a cached row keeps it until the cache is
    // cleared.
    ChatRow row = ChatRow::make(*item, itemAt(position - 1), itemAt(position + 1), m_group, own,
                                m_uid.value_or(Uid()), IcuDateFormat::now());
    return *m_rows.insert(listIndex, std::move(row));
}

// The test for a negative divider is needed because -1 means none, and an index equal to m_length
// would also work out as position -1 and match.
bool ChatScreenState::isDividerRow(int listIndex) const
{
    const int divider = dividerPosition();
    return divider >= 0 && m_length - 1 - listIndex == divider;
}

// Returns the name known so far, which is empty on the first request for someone new. That request
// also starts a subscription, and when the name arrives the rows and the reply bar are refreshed
// and ask again.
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
    // The empty entry marks the uid as requested before anything else happens, so further rows by
    // the same sender do not subscribe again and a uid that does not parse is not retried.
    m_names[uid] = QString();
    const std::optional<Uid> parsed = Uid::parse(uid);
    if (!parsed)
        return QString();
    QPointer<ChatScreenState> self(this);
    m_nameSubscriptions[uid] = ContactListCalls::getByUid(m_source->contacts, *parsed).listen([self, uid](Contact contact) {
        if (!self)
            return;
        self->m_names[uid] = ContactCalls::display(contact);
        self->m_model->decorationChanged();
        emit self->replyChanged();
    });
    return QString();
}

// Once the list has been placed, being at the end removes the divider. Otherwise a live
// conversation has it recomputed, and one that is no longer live keeps what it had. Signals go out
// only if the effective position changed, so nothing is announced while a frozen position covers
// the change.
void ChatScreenState::updateDivider()
{
    const int before = dividerPosition();
    if (m_positioned && atEnd()) {
        m_unreadPosition.reset();
    } else if (m_conversationLive) {
        // The oldest unread incoming item of the newest run; outgoing items
        // do not end the run, a read incoming one or an unloaded one does.
        std::optional<qint64> candidate;
        // Example: 5 is read and incoming, 6 unread and incoming, 7 outgoing, 8 unread and
        // incoming. The walk takes 8, skips 7, takes 6 and stops at 5, so the divider sits at 6.
        for (qint64 position = m_length - 1; position >= 0; --position) {
            const std::optional<ConversationItem> item = itemAt(position);
            if (!item)
                break;
            if (item->direction == ConversationDirection::outgoing)
                continue;
            if (item->read)
                break;
            candidate = position;
        }
        m_unreadPosition = candidate;
    }
    if (dividerPosition() != before) {
        m_model->decorationChanged();
        emit dividerChanged();
    }
}

// The frozen position wins over the live one; -1 stands for no divider.
int ChatScreenState::dividerPosition() const
{
    if (m_frozenPosition)
        return int(*m_frozenPosition);
    return m_unreadPosition ? int(*m_unreadPosition) : -1;
}

// Places the list at the first unread item when the conversation first has items. m_positioned is
// set even without a divider, so unread items that arrive later do not trigger this placement.
void ChatScreenState::positionAtDivider()
{
    m_positioned = true;
    const int divider = dividerPosition();
    if (divider < 0)
        return;
    // The number of rows from the newest item up to and including the divider's: with 50 items and
    // the divider at 30 this is 20.
    const int count = m_length - divider;
    const int length = m_length;
    // Frozen before the newest item is marked as read, because the snapshot that follows from the
    // marking would otherwise take the divider away.
    m_frozenPosition = divider;
    if (const std::optional<ConversationItem> newest = itemAt(m_length - 1)) {
        const QUuid id = newest->id;
        afterFrame([this, id] { markRead(id); });
    }
    Clock& clock = Clock::instance();
    if (m_freezeTimer)
        clock.cancel(*m_freezeTimer);
    // updateDivider runs after the frozen position is gone and so cannot see the change from
    // frozen to live. The redraw and the signal therefore follow unconditionally.
    m_freezeTimer = clock.singleShot(freezeTime, this, [this] {
        m_freezeTimer.reset();
        m_frozenPosition.reset();
        updateDivider();
        m_model->decorationChanged();
        emit dividerChanged();
    });
    if (m_dividerTimer)
        clock.cancel(*m_dividerTimer);
    // Waits for the view to report its geometry. The counts are those of the moment of placing;
    // the extents are read when the timer fires.
    m_dividerTimer = clock.singleShot(dividerDelay, this, [this, count, length] {
        m_dividerTimer.reset();
        if (!m_hasPosition || m_maxExtent <= 0 || length <= 0)
            return;
        // Estimates the offset from the average row height, measured from the newest end. With an
        // extent of 4400, a viewport of 600 and 50 items a row averages 100, so 20 rows give 2000
        // - 600 = 1400, which puts the divider near the top edge. Few unread rows give a negative
        // value, clamped to 0.
        const qreal target =
            std::clamp((m_maxExtent + m_viewport) / length * count - m_viewport, qreal(0), m_maxExtent);
        emit scrollToOffsetRequested(target);
        // Rows differ in height, so the estimate only brings the divider's row close. Once the
        // view has moved, the row itself is requested, with the divider read again in case it has
        // shifted or gone.
        afterFrame([this] {
            const int divider = dividerPosition();
            if (divider >= 0)
                emit revealRequested(m_length - 1 - divider, 0.85, false);
        });
    });
}

void ChatScreenState::markRead(const QUuid& id)
{
    if (!m_current)
        return;
    // The command goes out when called; its outcome is not observed.
    const Stream<Done> unheard = ConversationCalls::setLastReadForward(*m_current, id);
}

// Catches up on an item that arrived at the end while the screen was inactive and which
// onConversation therefore left unread.
void ChatScreenState::markLatestReadIfAtBottom()
{
    if (m_newestId && atEnd())
        markRead(*m_newestId);
}

void ChatScreenState::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        markLatestReadIfAtBottom();
}

// The flag holds back the jump to the end in onConversation. Releasing the pointer does not make
// up for a jump that was skipped.
void ChatScreenState::setPointerHeld(bool held)
{
    if (held == m_pointerHeld)
        return;
    m_pointerHeld = held;
    emit pointerHeldChanged();
}

namespace {
// The band along each edge where a held pointer scrolls the list, the
// largest step (at the edge itself) and the tick.
constexpr qreal autoScrollBand = 60;
// One step per tick, so the top speed is 13 every 16 ms, about 810 per second.
constexpr qreal autoScrollMaxStep = 13;
constexpr std::chrono::milliseconds autoScrollInterval{16};
} // namespace

// Turns the pointer's height into a scroll step that grows towards the edge. A positive step moves
// to older messages, because offsets grow from the newest end. With a height of 600, y = 30 gives
// 13 × (1 - 0.5) = 6.5 and y = 570 gives -6.5. Beyond an edge the step stays at 13, and in a view
// too low for two separate bands the upper one wins.
void ChatScreenState::selectionDrag(bool primaryPressed, qreal y, qreal height)
{
    if (!primaryPressed || !m_hasPosition || height <= 0) {
        stopSelectionAutoScroll();
        return;
    }
    qreal step = 0;
    if (y < autoScrollBand)
        step = autoScrollMaxStep * (1 - std::clamp(y / autoScrollBand, 0.0, 1.0));
    else if (y > height - autoScrollBand)
        step = -autoScrollMaxStep * std::clamp((y - (height - autoScrollBand)) / autoScrollBand, 0.0, 1.0);
    if (step == 0) {
        stopSelectionAutoScroll();
        return;
    }
    // A running timer just picks up the new step at its next tick. Restarting it on each pointer
    // move would keep postponing the scrolling.
    m_autoScrollStep = step;
    if (!m_autoScrollTimer)
        m_autoScrollTimer = Clock::instance().singleShot(autoScrollInterval, this, [this] { autoScrollTick(); });
}

// Moves one step and arms itself again, also at the ends of the list, where the extent may still
// grow. It goes on until selectionDrag stops it or the view is cleared.
void ChatScreenState::autoScrollTick()
{
    m_autoScrollTimer.reset();
    if (!m_hasPosition) {
        stopSelectionAutoScroll();
        return;
    }
    const qreal target = std::clamp(m_offset + m_autoScrollStep, 0.0, std::max(0.0, m_maxExtent));
    if (target != m_offset) {
        // Stored at once without waiting for viewMoved, so the next tick continues from here even
        // if the view has not reported back yet.
        m_offset = target;
        emit scrollToOffsetRequested(target);
    }
    m_autoScrollTimer = Clock::instance().singleShot(autoScrollInterval, this, [this] { autoScrollTick(); });
}

void ChatScreenState::stopSelectionAutoScroll()
{
    if (m_autoScrollTimer)
        Clock::instance().cancel(*m_autoScrollTimer);
    m_autoScrollTimer.reset();
    m_autoScrollStep = 0;
}

// The view's report on its geometry; offset is the distance from the newest end and olderExtent
// what is left towards the oldest. Much of the scrolling code does nothing until the first report
// has set m_hasPosition.
void ChatScreenState::viewMoved(qreal offset, qreal olderExtent, qreal maxExtent, qreal viewport)
{
    m_hasPosition = true;
    m_offset = offset;
    m_maxExtent = maxExtent;
    m_viewport = viewport;
    const bool show = offset >= endDistance;
    bool changed = show != m_showScrollDown;
    m_showScrollDown = show;
    // Reaching the end clears the marker, but not during the animation to the end. A message
    // arriving in that time keeps its marker until scrollToBottomFinished repeats this check.
    if (!m_animatingToEnd && offset < endDistance && m_marker) {
        m_marker = false;
        changed = true;
    }
    if (changed)
        emit scrollStateChanged();
    if (olderExtent < loadMoreDistance && m_current)
        requestLoadMore();
}

// The old numbers stay in place, but without the flag jumps, auto-scroll and the delayed divider
// scroll no longer use them.
void ChatScreenState::viewCleared()
{
    m_hasPosition = false;
}

// Marks as read up to the newest visible row. With 50 items and newest = 3 the position is 46.
// m_highestRead only grows, so scrolling back to older rows sends no command.
void ChatScreenState::rowsVisible(int newest, int oldest)
{
    Q_UNUSED(oldest);
    if (newest < 0 || newest >= m_length)
        return;
    const qint64 position = m_length - 1 - newest;
    if (position <= m_highestRead)
        return;
    // An item that is not loaded leaves m_highestRead as it was, so the same position is tried
    // again on the next report.
    const std::optional<ConversationItem> item = itemAt(position);
    if (!item)
        return;
    m_highestRead = position;
    markRead(item->id);
}

// Queues work for after the next rendered frame. frameWanted asks the view for that frame, and the
// view answers with frameRendered.
void ChatScreenState::afterFrame(std::function<void()> work)
{
    m_afterFrame.push_back(std::move(work));
    emit frameWanted();
}

void ChatScreenState::frameRendered()
{
    // The queue is swapped out first: work may itself call afterFrame, which would otherwise grow
    // the vector during the loop. Such additions wait for the next frame.
    std::vector<std::function<void()>> due;
    due.swap(m_afterFrame);
    for (std::function<void()>& work : due)
        work();
}

// Called from rowAt while rows are being built, possibly many times in one frame. The flag is
// therefore set here, so only one load is queued, and the load itself is put off until after the
// frame.
void ChatScreenState::requestLoadMore()
{
    if (m_loadingMore || !m_current)
        return;
    m_loadingMore = true;
    QPointer<ChatScreenState> self(this);
    afterFrame([self] {
        if (self)
            DetachedTask::start(self->loadOlder());
    });
}

// Runs the load queued by requestLoadMore. The exception is kept in a variable so that the check
// for a destroyed screen comes before the logging. The flag is cleared on failure too, so
// scrolling can ask again.
QCoro::Task<void> ChatScreenState::loadOlder()
{
    QPointer<ChatScreenState> self(this);
    std::exception_ptr failure;
    if (m_current) {
        Stream<Done> command = ConversationCalls::loadMore(*m_current);
        try {
            co_await command.first();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    if (failure)
        log(QStringLiteral("conversation_load_more_failed"), LogCategory::error,
            {{QStringLiteral("error"), failureText(failure)}});
    m_loadingMore = false;
}

// Searches from the newest item and gives up at the first one that is not loaded. An empty result
// therefore means "not among the loaded items", not that the message does not exist.
std::optional<qint64> ChatScreenState::indexOfMessage(const QString& id)
{
    for (qint64 position = m_length - 1; position >= 0; --position) {
        const std::optional<ConversationItem> item = itemAt(position);
        if (!item)
            return std::nullopt;
        if (idText(item->id) == id)
            return position;
    }
    return std::nullopt;
}

// m_positions serves only as a hint: the item found there has to carry the id. Otherwise the
// loaded items are searched.
std::optional<ConversationItem> ChatScreenState::findItem(const QString& id)
{
    const auto known = m_positions.constFind(id);
    if (known != m_positions.constEnd()) {
        std::optional<ConversationItem> item = itemAt(*known);
        if (item && idText(item->id) == id)
            return item;
    }
    const std::optional<qint64> position = indexOfMessage(id);
    return position ? itemAt(*position) : std::nullopt;
}

void ChatScreenState::scrollToMessage(const QString& messageId)
{
    DetachedTask::start(jumpTo(messageId));
}

// Loads older items until the message is found or jumpRounds is used up, then highlights it and
// scrolls there. The id is taken by value because the coroutine outlives the caller's string.
QCoro::Task<void> ChatScreenState::jumpTo(QString messageId)
{
    QPointer<ChatScreenState> self(this);
    std::optional<qint64> position = indexOfMessage(messageId);
    for (int round = 0; !position && round < jumpRounds; ++round) {
        // Another load is under way, so this round only waits for it. Such waits use up rounds as
        // well, which bounds the loop if the load does not finish.
        if (self->m_loadingMore) {
            co_await Clock::instance().delay(std::chrono::milliseconds(100));
        } else {
            self->m_loadingMore = true;
            std::exception_ptr failure;
            if (self->m_current) {
                Stream<Done> command = ConversationCalls::loadMore(*self->m_current);
                try {
                    co_await command.first();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (!self)
                co_return;
            self->m_loadingMore = false;
            if (failure) {
                self->log(QStringLiteral("conversation_load_more_failed"), LogCategory::error,
                          {{QStringLiteral("error"), failureText(failure)}});
                co_return;
            }
            // The search reads only the current snapshot, which the conversation stream replaces,
            // so the pause gives a new one time to arrive.
            co_await Clock::instance().delay(std::chrono::milliseconds(50));
        }
        if (!self)
            co_return;
        position = self->indexOfMessage(messageId);
    }
    if (!self || !position || !self->m_hasPosition)
        co_return;
    self->m_highlightId = messageId;
    self->m_model->decorationChanged();
    emit self->highlightChanged();
    const qint64 length = self->m_length;
    if (self->m_maxExtent > 0 && length > 0) {
        // The same average-height estimate as for the divider, but aimed at the middle of the
        // view. With rows averaging 100, a viewport of 600 and the message at position 29 of 50,
        // 20 newer rows give 2000 - 300 = 1700.
        const qreal target = std::clamp((self->m_maxExtent + self->m_viewport) / length * (length - *position - 1)
                                            - self->m_viewport / 2,
                                        qreal(0), self->m_maxExtent);
        emit self->scrollToOffsetRequested(target);
    }
    // Corrects the estimate by requesting the row itself. The position is looked up again because
    // messages may have arrived or gone since.
    self->afterFrame([self, messageId] {
        if (!self)
            return;
        const std::optional<qint64> at = self->indexOfMessage(messageId);
        if (at)
            emit self->revealRequested(int(self->m_length - 1 - *at), 0.5, true);
    });
    Clock& clock = Clock::instance();
    // A second jump within the highlight time gets its full time; the first jump's timer would end
    // it early.
    if (self->m_highlightTimer)
        clock.cancel(*self->m_highlightTimer);
    self->m_highlightTimer = clock.singleShot(highlightTime, self, [self] {
        if (self)
            self->clearHighlight();
    });
}

void ChatScreenState::clearHighlight()
{
    m_highlightTimer.reset();
    m_highlightId.clear();
    m_model->decorationChanged();
    emit highlightChanged();
}

// The view has to answer with scrollToBottomFinished when its animation ends, because until then
// viewMoved does not clear the marker.
void ChatScreenState::scrollToBottom()
{
    if (!m_hasPosition)
        return;
    m_animatingToEnd = true;
    m_marker = false;
    emit scrollStateChanged();
    emit animateToEndRequested();
}

void ChatScreenState::scrollToBottomFinished()
{
    m_animatingToEnd = false;
    // Repeats the last report now that the marker may be cleared. Passing loadMoreDistance itself
    // fails the strict comparison in viewMoved, so no older items are requested from here.
    viewMoved(m_offset, loadMoreDistance, m_maxExtent, m_viewport);
}

// The reply target is kept in the shared drafts under the uid text, not in this object, so another
// screen on the same conversation finds it too.
std::optional<ConversationItem> ChatScreenState::reply() const
{
    return ChatDrafts::instance().reply(m_uidText);
}

bool ChatScreenState::replyOutgoing() const
{
    const std::optional<ConversationItem> item = reply();
    return item && item->direction == ConversationDirection::outgoing;
}

// Only reads the name cache; the lookup is started by beginReply. An item without a sender is
// credited to the conversation's own uid, and outgoing items give an empty name.
QString ChatScreenState::replyAuthor() const
{
    const std::optional<ConversationItem> item = reply();
    if (!item || item->direction == ConversationDirection::outgoing)
        return QString();
    const QString author = item->sender ? item->sender->toString() : m_uidText;
    const auto known = m_names.find(author);
    return known != m_names.end() ? known->second : QString();
}

int ChatScreenState::replyKind() const
{
    const std::optional<ConversationItem> item = reply();
    return item ? int(ChatRow::kindOf(*item)) : 0;
}

// Builds a throwaway item that replies to the target and takes the quote from ChatRow::make, so
// the reply bar and the rows word a quote in the same way.
QString ChatScreenState::replyText() const
{
    const std::optional<ConversationItem> item = reply();
    if (!item)
        return QString();
    ConversationItem holder;
    holder.replyTo = ConversationItem::makeReplyTarget(*item);
    return ChatRow::make(holder, std::nullopt, std::nullopt, false, Uid(), Uid(), MicrosecondTime{}).replyText;
}

void ChatScreenState::startReply(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item || !ChatRow::canReplyTo(*item))
        return;
    log(QStringLiteral("message_reply_started"), LogCategory::messageEvent, {{QStringLiteral("source"), QStringLiteral("swipe")}});
    beginReply(*item);
}

// Shared by the swipe and the selection.
void ChatScreenState::beginReply(const ConversationItem& item)
{
    closeReactionPanel();
    ChatDrafts::instance().setReply(m_uidText, item);
    // Called for its side effect, not its result: it starts the name lookup, which emits
    // replyChanged again when the name arrives.
    if (item.direction == ConversationDirection::incoming)
        contactName(item.sender ? item.sender->toString() : m_uidText);
    emit replyChanged();
    emit focusInputRequested();
}

void ChatScreenState::closeReactionPanel()
{
    if (m_reactionPanelId.isEmpty())
        return;
    m_reactionPanelId.clear();
    m_model->decorationChanged();
    emit reactionPanelChanged();
}

void ChatScreenState::rowTapped(const QString& messageId)
{
    emit clearFocusRequested();
    closeReactionPanel();
    m_selection->tap(messageId);
}

void ChatScreenState::cancelReply()
{
    if (!reply())
        return;
    ChatDrafts::instance().setReply(m_uidText, std::nullopt);
    emit replyChanged();
}

QString ChatScreenState::editingText() const
{
    if (!m_editing)
        return QString();
    const auto* text = std::get_if<ConversationPayload::Text>(&m_editing->payload.value);
    return text ? text->contents : QString();
}

// Accepts only outgoing text that was not forwarded and silently ignores the rest. m_editing is a
// copy, so later snapshots do not change what is being edited.
void ChatScreenState::startEdit(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item || item->direction != ConversationDirection::outgoing || item->forwarded
        || !std::holds_alternative<ConversationPayload::Text>(item->payload.value))
        return;
    m_editing = item;
    emit editChanged();
}

void ChatScreenState::submitEdit(const QString& text)
{
    if (!m_editing || !m_current)
        return;
    emit clearFocusRequested();
    // Copied before the reset, since the command still needs the item. The editor closes at once
    // and does not wait for the outcome.
    const ConversationItem item = *m_editing;
    m_editing.reset();
    emit editChanged();
    DetachedTask::start(edit(*m_current, item, text));
}

void ChatScreenState::cancelEdit()
{
    emit clearFocusRequested();
    if (!m_editing)
        return;
    m_editing.reset();
    emit editChanged();
}

// Going back first discards an edit and a reply, both in the same step, and returns false; the
// page stays. Only the next call leaves and returns true.
bool ChatScreenState::leave()
{
    if (m_editing || reply()) {
        if (m_editing)
            cancelEdit();
        cancelReply();
        return false;
    }
    if (m_router)
        m_router->pop();
    return true;
}

void ChatScreenState::send(const QString& text)
{
    // Read before cancelReply, which removes it from the drafts.
    const std::optional<ConversationItem> target = reply();
    log(QStringLiteral("message_sent"), LogCategory::messageEvent,
        {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("reply"), target.has_value()}});
    cancelReply();
    // Lets onConversation jump to the end for the new item even if the reader had scrolled up.
    m_justSent = true;
    if (!m_current) {
        emit sendFailed(QString(), false);
        return;
    }
    DetachedTask::start(sendText(*m_current, text, target));
}

QCoro::Task<void> ChatScreenState::sendText(Conversation conversation, QString text,
                                            std::optional<ConversationItem> replyTo)
{
    QPointer<ChatScreenState> self(this);
    // Copied before the wait, so the text can still go back to the right draft after the screen is
    // gone.
    const QString uid = m_uidText;
    std::exception_ptr failure;
    Stream<Done> command = ConversationCalls::sendText(conversation, text, replyTo);
    try {
        co_await command.first();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Not sent: the text goes back as the draft when the field is empty, so
    // nothing typed is lost, and the user is told.
    qWarning("chat: a text could not be sent: %s", qUtf8Printable(failureText(failure)));
    ChatDrafts& drafts = ChatDrafts::instance();
    // Text typed during the send is kept: the unsent one returns only to an empty draft.
    // sendFailed carries the result, so the view can tell the two cases apart.
    const bool restored = drafts.text(uid).isEmpty();
    if (restored)
        drafts.setText(uid, text);
    if (!self)
        co_return;
    if (restored)
        emit self->draftRestored();
    emit self->sendFailed(failureText(failure), restored);
}

// Works on its copied arguments and touches no member, so it needs no guard. A failure is not
// caught here and leaves with the task.
QCoro::Task<void> ChatScreenState::edit(Conversation conversation, ConversationItem item, QString text)
{
    Stream<Done> command = ConversationCalls::editText(conversation, item, text);
    co_await command.first();
}

QCoro::Task<void> ChatScreenState::react(Conversation conversation, ConversationItem item,
                                         std::optional<QString> emoji)
{
    Stream<Done> command = ConversationCalls::reactTo(conversation, item, emoji);
    co_await command.first();
}

// A second request for the same message closes the panel; one for another message moves it there.
void ChatScreenState::showReactionsFor(const QString& messageId)
{
    emit clearFocusRequested();
    m_reactionPanelId = m_reactionPanelId == messageId ? QString() : messageId;
    m_model->decorationChanged();
    emit reactionPanelChanged();
}

void ChatScreenState::textTapped(const QString& messageId)
{
    log(QStringLiteral("message_tapped"), LogCategory::messageEvent);
    showReactionsFor(messageId);
}

void ChatScreenState::openFullText(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    const auto* text = item ? std::get_if<ConversationPayload::Text>(&item->payload.value) : nullptr;
    if (!text)
        return;
    m_fullText->setText(text->contents);
    emit fullTextOpened();
}

void ChatScreenState::closeFullText()
{
    m_fullText->clear();
}

// Only texts, attachments and shared contacts react; for other kinds nothing is logged either.
void ChatScreenState::messageDoubleTapped(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item)
        return;
    const ChatRow::Kind kind = ChatRow::kindOf(*item);
    if (kind != ChatRow::Kind::text && kind != ChatRow::Kind::attachment && kind != ChatRow::Kind::sharedContact)
        return;
    log(QStringLiteral("message_double_tapped"), LogCategory::messageEvent);
    showReactionsFor(messageId);
}

void ChatScreenState::messageLongPressed(const QString& messageId)
{
    log(QStringLiteral("message_long_pressed"), LogCategory::messageEvent);
    emit clearFocusRequested();
    closeReactionPanel();
    m_selection->longPress(messageId);
}

// An empty emoji removes the reaction and is passed on as nullopt. The event, the end of the
// selection and the closing of the panel do not depend on the message being found; only the
// command does.
void ChatScreenState::reactTo(const QString& messageId, const QString& emoji)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    log(emoji.isEmpty() ? QStringLiteral("message_reaction_removed") : QStringLiteral("message_reaction_added"),
        LogCategory::messageEvent);
    // A reaction ends a selection.
    if (m_selection->active())
        m_selection->clear();
    if (!m_reactionPanelId.isEmpty()) {
        m_reactionPanelId.clear();
        m_model->decorationChanged();
        emit reactionPanelChanged();
    }
    if (!item || !m_current)
        return;
    DetachedTask::start(react(*m_current, *item, emoji.isEmpty() ? std::nullopt : std::optional<QString>(emoji)));
}

void ChatScreenState::showReactionInfo(const QString& messageId)
{
    emit clearFocusRequested();
    if (m_selection->active())
        m_selection->clear();
    m_reactionInfoItem = findItem(messageId);
    m_reactionInfoId = messageId;
    // Has to follow findItem, which enters the position as it loads the item. syncReactionInfo
    // looks there first.
    m_reactionInfoPosition = m_positions.contains(messageId) ? std::optional<qint64>(m_positions.value(messageId))
                                                             : std::nullopt;
    if (!m_reactionPanelId.isEmpty()) {
        m_reactionPanelId.clear();
        m_model->decorationChanged();
        emit reactionPanelChanged();
    }
    emit reactionInfoChanged();
    emit reactionInfoRequested(messageId);
}

// Clearing the id is enough: updates still queued by syncReactionInfo compare it and drop out.
void ChatScreenState::closeReactionInfo()
{
    m_reactionInfoId.reset();
    emit reactionInfoChanged();
}

// Keeps the open reaction dialog in step with a new snapshot. It tries the remembered position
// first and searches the loaded items only if another message is there now. A message that is no
// longer found is passed on as empty.
void ChatScreenState::syncReactionInfo()
{
    if (!m_reactionInfoId)
        return;
    const QString id = *m_reactionInfoId;
    std::optional<ConversationItem> found;
    if (m_reactionInfoPosition && *m_reactionInfoPosition < m_length) {
        std::optional<ConversationItem> there = itemAt(*m_reactionInfoPosition);
        if (there && idText(there->id) == id)
            found = there;
    }
    if (!found) {
        for (qint64 position = m_length - 1; position >= 0; --position) {
            std::optional<ConversationItem> item = itemAt(position);
            if (!item)
                break;
            if (idText(item->id) == id) {
                m_reactionInfoPosition = position;
                found = item;
                break;
            }
        }
    }
    if (found == m_reactionInfoItem)
        return;
    QPointer<ChatScreenState> self(this);
    afterFrame([self, id, found] {
        // By the time the frame is drawn the dialog may be closed or show another message; in both
        // cases the ids differ.
        if (!self || self->m_reactionInfoId != id)
            return;
        self->m_reactionInfoItem = found;
        emit self->reactionInfoChanged();
    });
}

void ChatScreenState::openCryptoLevel()
{
    if (m_router)
        m_router->push(QStringLiteral("/crypto-level"));
}

void ChatScreenState::openSenderProfile(const QString& senderUid)
{
    if (!m_router || senderUid.isEmpty())
        return;
    if (m_source && senderUid == m_source->own.toString())
        m_router->push(QStringLiteral("/settings/profile"));
    else
        m_router->push(QStringLiteral("/conversations/") + senderUid + QStringLiteral("/profile"));
}

void ChatScreenState::stageFiles(const QStringList& paths, bool compress)
{
    m_staged->add(paths, compress);
}

void ChatScreenState::setDragOver(bool over)
{
    if (m_dragOver == over)
        return;
    m_dragOver = over;
    emit dragOverChanged();
}

void ChatScreenState::dropEntered(const QVariantMap& drag)
{
    const std::unique_ptr<QMimeData> data = ChatFileDrop::mimeDataOf(drag);
    ChatFileDrop::logDiagnostics(QStringLiteral("drop_enter"), ChatFileDrop::itemsOf(*data),
                                 Qt::DropActions(drag.value(QStringLiteral("actions")).toInt()));
}

void ChatScreenState::dropped(const QVariantMap& drop)
{
    setDragOver(false);
    // The data lives only until this method returns, so the drop handler has to take what it needs
    // from it before then.
    const std::unique_ptr<QMimeData> data = ChatFileDrop::mimeDataOf(drop);
    m_fileDrop->handleMimeDrop(*data, Qt::DropActions(drop.value(QStringLiteral("actions")).toInt()));
}

void ChatScreenState::sendStaged()
{
    DetachedTask::start(sendStagedFiles());
}

// Discards the staged files for good: their directories are deleted along with the list.
void ChatScreenState::closeStaged()
{
    AttachmentStaging::cleanupStagedAttachmentDirs();
    m_staged->clear();
}

void ChatScreenState::stagePickedFiles(const QList<QUrl>& files)
{
    QStringList paths;
    for (const QUrl& file : files) {
        // Addresses that are not local files are dropped without notice, because staging works on
        // paths.
        if (file.isLocalFile())
            paths << file.toLocalFile();
    }
    stageFiles(paths, false);
}

void ChatScreenState::logFilePickerOpened()
{
    try {
        LogService::instance().logEvent(QStringLiteral("file_picker_opened"), LogCategory::media,
                                        QStringLiteral("attachment_menu"));
    } catch (const std::exception& e) {
        qWarning("chat: the event file_picker_opened was not logged: %s", e.what());
    }
}

void ChatScreenState::shareContactsFromMenu()
{
    DetachedTask::start(shareContacts());
}

// Picks contacts, looks them all up, then sends them one by one.
QCoro::Task<void> ChatScreenState::shareContacts()
{
    // Logged before anything is picked: a cancelled pick is logged too.
    try {
        LogService::instance().logEvent(QStringLiteral("contact_shared"), LogCategory::media,
                                        QStringLiteral("attachment_menu"));
    } catch (const std::exception& e) {
        qWarning("chat: the event contact_shared was not logged: %s", e.what());
    }
    if (!m_source)
        co_return;
    QPointer<ChatScreenState> self(this);
    const ContactList contacts = m_source->contacts;
    const std::optional<ContactShareView::Selection> picked =
        co_await pickParticipants(QPointer<QObject>(m_router.data()), 1, true);
    if (!self || !picked || !picked->changed || picked->uids.isEmpty())
        co_return;
    // Nothing is sent until every contact has been found, so a failing lookup sends none of them.
    // A failing send ends the loop with the earlier contacts already sent. The contact list was
    // copied above, so the lookups do not need the screen.
    QList<Contact> chosen;
    for (const Uid& uid : picked->uids) {
        Stream<Contact> found = ContactListCalls::getByUid(contacts, uid);
        chosen << co_await found.first();
    }
    for (const Contact& contact : chosen) {
        if (!self || !self->m_current)
            co_return;
        Stream<Done> command = ConversationCalls::sendContact(*self->m_current, contact, std::nullopt);
        co_await command.first();
    }
}

void ChatScreenState::sendStagedFromPanel()
{
    try {
        LogService::instance().logEvent(QStringLiteral("file_list_send"), LogCategory::messageEvent,
                                        QStringLiteral("file_list_popup"));
    } catch (const std::exception& e) {
        qWarning("chat: the event file_list_send was not logged: %s", e.what());
    }
    sendStaged();
}

// Sends the staged files as one batch, with m_sendingStaged keeping a second one from starting
// meanwhile.
QCoro::Task<void> ChatScreenState::sendStagedFiles()
{
    // While the conversation takes no messages (a group the user left)
    // nothing staged is sent; the files stay until the user discards them.
    if (m_staged->isEmpty() || m_sendingStaged || !m_sendAllowed || !m_uid || !m_source)
        co_return;
    QPointer<ChatScreenState> self(this);
    // A copy, because files can be staged or removed while the send runs.
    const QList<ChatStagedFiles::Entry> entries = m_staged->entries();
    const std::optional<ConversationItem> replyTo = reply();
    log(QStringLiteral("attachment_sent"), LogCategory::messageEvent,
        {{QStringLiteral("count"), qint64(entries.size())}, {QStringLiteral("reply"), replyTo.has_value()}});
    cancelReply();
    std::optional<AttachmentList> attachments = m_source->attachments;
    if (!attachments) {
        if (const MessagingSession* session = CoreService::instance().session())
            attachments = session->attachmentList();
    }
    if (!attachments) {
        emit sendFailed(QStringLiteral("No session is open"), false);
        co_return;
    }
    m_sendingStaged = true;
    emit sendingStagedChanged();
    QList<StagedFile> files;
    for (const ChatStagedFiles::Entry& entry : entries)
        files << entry.file;
    AttachmentSending::Target target{*attachments, m_source->conversations, *m_uid, replyTo};
    const AttachmentSending::Outcome outcome =
        co_await AttachmentSending::sendAttachmentFiles(std::move(files), std::move(target));
    if (!self)
        co_return;
    self->m_sendingStaged = false;
    emit self->sendingStagedChanged();
    QList<quint64> sent;
    // handled counts entries from the front: with three files and handled = 2 the first two are
    // removed and the third stays for another try. Going by serial leaves files that were staged
    // during the send alone.
    for (int i = 0; i < outcome.handled && i < entries.size(); ++i)
        sent << entries.at(i).serial;
    self->m_staged->removeSerials(sent);
    if (outcome.handled > 0)
        self->m_justSent = true;
    // Only with an empty list, because files that remain still need their staged copies.
    if (self->m_staged->isEmpty())
        AttachmentStaging::cleanupStagedAttachmentDirs();
    // A save error takes precedence and is only reported. Another failure is also logged here
    // before it is reported.
    if (outcome.saveError) {
        emit self->sendFailed(*outcome.saveError, false);
    } else if (outcome.failure) {
        const QString text = failureText(outcome.failure);
        qWarning("chat: staged files could not be sent: %s", qUtf8Printable(text));
        self->log(QStringLiteral("attachment_send_error"), LogCategory::error, {{QStringLiteral("error"), text}});
        emit self->sendFailed(text, false);
    }
}

// A log that throws must not stop the action being logged, so the failure ends as a warning.
void ChatScreenState::log(const QString& event, LogCategory category, const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, kChatScreen, details);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

} // namespace mervanta

namespace mervanta {

namespace {

// Independent of the screen: the arguments are copies and an error is shown as an action result,
// so a voice note finishes even after the chat has closed.
QCoro::Task<void> sendVoiceNoteOf(QByteArray bytes, AttachmentSending::Target target)
{
    const std::optional<QString> saveError = co_await AttachmentSending::sendVoiceNoteBytes(std::move(bytes), target);
    if (saveError)
        showActionResults(*saveError, ActionResultState::failure);
}

} // namespace

// Returns an empty function while there is no source, uid or attachment list, so callers have to
// test it before use. The function returned holds copies and does not refer to the screen.
std::function<void(QByteArray, std::optional<ConversationItem>)> ChatScreenState::voiceNoteSender() const
{
    if (!m_source || !m_uid)
        return nullptr;
    std::optional<AttachmentList> attachments = m_source->attachments;
    if (!attachments) {
        if (const MessagingSession* session = CoreService::instance().session())
            attachments = session->attachmentList();
    }
    if (!attachments)
        return nullptr;
    const AttachmentSending::Target base{*attachments, m_source->conversations, *m_uid, std::nullopt};
    return [base](QByteArray bytes, std::optional<ConversationItem> replyTo) {
        // Copied for each call, so one sender can serve several notes, each with its own reply
        // target.
        AttachmentSending::Target target = base;
        target.replyTo = std::move(replyTo);
        DetachedTask::start(sendVoiceNoteOf(std::move(bytes), std::move(target)));
    };
}

} // namespace mervanta

namespace mervanta {

void ChatScreenState::copyCallId(const QString& messageId)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(messageId);
    Clock& clock = Clock::instance();
    // Copying again while the message shows restarts its time; the old timer would clear the new
    // message early.
    if (m_transientTimer)
        clock.cancel(*m_transientTimer);
    m_transientMessage = onboardingCatalogue(this)->callUuidCopied();
    emit transientMessageChanged();
    m_transientTimer = clock.singleShot(transientTime, this, [this] {
        m_transientTimer.reset();
        m_transientMessage.clear();
        emit transientMessageChanged();
    });
}

} // namespace mervanta

#include "moc_chat_screen_state.cpp"
