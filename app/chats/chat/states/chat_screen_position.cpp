// The chat screen's list position: the unread divider and the first
// positioning at it, read marks, the drag scrolling of a selection, the
// view's geometry and rendered frames, paging of older items, the jump to a
// quoted message and the scroll to the newest end.

#include "app/chats/chat/states/chat_screen_state.h"

#include "api/async/detached_task.h"
#include "api/conversations/conversation_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/chats/chat/engine/chat_row_order.h"

#include <algorithm>

namespace mervanta {

// Works out where the unread divider belongs. Once the list has been positioned and stands at its
// end, the divider goes away. Otherwise it is searched for while the conversation stream is live,
// and kept as it is when the stream is not.
void ChatScreenState::updateDivider()
{
    const int before = dividerPosition();
    if (m_positioned && atEnd()) {
        m_unreadPosition.reset();
    } else if (m_conversationLive) {
        // The oldest unread incoming item of the newest run; outgoing items
        // do not end the run, a read incoming one or an unloaded one does.
        std::optional<qint64> candidate;
        for (qint64 position = m_length - 1; position >= 0; --position) {
            const std::optional<ConversationItem> item = itemAt(position);
            if (!item)
                break;
            if (item->direction == ConversationDirection::outgoing)
                continue;
            if (item->read)
                break;
            // Keeps being overwritten with older positions, so the oldest of the run remains. With
            // items 46 read, 47 unread, 48 outgoing and 49 unread, it takes 49, skips 48, takes 47
            // and stops at 46, giving 47.
            candidate = position;
        }
        m_unreadPosition = candidate;
    }
    // While a frozen position is set, both readings return it, so m_unreadPosition may change
    // without a signal.
    if (dividerPosition() != before) {
        m_model->decorationChanged();
        emit dividerChanged();
    }
}

// The frozen position takes precedence over the live one; -1 stands for no divider. The value
// counts from the oldest item, not from the newest as list indexes do.
int ChatScreenState::dividerPosition() const
{
    if (m_frozenPosition)
        return int(*m_frozenPosition);
    return m_unreadPosition ? int(*m_unreadPosition) : -1;
}

// Runs once, for the first snapshot that has items, and needs updateDivider to have run before it.
// It holds the divider in place for freezeTime, marks the newest item read and, after
// dividerDelay, scrolls to the divider in two steps: an estimate, then an exact reveal.
void ChatScreenState::positionAtDivider()
{
    m_positioned = true;
    const int divider = dividerPosition();
    if (divider < 0)
        return;
    const int count = m_length - divider;
    const int length = m_length;
    // Frozen before the newest item is marked read; otherwise the next snapshot, with its items
    // read, would take the divider away while the user is still looking for it.
    m_frozenPosition = divider;
    if (const std::optional<ConversationItem> newest = itemAt(m_length - 1)) {
        const QUuid id = newest->id;
        afterFrame([this, id] { markRead(id); });
    }
    Clock& clock = Clock::instance();
    if (m_freezeTimer)
        clock.cancel(*m_freezeTimer);
    m_freezeTimer = clock.singleShot(freezeTime, this, [this] {
        m_freezeTimer.reset();
        m_frozenPosition.reset();
        // The frozen value is already gone when updateDivider takes its first reading, so it
        // cannot notice the step from the frozen to the live position. That is why the signals
        // below are sent regardless.
        updateDivider();
        m_model->decorationChanged();
        emit dividerChanged();
    });
    if (m_dividerTimer)
        clock.cancel(*m_dividerTimer);
    m_dividerTimer = clock.singleShot(dividerDelay, this, [this, count, length] {
        m_dividerTimer.reset();
        if (!m_hasPosition || m_maxExtent <= 0 || length <= 0)
            return;
        // Estimates the offset from the average row height, with offset 0 at the newest end. For
        // 50 rows, an extent of 3200 and a viewport of 800 a row averages 80; with 20 rows from
        // the divider on, 80 * 20 - 800 puts the divider at the top edge at 800. Short distances
        // clamp to 0.
        const qreal target =
            std::clamp((m_maxExtent + m_viewport) / length * count - m_viewport, qreal(0), m_maxExtent);
        emit scrollToOffsetRequested(target);
        // The exact reveal waits a frame, so that the rows around the estimated offset can exist.
        // The divider is read again because it may have moved or gone.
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

// Catches up when the screen becomes active: onConversation does not mark a new message read while
// the screen is inactive.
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
constexpr qreal autoScrollMaxStep = 13;
constexpr std::chrono::milliseconds autoScrollInterval{16};
} // namespace

// Turns the pointer's height into a scroll speed. At 30 from the top the step is 13 * (1 - 0.5) =
// 6.5 towards older items; at 570 of a height of 600 it is -6.5 towards newer ones. Beyond an edge
// the clamp holds it at 13, and between the bands scrolling stops.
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
    m_autoScrollStep = step;
    // A running timer is left alone and picks up the new step at its next tick; restarting it with
    // each pointer move would keep pushing the tick back.
    if (!m_autoScrollTimer)
        m_autoScrollTimer = Clock::instance().singleShot(autoScrollInterval, this, [this] { autoScrollTick(); });
}

void ChatScreenState::autoScrollTick()
{
    m_autoScrollTimer.reset();
    if (!m_hasPosition) {
        stopSelectionAutoScroll();
        return;
    }
    // Kept within the list: from offset 5 a step of -13 gives 0, not -8.
    const qreal target = std::clamp(m_offset + m_autoScrollStep, 0.0, std::max(0.0, m_maxExtent));
    if (target != m_offset) {
        // Updated at once, so that the next tick adds to this value even if the view has not
        // reported its new offset yet.
        m_offset = target;
        emit scrollToOffsetRequested(target);
    }
    // Armed again even at the end of the list, where no scroll is requested. The ticking ends
    // through stopSelectionAutoScroll.
    m_autoScrollTimer = Clock::instance().singleShot(autoScrollInterval, this, [this] { autoScrollTick(); });
}

void ChatScreenState::stopSelectionAutoScroll()
{
    if (m_autoScrollTimer)
        Clock::instance().cancel(*m_autoScrollTimer);
    m_autoScrollTimer.reset();
    m_autoScrollStep = 0;
}

// Takes in the view's geometry after a move and derives from it the scroll-down button, the end of
// the new-message marker and the need for older items. scrollStateChanged is emitted once at most,
// and only when the button or the marker changed.
void ChatScreenState::viewMoved(qreal offset, qreal olderExtent, qreal maxExtent, qreal viewport)
{
    m_hasPosition = true;
    m_offset = offset;
    m_maxExtent = maxExtent;
    m_viewport = viewport;
    const bool show = offset >= endDistance;
    bool changed = show != m_showScrollDown;
    m_showScrollDown = show;
    if (!m_animatingToEnd && offset < endDistance && m_marker) {
        m_marker = false;
        changed = true;
    }
    if (changed)
        emit scrollStateChanged();
    // Close to the older end more items are requested ahead of time; requestLoadMore ignores
    // repeated calls while a load is under way.
    if (olderExtent < loadMoreDistance && m_current)
        requestLoadMore();
}

void ChatScreenState::viewCleared()
{
    // The last numbers stay in place but no longer count: the divider scroll, the jump, the
    // automatic scrolling and scrollToBottom check this flag first.
    m_hasPosition = false;
}

void ChatScreenState::rowsVisible(int newest, int oldest)
{
    Q_UNUSED(oldest);
    if (newest < 0 || newest >= m_length)
        return;
    // List index 0 is the newest row, so with 50 items index 0 is position 49 and index 3 is
    // position 46.
    const qint64 position = m_length - 1 - newest;
    // m_highestRead moves only upwards here, so scrolling back to older rows sends no further read
    // commands.
    if (position <= m_highestRead)
        return;
    const std::optional<ConversationItem> item = itemAt(position);
    if (!item)
        return;
    m_highestRead = position;
    markRead(item->id);
}

// Queues work until the view has drawn a frame, for steps that depend on rows being laid out or
// that must not run while the view is still asking for them.
void ChatScreenState::afterFrame(std::function<void()> work)
{
    m_afterFrame.push_back(std::move(work));
    emit frameWanted();
}

void ChatScreenState::orderRows(QQuickItem* rows) const
{
    keepRowsInReadingOrder(rows);
}

void ChatScreenState::frameRendered()
{
    std::vector<std::function<void()>> due;
    // The queue is emptied before the work runs: work that calls afterFrame again lands in the
    // next frame's queue and cannot disturb this loop.
    due.swap(m_afterFrame);
    for (std::function<void()>& work : due)
        work();
}

void ChatScreenState::requestLoadMore()
{
    if (m_loadingMore || !m_current)
        return;
    // Set at once and not when the load begins, so that many missing rows within one frame lead to
    // one load.
    m_loadingMore = true;
    QPointer<ChatScreenState> self(this);
    afterFrame([self] {
        if (self)
            DetachedTask::start(self->loadOlder());
    });
}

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
    // A failed load is logged and otherwise dropped. The flag is released in that case too; if it
    // stayed set, no older items would be requested again.
    if (failure)
        log(QStringLiteral("conversation_load_more_failed"), LogCategory::error,
            {{QStringLiteral("error"), failureText(failure)}});
    m_loadingMore = false;
}

// Searches from the newest item back and gives up at the first one not loaded, so no result means
// "not among the loaded items". On the way itemAt fills m_positions, which makes later calls of
// findItem quick.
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

std::optional<ConversationItem> ChatScreenState::findItem(const QString& id)
{
    const auto known = m_positions.constFind(id);
    if (known != m_positions.constEnd()) {
        std::optional<ConversationItem> item = itemAt(*known);
        // The id is compared so that a stale entry leads to the search below and not to the wrong
        // message.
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

QCoro::Task<void> ChatScreenState::jumpTo(QString messageId)
{
    QPointer<ChatScreenState> self(this);
    std::optional<qint64> position = indexOfMessage(messageId);
    // Loads older items until the quoted message turns up or jumpRounds is used up. A round in
    // which another load is already running just waits 100 ms and searches again, so two loads do
    // not overlap.
    for (int round = 0; !position && round < jumpRounds; ++round) {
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
        // The same estimate as for the divider, but aimed at the middle of the view. With rows
        // averaging 80, a viewport of 800 and 20 newer rows the offset is 80 * 20 - 400 = 1200.
        const qreal target = std::clamp((self->m_maxExtent + self->m_viewport) / length * (length - *position - 1)
                                            - self->m_viewport / 2,
                                        qreal(0), self->m_maxExtent);
        emit self->scrollToOffsetRequested(target);
    }
    self->afterFrame([self, messageId] {
        if (!self)
            return;
        // Searched again because a new snapshot may have changed the length or the positions since
        // the estimate; a message that is gone is not revealed.
        const std::optional<qint64> at = self->indexOfMessage(messageId);
        if (at)
            emit self->revealRequested(int(self->m_length - 1 - *at), 0.5, true);
    });
    Clock& clock = Clock::instance();
    // Jumping again while a highlight is showing restarts its time; the older timer would
    // otherwise clear the new highlight too early.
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

void ChatScreenState::scrollToBottom()
{
    if (!m_hasPosition)
        return;
    m_animatingToEnd = true;
    m_marker = false;
    emit scrollStateChanged();
    emit animateToEndRequested();
}

// Replays the last known geometry through viewMoved now that the animation no longer holds the
// marker back. Passing loadMoreDistance as the older extent makes its "less than" test fail, so
// this call does not load older items.
void ChatScreenState::scrollToBottomFinished()
{
    m_animatingToEnd = false;
    viewMoved(m_offset, loadMoreDistance, m_maxExtent, m_viewport);
}

} // namespace mervanta
