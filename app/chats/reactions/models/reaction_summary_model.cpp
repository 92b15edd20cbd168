/*
 * Groups a flat list of reaction emoji into one counted chip per emoji and keeps the rows in step
 * by small inserts, moves and updates, so a view can animate them. Both setters store their value
 * and call sync, which updates, appends and marks chips and then lets reorder bring the own chip
 * to the front. Rows leave only through chipGone, after the view has run the exit.
 */
#include "app/chats/reactions/models/reaction_summary_model.h"

#include <algorithm>

namespace mervanta {

ReactionSummaryModel::ReactionSummaryModel(QObject* parent) : QAbstractListModel(parent) {}

void ReactionSummaryModel::setReactions(const QStringList& reactions)
{
    if (m_synced && reactions == m_reactions)
        return;
    m_reactions = reactions;
    sync();
    emit reactionsChanged();
}

void ReactionSummaryModel::setOwnReaction(const QString& emoji)
{
    if (emoji == m_own)
        return;
    m_own = emoji;
    sync();
    emit reactionsChanged();
}

int ReactionSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant ReactionSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_chips.size()))
        return {};
    const Chip& chip = m_chips[size_t(index.row())];
    switch (role) {
    case EmojiRole: return chip.emoji;
    case CountRole: return chip.count;
    case MineRole: return chip.mine;
    case RemovingRole: return chip.removing;
    case AnimateInRole: return chip.animateIn;
    default: return {};
    }
}

QHash<int, QByteArray> ReactionSummaryModel::roleNames() const
{
    return {{EmojiRole, "emoji"},
            {CountRole, "count"},
            {MineRole, "mine"},
            {RemovingRole, "removing"},
            {AnimateInRole, "animateIn"}};
}

void ReactionSummaryModel::componentComplete()
{
    // Cleared first, or sync would return at once; the values set during building are then taken
    // in together in one pass.
    m_building = false;
    sync();
}

void ReactionSummaryModel::sync()
{
    if (m_building)
        return;
    // The first reactions given show at once; later ones animate.
    const bool animate = m_synced;
    m_synced = true;
    QStringList order;
    QHash<QString, int> counts;
    // For a, b, a this gives the order a, b with counts 2 and 1; the order decides where new chips
    // go, not existing ones.
    for (const QString& emoji : m_reactions) {
        if (!counts.contains(emoji))
            order << emoji;
        counts[emoji] += 1;
    }
    const int before = int(m_chips.size());
    for (const QString& emoji : order) {
        auto found = std::find_if(m_chips.begin(), m_chips.end(), [&](const Chip& c) { return c.emoji == emoji; });
        if (found != m_chips.end()) {
            found->count = counts.value(emoji);
            found->mine = emoji == m_own;
            // An emoji that returns mid-exit reuses its row, so a late chipGone for it finds
            // nothing marked and leaves it.
            found->removing = false;
            const int row = int(found - m_chips.begin());
            emit dataChanged(index(row), index(row));
            continue;
        }
        const int row = int(m_chips.size());
        beginInsertRows({}, row, row);
        m_chips.push_back(Chip{emoji, counts.value(emoji), emoji == m_own, false, animate});
        endInsertRows();
    }
    for (size_t i = 0; i < m_chips.size(); ++i) {
        Chip& chip = m_chips[i];
        if (!counts.contains(chip.emoji) && !chip.removing) {
            // The row stays with its last count, so there is something to show during the exit.
            chip.removing = true;
            chip.mine = false;
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    reorder();
    // Sync never removes rows, so a changed size means chips were appended; chips on their way out
    // still count.
    if (int(m_chips.size()) != before)
        emit countChanged();
}

void ReactionSummaryModel::reorder()
{
    // The own chip first, the others as they came.
    const auto mine = std::find_if(m_chips.begin(), m_chips.end(), [](const Chip& c) { return c.mine; });
    // beginMoveRows rejects a move of a row onto its own place, so an own chip already in front
    // stops here.
    if (mine == m_chips.end() || mine == m_chips.begin())
        return;
    const int row = int(mine - m_chips.begin());
    beginMoveRows({}, row, row, {}, 0);
    std::rotate(m_chips.begin(), mine, mine + 1);
    endMoveRows();
}

void ReactionSummaryModel::chipGone(const QString& emoji)
{
    const auto found =
        std::find_if(m_chips.begin(), m_chips.end(), [&](const Chip& c) { return c.emoji == emoji && c.removing; });
    if (found == m_chips.end())
        return;
    const int row = int(found - m_chips.begin());
    beginRemoveRows({}, row, row);
    m_chips.erase(found);
    endRemoveRows();
    emit countChanged();
}

} // namespace mervanta

#include "moc_reaction_summary_model.cpp"
