#include "app/chats/dashboard/models/conversation_list_model.h"

#include "app/chats/dashboard/models/conversation_row.h"
#include "app/l10n/number_text.h"
#include "app/utils/conversation_info.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace mervanta {

namespace {

QString countText(int64_t count)
{
    return count > 0 ? NumberText::integer(count) : QString();
}

} // namespace

ConversationListModel::ConversationListModel(Streams streams, QObject* parent)
    : QAbstractListModel(parent), m_streams(std::move(streams))
{
    m_shownRows = new ShownRowsModel(this, ShownRole, this);
}

ConversationListModel::~ConversationListModel()
{
    // The shown rows' view goes first, so it reads nothing while this model
    // takes its rows down.
    delete m_shownRows;
    m_shownRows = nullptr;
    stopReads();
}

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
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
        {SourceRowRole, "sourceRow"},
    };
}

QString ConversationListModel::uidTextOf(const Uid& uid) const
{
    const auto known = m_uidTexts.constFind(uid);
    if (known != m_uidTexts.constEnd())
        return *known;
    const QString text = m_source ? m_source->uidText(uid) : uid.toString();
    m_uidTexts.insert(uid, text);
    return text;
}

std::optional<ConversationListEntry> ConversationListModel::entryAt(int index) const
{
    if (!m_source || index < 0 || index >= m_length)
        return std::nullopt;
    const auto cached = m_entries.constFind(index);
    if (cached != m_entries.constEnd())
        return *cached;
    const std::optional<ConversationListEntry> entry = m_source->entry(index);
    m_entries.insert(index, entry);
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
    auto* self = const_cast<ConversationListModel*>(this);
    auto* row = new ConversationRow(entry->uid, text, m_source->contact(entry->uid),
                                    m_source->conversation(entry->uid), self);
    m_rows.emplace(text, row);
    // What a search read shows until the row's own contact arrives.
    const auto read = m_readFacts.constFind(text);
    if (read != m_readFacts.constEnd() && read->has_value())
        row->seedFacts(**read);
    // Queued: a stream may deliver while the view is reading this model.
    connect(row, &ConversationRow::contactChanged, self, [self, text] { self->rowChanged(text); },
            Qt::QueuedConnection);
    return row;
}

const ConversationRow::ContactFacts* ConversationListModel::factsFor(const QString& uidText, const Uid& uid) const
{
    if (const ConversationRow* row = rowOf(uidText); row && row->hasContact())
        return &row->facts();
    const auto read = m_readFacts.constFind(uidText);
    if (read == m_readFacts.constEnd() || !m_readThisSearch.contains(uidText))
        queueRead(uidText, uid);
    if (read == m_readFacts.constEnd())
        return nullptr;
    return read->has_value() ? &**read : nullptr;
}

bool ConversationListModel::isShown(int index) const
{
    if (index < 0 || index >= m_length)
        return false;
    // Nothing deleted and no search: every row, without reading it.
    if (m_deleted.isEmpty() && m_search.isEmpty())
        return true;
    const std::optional<ConversationListEntry> entry = entryAt(index);
    if (!entry)
        return false;
    const QString text = uidTextOf(entry->uid);
    if (m_deleted.contains(text))
        return false;
    if (m_search.isEmpty())
        return true;
    const ConversationRow::ContactFacts* facts = factsFor(text, entry->uid);
    return facts && ConversationRow::factsMatch(*facts, m_search);
}

void ConversationListModel::queueRead(const QString& uidText, const Uid& uid) const
{
    if (m_queued.contains(uidText) || m_reading.count(uidText))
        return;
    m_queued.insert(uidText);
    m_readQueue.append({uidText, uid});
    scheduleReads();
}

void ConversationListModel::scheduleReads() const
{
    // Started from the event loop: the view may be reading this model now.
    if (m_readsScheduled)
        return;
    m_readsScheduled = true;
    QMetaObject::invokeMethod(const_cast<ConversationListModel*>(this), &ConversationListModel::startReads,
                              Qt::QueuedConnection);
}

