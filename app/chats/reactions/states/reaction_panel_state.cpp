/*
 * Works out which emoji the quick reaction panel offers, when its buttons start to appear and what
 * a choice sends, from the two values its setters store.
 */
#include "app/chats/reactions/states/reaction_panel_state.h"

namespace mervanta {

const QStringList& ReactionPanelState::quickEmoji()
{
    static const QStringList emoji = {
        QStringLiteral("\U0001F44D"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F602"),
        QStringLiteral("\U0001F62E"), QStringLiteral("\U0001F622"), QStringLiteral("\U0001F64F")};
    return emoji;
}

std::optional<QString> ReactionPanelState::myReaction(const ConversationItem& item, const Uid& own)
{
    for (const auto& [who, emoji] : item.reactions) {
        if (who == own)
            return emoji;
    }
    return std::nullopt;
}

void ReactionPanelState::setMyReaction(const QString& emoji)
{
    if (emoji == m_mine)
        return;
    m_mine = emoji;
    emit changed();
}

void ReactionPanelState::setHasReactions(bool has)
{
    if (has == m_hasReactions)
        return;
    m_hasReactions = has;
    emit changed();
}

QStringList ReactionPanelState::emojis() const
{
    QStringList all = quickEmoji();
    // An own emoji outside the quick six gets a button too, or it could not be removed from the
    // panel.
    if (!m_mine.isEmpty() && !all.contains(m_mine))
        all << m_mine;
    return all;
}

double ReactionPanelState::stageStart(int index) const
{
    const int n = buttonCount();
    // Starts are spread over the first 0.45 of the run, so the last button's 0.55 stage ends
    // exactly at 1: of seven buttons, index 3 starts at 0.225 and index 6 at 0.45.
    return n >= 2 ? index * 0.45 / (n - 1) : 0.0;
}

QString ReactionPanelState::reactionFor(const QString& emoji) const
{
    return emoji == m_mine ? QString() : emoji;
}

} // namespace mervanta

#include "moc_reaction_panel_state.cpp"
