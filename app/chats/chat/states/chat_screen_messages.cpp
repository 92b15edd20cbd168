// The chat screen's work on messages: the reply and edit modes, sending a
// text, leaving, the quick reactions and the reaction info, the full text,
// and the profile and crypto-level pages a row opens.

#include "app/chats/chat/states/chat_screen_state.h"

#include "api/async/detached_task.h"
#include "api/conversations/conversation_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/chats/chat/engine/chat_drafts.h"
#include "app/routing/app_router.h"

namespace mervanta {

// The pending reply is kept in the shared ChatDrafts under the conversation's uid, not in a
// member, so it is not tied to the lifetime of this screen. Callers ask again each time instead of
// holding a copy.
std::optional<ConversationItem> ChatScreenState::reply() const
{
    return ChatDrafts::instance().reply(m_uidText);
}

bool ChatScreenState::replyOutgoing() const
{
    const std::optional<ConversationItem> item = reply();
    return item && item->direction == ConversationDirection::outgoing;
}

// Gives an empty string when there is no reply, when the quoted message is the user's own, and
// while the name is not known yet. An item without a sender counts as written by the partner,
// whose uid is m_uidText. Being const, this looks only into m_names and starts no lookup;
// beginReply does that.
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

// Builds the quote by pretending that an otherwise blank item replies to the chosen one, and lets
// ChatRow::make derive the text. The reply bar thus words a quote as the rows do. The empty
// neighbours, uids and zero time merely fill the parameters.
QString ChatScreenState::replyText() const
{
    const std::optional<ConversationItem> item = reply();
    if (!item)
        return QString();
    ConversationItem holder;
    holder.replyTo = ConversationItem::makeReplyTarget(*item);
    return ChatRow::make(holder, std::nullopt, std::nullopt, false, Uid(), Uid(), MicrosecondTime{}).replyText;
}

// The swipe's way into a reply. The check with canReplyTo is made here and not in beginReply,
// which the selection's callback calls directly with an item of its own.
void ChatScreenState::startReply(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item || !ChatRow::canReplyTo(*item))
        return;
    log(QStringLiteral("message_reply_started"), LogCategory::messageEvent, {{QStringLiteral("source"), QStringLiteral("swipe")}});
    beginReply(*item);
}

void ChatScreenState::beginReply(const ConversationItem& item)
{
    closeReactionPanel();
    ChatDrafts::instance().setReply(m_uidText, item);
    // Called for its side effect: contactName subscribes to an unknown sender and emits
    // replyChanged when the name arrives, which is when replyAuthor can first return it.
    if (item.direction == ConversationDirection::incoming)
        contactName(item.sender ? item.sender->toString() : m_uidText);
    emit replyChanged();
    emit focusInputRequested();
}

void ChatScreenState::closeReactionPanel()
{
    // With no panel open nothing is signalled, so callers may use this unconditionally.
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
    // The guard keeps replyChanged from firing when nothing changes; send and keepOnBack call this
    // without checking first.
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

void ChatScreenState::startEdit(const QString& messageId)
{
    // Only the user's own text messages that were not forwarded can be edited. For other items,
    // and for an id that is not found, the call leaves the current edit mode as it was.
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item || item->direction != ConversationDirection::outgoing || item->forwarded
        || !std::holds_alternative<ConversationPayload::Text>(item->payload.value))
        return;
    // The whole item is kept, not its position, because the item caches are emptied with each new
    // snapshot while the edit may still be going on.
    m_editing = item;
    emit editChanged();
}

void ChatScreenState::submitEdit(const QString& text)
{
    // Without a conversation the edit mode stays on, so the message being edited is not dropped.
    if (!m_editing || !m_current)
        return;
    emit clearFocusRequested();
    // Copied out before the reset, since the command still needs the item after edit mode has
    // ended.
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

// Tells whether a back action was used up by ending a mode. Edit and reply are both dropped in one
// go, so with both set the first back returns true here and the second one finds nothing and
// leaves the page.
bool ChatScreenState::keepOnBack()
{
    if (!m_editing && !reply())
        return false;
    if (m_editing)
        cancelEdit();
    cancelReply();
    return true;
}

// Returns false when the page stays because an edit or a reply was cancelled instead.
bool ChatScreenState::leave()
{
    if (keepOnBack())
        return false;
    if (m_router)
        m_router->pop();
    return true;
}

void ChatScreenState::send(const QString& text)
{
    // Read before cancelReply below clears it; the other way round the message would go out
    // without its quote.
    const std::optional<ConversationItem> target = reply();
    log(QStringLiteral("message_sent"), LogCategory::messageEvent,
        {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("reply"), target.has_value()}});
    cancelReply();
    // Lets onConversation jump to the newest end when the next new item arrives, even if the user
    // had scrolled up.
    m_justSent = true;
    // An empty reason and false for "restored" report that nothing was sent and that no draft was
    // put back. The reply has already been cancelled by then.
    if (!m_current) {
        emit sendFailed(QString(), false);
        return;
    }
    DetachedTask::start(sendText(*m_current, text, target));
}

