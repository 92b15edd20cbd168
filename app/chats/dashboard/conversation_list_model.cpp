/*
 * Presents a conversation-list snapshot to the view as rows that are read on demand. A data call
 * fetches the entry by index, turns its uid into text and uses that text to find or create the row
 * object holding the contact and conversation streams. What is cached by index lasts until the
 * next snapshot, while uid texts and row objects are kept across snapshots. The setters store what
 * the view decides and announce only the roles that depend on it, so a role computed from a new
 * input must be added to that setter's list.
 */
#include "app/chats/dashboard/conversation_list_model.h"

#include "api/conversations/conversation_list_calls.h"
#include "app/chats/dashboard/conversation_row.h"
#include "app/l10n/number_text.h"
#include "app/utils/conversation_info.h"

namespace mervanta {

namespace {

QString countText(int64_t count)
{
    // Zero and negative counts give an empty text.
    return count > 0 ? NumberText::integer(count) : QString();
}

} // namespace

ConversationListModel::ConversationListModel(Streams streams, QObject* parent)
    : QAbstractListModel(parent), m_streams(std::move(streams))
{
}

ConversationListModel::~ConversationListModel() = default;

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be one of its rows, has no children.
    return parent.isValid() ? 0 : m_length;
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return {
        {UidRole, "uid"},
        {RowRole, "row"},
        {ShownRole, "shown"},
        {PlaceholderRole, "placeholder"},
        {PreviewRole, "preview"},
        {TimeRole, "time"},
        {UnreadTextRole, "unreadText"},
        {MissedTextRole, "missedText"},
        {SelectedRole, "selected"},
        {OpenRole, "open"},
    };
}

QString ConversationListModel::uidTextOf(const Uid& uid) const
{
    const auto known = m_uidTexts.constFind(uid);
    if (known != m_uidTexts.constEnd())
        return *known;
    // The text is the key of the rows, the deleted set and the selection, so all of them must use
    // the form made here.
    const QString text = m_streams.uidText ? m_streams.uidText(uid) : uid.toString();
    m_uidTexts.insert(uid, text);
    return text;
}

std::optional<ConversationListEntry> ConversationListModel::entryAt(int index) const
{
    if (!m_snapshot || index < 0 || index >= m_length)
        return std::nullopt;
    const auto cached = m_entries.constFind(index);
    // A stored empty entry is a hit too: a read that failed is not tried again until the next
    // snapshot clears the cache.
    if (cached != m_entries.constEnd())
        return *cached;
    std::optional<ConversationListEntry> entry;
    try {
        entry = ConversationListCalls::get(*m_snapshot, index);
    } catch (...) {
        // A snapshot of an ended session has no entries left to read.
        entry.reset();
    }
    m_entries.insert(index, entry);
    // The index of a uid is known only once its entry has been read, which is why rowChanged can
    // find none.
    if (entry)
        m_indexOfUid.insert(uidTextOf(entry->uid), index);
    return entry;
}

ConversationRow* ConversationListModel::rowOf(const QString& uidText) const
{
    const auto found = m_rows.find(uidText);
    return found == m_rows.end() ? nullptr : found->second;
}

ConversationRow* ConversationListModel::rowAt(int index) const
{
    const std::optional<ConversationListEntry> entry = entryAt(index);
    if (!entry)
        return nullptr;
    const QString text = uidTextOf(entry->uid);
    if (ConversationRow* row = rowOf(text))
        return row;
    // Reading data is const, but a row made on demand needs this model as its parent, which then
    // owns and deletes it.
    auto* self = const_cast<ConversationListModel*>(this);
    auto* row = new ConversationRow(entry->uid, text, m_streams.contact(entry->uid),
                                    m_streams.conversation(*m_snapshot, entry->uid), self);
    // The connection below captures the uid text and not the index, since another snapshot may
    // move the conversation to a different place.
    m_rows.emplace(text, row);
    // Queued: a stream may deliver while the view is reading this model.
    connect(row, &ConversationRow::contactChanged, self, [self, text] { self->rowChanged(text); },
            Qt::QueuedConnection);
    return row;
}

