/*
 * Turns the chat's reaction info item into the title, chips, rows and quote of a details dialog.
 * Nothing is cached: the getters read the item from m_chat when asked, and the changed signal
 * makes bindings ask again. setChat hooks up the chat's signals, onItemChanged answers an item
 * change with changed or closeRequested, and user choices go back to the chat through reactTo.
 */
#include "app/chats/reactions/states/reaction_info_state.h"

#include "app/chats/chat/models/chat_row.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/chats/chat/engine/chat_text_content.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <algorithm>

namespace mervanta {

void ReactionInfoState::setChat(ChatScreenState* chat)
{
    if (chat == m_chat)
        return;
    // The old chat may live on, and its signals would still reach this object if the handles were
    // not dropped here.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_chat = chat;
    if (chat) {
        m_connections << connect(chat, &ChatScreenState::reactionInfoChanged, this, &ReactionInfoState::onItemChanged);
        // Names arriving.
        m_connections << connect(chat, &ChatScreenState::replyChanged, this, &ReactionInfoState::changed);
    }
    emit chatChanged();
    emit changed();
}

void ReactionInfoState::onItemChanged()
{
    // Without an id no message is being shown, so there is nothing to update or to close.
    if (!m_chat || !m_chat->reactionInfoId())
        return;
    const auto& item = m_chat->reactionInfoItem();
    if (!item || item->reactions.isEmpty()) {
        emit closeRequested();
        return;
    }
    emit changed();
}

bool ReactionInfoState::hasItem() const
{
    return m_chat && m_chat->reactionInfoItem().has_value();
}

QString ReactionInfoState::title() const
{
    const int total = hasItem() ? int(m_chat->reactionInfoItem()->reactions.size()) : 0;
    return onboardingCatalogue(this)->reactionCount(total);
}

QString ReactionInfoState::mine() const
{
    if (!hasItem())
        return QString();
    // The ids are compared as text because ownUid gives a string; the first match wins.
    const QString own = m_chat->ownUid();
    for (const auto& [who, emoji] : m_chat->reactionInfoItem()->reactions) {
        if (who.toString() == own)
            return emoji;
    }
    return QString();
}

QVariantList ReactionInfoState::chips() const
{
    if (!hasItem())
        return {};
    QStringList order;
    QHash<QString, int> counts;
    for (const auto& [who, emoji] : m_chat->reactionInfoItem()->reactions) {
        if (!counts.contains(emoji))
            order << emoji;
        counts[emoji] += 1;
    }
    const QString own = mine();
    if (!own.isEmpty()) {
        // mine() read the same reactions, so the own emoji is already in order; it is taken out
        // before going in front, or its chip would appear twice. With a, b, b and own b the chips
        // are b (2), a (1).
        order.removeAll(own);
        order.prepend(own);
    }
    QVariantList chips;
    for (const QString& emoji : std::as_const(order))
        chips << QVariantMap{{QStringLiteral("emoji"), emoji},
                             {QStringLiteral("count"), counts.value(emoji)},
                             {QStringLiteral("selected"), emoji == own}};
    return chips;
}

QVariantList ReactionInfoState::others() const
{
    if (!hasItem())
        return {};
    const QString own = m_chat->ownUid();
    QVariantList rows;
    for (const auto& [who, emoji] : m_chat->reactionInfoItem()->reactions) {
        const QString uid = who.toString();
        if (uid == own)
            continue;
        rows << QVariantMap{{QStringLiteral("uid"), uid},
                            {QStringLiteral("emoji"), emoji},
                            {QStringLiteral("name"), m_chat->contactName(uid)}};
    }
    return rows;
}

int ReactionInfoState::quoteKind() const
{
    return hasItem() ? static_cast<int>(ChatRow::kindOf(*m_chat->reactionInfoItem())) : 0;
}

QString ReactionInfoState::quoteText() const
{
    if (!hasItem())
        return QString();
    // Text and shared contacts have words to quote; the other payload kinds give an empty string.
    const auto& value = m_chat->reactionInfoItem()->payload.value;
    if (const auto* text = std::get_if<ConversationPayload::Text>(&value))
        return ChatTextContent::oneLine(text->contents);
    if (const auto* card = std::get_if<ConversationPayload::SharedContact>(&value))
        return card->display;
    return QString();
}

bool ReactionInfoState::quoteOutgoing() const
{
    return hasItem() && m_chat->reactionInfoItem()->direction == ConversationDirection::outgoing;
}

QString ReactionInfoState::quoteAuthor() const
{
    if (!hasItem())
        return QString();
    const auto& sender = m_chat->reactionInfoItem()->sender;
    // An item without a sender is attributed to the uid of m_chat.
    return m_chat->contactName(sender ? sender->toString() : m_chat->uid());
}

double ReactionInfoState::contentWidth(double windowWidth, double insets, double implicitWidth)
{
    const double room = std::max(0.0, windowWidth - insets - 80);
    // The lower bound is itself capped by room, as std::clamp needs its bounds in order. A window
    // of 400 without insets leaves 320, so the width is 320 whatever the content asks; a window of
    // 1000 leaves 920, and a content of 200 is widened to 350.
    return std::clamp(implicitWidth, std::min(350.0, room), room);
}

void ReactionInfoState::remove()
{
    // An empty emoji is how a removal is passed to reactTo.
    if (m_chat && m_chat->reactionInfoId())
        m_chat->reactTo(*m_chat->reactionInfoId(), QString());
}

void ReactionInfoState::react(const QString& emoji)
{
    if (m_chat && m_chat->reactionInfoId())
        m_chat->reactTo(*m_chat->reactionInfoId(), emoji);
}

void ReactionInfoState::pick(const QString& emoji)
{
    if (emoji == mine())
        remove();
    else
        react(emoji);
}

void ReactionInfoState::close()
{
    if (m_chat)
        m_chat->closeReactionInfo();
}

} // namespace mervanta

#include "moc_reaction_info_state.cpp"