// The parameters are taken by value because the coroutine goes on after send has returned, when
// references to its arguments would dangle.
QCoro::Task<void> ChatScreenState::sendText(Conversation conversation, QString text,
                                            std::optional<ConversationItem> replyTo)
{
    QPointer<ChatScreenState> self(this);
    // Copied because the draft is restored after the wait, when the screen, and m_uidText with it,
    // may be gone.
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
    // A newer draft wins. If the user has already typed "ok" when the failure arrives, "ok" stays
    // and sendFailed carries false; with an empty draft the failed text returns and it carries
    // true.
    const bool restored = drafts.text(uid).isEmpty();
    if (restored)
        drafts.setText(uid, text);
    // The draft above is restored even for a closed screen, as it lives in ChatDrafts; only the
    // signals need the object.
    if (!self)
        co_return;
    if (restored)
        emit self->draftRestored();
    emit self->sendFailed(failureText(failure), restored);
}

// Waits for the first result of the command, with the stream held in the coroutine's frame until
// then. Unlike sendText it catches nothing, so a failure leaves through the returned task.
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

void ChatScreenState::showReactionsFor(const QString& messageId)
{
    emit clearFocusRequested();
    // Works as a toggle with one panel at a time: with the panel on message A, a call for A closes
    // it and a call for B moves it to B.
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
    // The pointer refers into the local item, so the contents must be handed over before this
    // method returns. It is null for a missing item as well as for a payload that is not text.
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

void ChatScreenState::messageDoubleTapped(const QString& messageId)
{
    const std::optional<ConversationItem> item = findItem(messageId);
    if (!item)
        return;
    const ChatRow::Kind kind = ChatRow::kindOf(*item);
    // Other kinds of row do not open the reaction panel on a double tap, and the gesture is not
    // logged for them.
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

// An empty emoji means that the reaction is taken back. The logging, the end of the selection and
// the closing of the panel happen even when the item or the conversation is missing; only the
// command is skipped then.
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
    // Looked up after findItem, because reading an item is what enters its id in m_positions. The
    // position is only a hint that spares syncReactionInfo a search.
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

void ChatScreenState::closeReactionInfo()
{
    // Clearing the id is enough to stop the updates: syncReactionInfo returns early without it,
    // and an update already queued for the next frame sees that the id differs and does nothing.
    m_reactionInfoId.reset();
    emit reactionInfoChanged();
}

// Finds the message of the open reaction info again in a new snapshot, so that its reactions stay
// current. onConversation calls this once the length is set and the caches are emptied, so itemAt
// reads the new data.
void ChatScreenState::syncReactionInfo()
{
    if (!m_reactionInfoId)
        return;
    const QString id = *m_reactionInfoId;
    std::optional<ConversationItem> found;
    // The remembered position is tried first and its id compared, since items may have shifted.
    // Messages appended at the end leave it valid: position 40 of 50 is still 40 of 52.
    if (m_reactionInfoPosition && *m_reactionInfoPosition < m_length) {
        std::optional<ConversationItem> there = itemAt(*m_reactionInfoPosition);
        if (there && idText(there->id) == id)
            found = there;
    }
    if (!found) {
        for (qint64 position = m_length - 1; position >= 0; --position) {
            std::optional<ConversationItem> item = itemAt(position);
            // The search runs from the newest item back and ends at the first one that is not
            // loaded. If nothing was found, the info's item becomes empty below.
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
        // The info may have been closed or opened for another message before the frame came; the
        // comparison keeps an old result from overwriting the new one.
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
    // The user's own profile has a page in the settings; other senders go to the profile under
    // their conversation.
    if (m_source && senderUid == m_source->own.toString())
        m_router->push(QStringLiteral("/settings/profile"));
    else
        m_router->push(QStringLiteral("/conversations/") + senderUid + QStringLiteral("/profile"));
}

} // namespace mervanta