bool ConversationListModel::isShown(int index) const
{
    const std::optional<ConversationListEntry> entry = entryAt(index);
    if (!entry)
        return false;
    const QString text = uidTextOf(entry->uid);
    // This test comes before rowAt, so asking whether a deleted conversation is shown does not
    // open its streams.
    if (m_deleted.contains(text))
        return false;
    const ConversationRow* row = rowAt(index);
    // Without a contact there is nothing to match, so the row shows while the search is empty and
    // hides once there is one.
    if (!row->hasContact())
        return m_search.isEmpty();
    return row->matchesSearch(m_search);
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_length)
        return {};
    const int i = index.row();
    const std::optional<ConversationListEntry> entry = entryAt(i);
    if (!entry) {
        // A missing entry: an empty row, with values of the roles' types.
        switch (role) {
        case RowRole: return QVariant::fromValue(static_cast<QObject*>(nullptr));
        case ShownRole:
        case PlaceholderRole:
        case SelectedRole:
        case OpenRole: return false;
        default: return QString();
        }
    }
    const QString text = uidTextOf(entry->uid);
    switch (role) {
    case UidRole: return text;
    case RowRole: return QVariant::fromValue(static_cast<QObject*>(rowAt(i)));
    case ShownRole: return isShown(i);
    // The entry exists at this point, so rowAt returns a row and needs no null check.
    case PlaceholderRole: return isShown(i) && !rowAt(i)->hasContact();
    case PreviewRole:
        return m_localizations ? getConversationInfo(entry->lastItem, *m_localizations).first : QString();
    case TimeRole:
        return m_localizations ? getConversationInfo(entry->lastItem, *m_localizations).second : QString();
    case UnreadTextRole: return countText(entry->unreadCount);
    case MissedTextRole: return countText(entry->missedCallCount);
    case SelectedRole: return m_selected.contains(text);
    case OpenRole: return !m_selecting && !m_openUid.isEmpty() && m_openUid == text;
    default: return {};
    }
}

void ConversationListModel::setSnapshot(ConversationList snapshot)
{
    int length = 0;
    try {
        // A snapshot whose length cannot be read counts as empty, which removes all rows.
        length = int(ConversationListCalls::length(snapshot));
    } catch (...) {
        length = 0;
    }
    m_snapshot = std::move(snapshot);
    // Both caches belong to the old snapshot and must be empty before the signals below, as the
    // view may read rows while handling them.
    m_entries.clear();
    m_indexOfUid.clear();
    const int old = m_length;
    // Rows keep their places so the list keeps its offset: rows past the old
    // end are added, rows past the new end removed, the others change.
    if (length > old) {
        // Going from 3 to 5 entries inserts rows 3 to 4 and then reports rows 0 to 2 as changed.
        // Going from 5 to 3 removes rows 3 to 4 and reports the same 0 to 2.
        beginInsertRows({}, old, length - 1);
        m_length = length;
        endInsertRows();
    } else if (length < old) {
        beginRemoveRows({}, length, old - 1);
        m_length = length;
        endRemoveRows();
    }
    if (old != length)
        emit countChanged();
    if (std::min(old, length) > 0)
        emit dataChanged(index(0), index(std::min(old, length) - 1));
}

void ConversationListModel::allChanged(const QList<int>& roles)
{
    // An empty list has no last row to name, so nothing is emitted.
    if (m_length > 0)
        emit dataChanged(index(0), index(m_length - 1), roles);
}

void ConversationListModel::setLocalizations(const AppLocalizations* localizations)
{
    if (m_localizations == localizations)
        return;
    // Only the pointer is kept and data reads through it, so the object must live until another
    // one or null is set.
    m_localizations = localizations;
    allChanged({PreviewRole, TimeRole});
}

void ConversationListModel::setSearchText(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
    allChanged({ShownRole, PlaceholderRole});
}

void ConversationListModel::setDeleted(const QSet<QString>& uids)
{
    if (m_deleted == uids)
        return;
    m_deleted = uids;
    allChanged({ShownRole, PlaceholderRole});
}

void ConversationListModel::setSelected(const QSet<QString>& uids, bool selecting)
{
    if (m_selected == uids && m_selecting == selecting)
        return;
    m_selected = uids;
    m_selecting = selecting;
    // Selecting mode also hides the open mark, so OpenRole is announced along with SelectedRole.
    allChanged({SelectedRole, OpenRole});
}

void ConversationListModel::setOpenUid(const QString& uid)
{
    if (m_openUid == uid)
        return;
    m_openUid = uid;
    allChanged({OpenRole});
}

void ConversationListModel::rowChanged(const QString& uidText)
{
    // After a new snapshot the uid has no index until its row is read again. Dropping the change
    // is enough then, because that read takes the contact's current state from the row object.
    const int i = m_indexOfUid.value(uidText, -1);
    if (i < 0)
        return;
    const std::optional<ConversationListEntry> entry = entryAt(i);
    if (entry && uidTextOf(entry->uid) == uidText)
        emit dataChanged(index(i), index(i), {ShownRole, PlaceholderRole});
}

} // namespace mervanta