void ConversationListModel::startReads()
{
    m_readsScheduled = false;
    if (m_search.isEmpty() || !m_source)
        return;
    QPointer<ConversationListModel> self(this);
    while (int(m_reading.size()) < concurrentFactReads && !m_readQueue.isEmpty()) {
        auto [text, uid] = m_readQueue.takeFirst();
        m_queued.remove(text);
        if (const ConversationRow* row = rowOf(text); row && row->hasContact())
            continue;
        ++m_factReadsStarted;
        // A reading answers from the event loop, never inside this call.
        m_reading.emplace(text, m_source->readFacts(uid, [self, text](std::optional<ConversationRow::ContactFacts> facts) {
            if (self)
                self->takeFacts(text, std::move(facts));
        }));
    }
}

void ConversationListModel::takeFacts(const QString& uidText, std::optional<ConversationRow::ContactFacts> facts)
{
    const auto reading = m_reading.find(uidText);
    if (reading == m_reading.end())
        return;
    // Let go of the stream once this answer has returned.
    m_answered.push_back(std::move(reading->second));
    m_reading.erase(reading);
    m_readFacts.insert(uidText, std::move(facts));
    m_readThisSearch.insert(uidText);
    m_readChanged.insert(uidText);
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &ConversationListModel::flushRead, Qt::QueuedConnection);
    }
}

void ConversationListModel::flushRead()
{
    m_flushScheduled = false;
    m_answered.clear();
    const QSet<QString> changed = std::exchange(m_readChanged, {});
    for (const QString& text : changed) {
        if (ConversationRow* row = rowOf(text); row && !row->hasContact()) {
            const auto read = m_readFacts.constFind(text);
            if (read != m_readFacts.constEnd() && read->has_value())
                row->seedFacts(**read);
        }
        rowChanged(text);
    }
    startReads();
}

void ConversationListModel::stopReads()
{
    m_readQueue.clear();
    m_queued.clear();
    m_reading.clear();
    m_answered.clear();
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
        case SourceRowRole: return i;
        default: return QString();
        }
    }
    const QString text = uidTextOf(entry->uid);
    switch (role) {
    case UidRole: return text;
    case RowRole: return QVariant::fromValue(static_cast<QObject*>(rowAt(i)));
    case ShownRole: return isShown(i);
    case PlaceholderRole: return isShown(i) && !rowAt(i)->hasFacts();
    case PreviewRole:
        return m_localizations ? getConversationInfo(entry->lastItem, *m_localizations).first : QString();
    case TimeRole:
        return m_localizations ? getConversationInfo(entry->lastItem, *m_localizations).second : QString();
    case UnreadTextRole: return countText(entry->unreadCount);
    case MissedTextRole: return countText(entry->missedCallCount);
    case SelectedRole: return m_selected.contains(text);
    case OpenRole: return !m_selecting && !m_openUid.isEmpty() && m_openUid == text;
    case SourceRowRole: return i;
    default: return {};
    }
}

void ConversationListModel::setSnapshot(ConversationList snapshot)
{
    setSource(coreConversationList(std::move(snapshot), m_streams));
}

void ConversationListModel::setSource(std::shared_ptr<ConversationListSource> source)
{
    const int64_t read = source ? source->length() : 0;
    const int length = int(std::clamp<int64_t>(read, 0, std::numeric_limits<int>::max()));
    m_source = std::move(source);
    m_entries.clear();
    m_indexOfUid.clear();
    const int old = m_length;
    // Rows keep their places so the list keeps its offset: rows past the old
    // end are added, rows past the new end removed, the others change.
    if (length > old) {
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
    if (m_length > 0)
        emit dataChanged(index(0), index(m_length - 1), roles);
}

void ConversationListModel::setLocalizations(const AppLocalizations* localizations)
{
    if (m_localizations == localizations)
        return;
    m_localizations = localizations;
    allChanged({PreviewRole, TimeRole});
}

void ConversationListModel::setSearchText(const QString& text)
{
    if (m_search == text)
        return;
    // A new search reads every contact again; clearing it stops reading.
    if (m_search.isEmpty() || text.isEmpty()) {
        m_readThisSearch.clear();
        stopReads();
    }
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
    const int i = m_indexOfUid.value(uidText, -1);
    if (i < 0)
        return;
    const std::optional<ConversationListEntry> entry = entryAt(i);
    if (entry && uidTextOf(entry->uid) == uidText)
        emit dataChanged(index(i), index(i), {ShownRole, PlaceholderRole});
}

} // namespace mervanta

#include "moc_conversation_list_model.cpp"
