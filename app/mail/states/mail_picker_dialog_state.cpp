/*
 * Presents the suggestions as a filtered, sorted list model. m_shown holds indexes into
 * m_suggestions, so a row number must pass through m_shown before it reaches a suggestion. A
 * changed query rebuilds m_shown inside a model reset, while ticks live in the shared id set and
 * therefore outlast any filtering.
 */
#include "app/mail/states/mail_picker_dialog_state.h"

#include <algorithm>

namespace mervanta {

MailPickerDialogState::MailPickerDialogState(QList<MailSuggestion> suggestions,
                                             std::shared_ptr<QSet<QString>> selection, QObject* parent)
    : QAbstractListModel(parent), m_suggestions(std::move(suggestions)), m_selection(std::move(selection))
{
    // A null selection is replaced by a fresh set, so data() and toggle() can dereference the
    // pointer unchecked.
    if (!m_selection)
        m_selection = std::make_shared<QSet<QString>>();
    refilter();
}

int MailPickerDialogState::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MailPickerDialogState::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const MailSuggestion& suggestion = m_suggestions[m_shown[index.row()]];
    switch (role) {
    case IdRole:
        return suggestion.id;
    case TitleRole:
        // This nickname-or-display choice is also the sort key in refilter(); change both together
        // or the titles look unsorted.
        return suggestion.nickname.value_or(suggestion.display);
    case AliasRole:
        return suggestion.alias;
    case DisplayRole:
        return suggestion.display;
    case GroupRole:
        return suggestion.group;
    case CheckedRole:
        return m_selection->contains(suggestion.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> MailPickerDialogState::roleNames() const
{
    return {{IdRole, "suggestionId"}, {TitleRole, "title"},     {AliasRole, "alias"},
            {DisplayRole, "displayName"}, {GroupRole, "isGroup"},   {CheckedRole, "ticked"}};
}

void MailPickerDialogState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refilter();
}

void MailPickerDialogState::toggle(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    const QString& id = m_suggestions[m_shown[row]].id;
    // remove() tells whether the id was present, so a failed removal means the row was unticked
    // and its id is inserted.
    if (!m_selection->remove(id))
        m_selection->insert(id);
    emit dataChanged(index(row), index(row), {CheckedRole});
}

QStringList MailPickerDialogState::shownIds() const
{
    QStringList ids;
    for (int at : m_shown)
        ids.append(m_suggestions[at].id);
    return ids;
}

void MailPickerDialogState::refilter()
{
    // Trimming affects matching only: " Ann " is searched as "ann", while m_query keeps the typed
    // spaces.
    const QString query = m_query.trimmed().toLower();
    QList<int> shown;
    for (int i = 0; i < m_suggestions.size(); ++i) {
        const MailSuggestion& suggestion = m_suggestions[i];
        bool visible = query.isEmpty() || suggestion.display.toLower().contains(query) ||
                       (suggestion.nickname && suggestion.nickname->toLower().contains(query));
        for (const QString& alias : suggestion.aliases)
            visible = visible || alias.toLower().contains(query);
        if (visible)
            shown.append(i);
    }
    // Sorting indexes leaves m_suggestions untouched, and the stable sort keeps equal names in
    // their given order.
    std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
        const MailSuggestion& first = m_suggestions[a];
        const MailSuggestion& second = m_suggestions[b];
        return first.nickname.value_or(first.display).toLower() < second.nickname.value_or(second.display).toLower();
    });
    // The new rows go in between the reset calls, so views drop their old indexes before reading
    // again.
    beginResetModel();
    m_shown = shown;
    endResetModel();
}

} // namespace mervanta

#include "moc_mail_picker_dialog_state.cpp"
