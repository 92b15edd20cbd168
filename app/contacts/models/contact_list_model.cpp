/*
 * Lists the rows of a contact or conversation snapshot and tells which of them a search shows. A
 * stream delivers snapshots to setSnapshot(), which resets the model; the rows themselves are read
 * only once a search or rowRead() asks for them. Reads then run a few at a time from the event
 * loop: startReads() opens them, takeContact() keeps each answer, and flushReads() signals the
 * changes in batches and starts the next reads. Views see only the row number and the shown flag,
 * while readContact() gives the contact itself.
 */
#include "app/contacts/models/contact_list_model.h"

#include "app/contacts/engine/signed_in_messaging.h"
#include "api/contacts/contact_filter.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"
#include "app/widgets/onboarding_catalogue.h"

#include <QPointer>

#include <limits>

namespace mervanta {

ContactListModel::ContactListModel(QObject* parent) : QAbstractListModel(parent)
{
    m_shownRows = new ShownRowsModel(this, ShownRole, this);
}

ContactListModel::~ContactListModel()
{
    // The shown rows' view goes first, so it reads nothing while this model
    // goes.
    delete m_shownRows;
    m_shownRows = nullptr;
    stopReads();
}

void ContactListModel::follow(int filter)
{
    // The old stream ends even when nobody is signed in; the rows already shown then stay.
    m_stream.cancel();
    const std::optional<Messaging> messaging = signedInMessaging();
    if (!messaging)
        return;
    // The stream may answer after this model is gone, so the callback holds a guarded pointer.
    QPointer<ContactListModel> self(this);
    // No stream error is caught: the list keeps what it showed.
    m_stream = MessagingCalls::contactList(*messaging, ContactFilter(filter))
                   .listen(
                       [self](ContactList snapshot) {
                           if (self)
                               self->setSnapshot(coreContactRows(snapshot));
                       },
                       [](std::exception_ptr) {});
}

void ContactListModel::followConversations()
{
    m_stream.cancel();
    const std::optional<Messaging> messaging = signedInMessaging();
    const MessagingSession* session = CoreService::instance().session();
    if (!messaging || !session)
        return;
    QPointer<ContactListModel> self(this);
    // Taken once here and used for every later conversation snapshot of this stream.
    const ContactList contacts = session->contactList();
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    // No stream error is caught: the list keeps what it showed.
    m_stream = MessagingCalls::conversationList(*messaging)
                   .listen(
                       [self, contacts, texts](ConversationList snapshot) {
                           if (self)
                               self->setSnapshot(coreConversationRows(snapshot, contacts, texts));
                       },
                       [](std::exception_ptr) {});
}

void ContactListModel::setSnapshot(std::shared_ptr<ContactRowSource> snapshot)
{
    beginResetModel();
    // Must run before m_count changes and m_nextRead is set to 0, since it moves m_nextRead to the
    // end of the old rows.
    stopReads();
    m_read.clear();
    m_readsStarted = 0;
    m_snapshot = std::move(snapshot);
    const int64_t length = m_snapshot ? m_snapshot->length() : 0;
    // Qt counts rows in int, so a longer snapshot is cut to the largest int and a negative length
    // becomes 0.
    m_count = int(std::clamp<int64_t>(length, 0, std::numeric_limits<int>::max()));
    m_readAll = false;
    m_nextRead = 0;
    endResetModel();
    emit snapshotChanged();
    // Reading is off for a new snapshot, but a search in progress needs the rows' contents to
    // match them.
    if (!m_search.isEmpty())
        rowRead();
}

// Turns on reading for all rows, once per snapshot; later calls return at once.
void ContactListModel::rowRead()
{
    if (m_readAll)
        return;
    m_readAll = true;
    scheduleReads();
}

void ContactListModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    m_searchKey = ContactSearchKey::ofSearch(text);
    if (!m_search.isEmpty())
        rowRead();
    // A new text can show or hide any row, so the whole range is signalled. Rows still unread
    // follow through flushReads().
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {ShownRole});
    emit searchTextChanged();
}

// Empty until the row has been read; asking does not start a read.
std::optional<ContactSummary> ContactListModel::readContact(int index) const
{
    const auto found = m_read.constFind(index);
    if (found == m_read.constEnd())
        return std::nullopt;
    return found->contact;
}

bool ContactListModel::isShown(int index) const
{
    if (index < 0 || index >= m_count)
        return false;
    if (m_search.isEmpty())
        return true;
    // During a search an unread row stays hidden until its contact has arrived and matches.
    const auto found = m_read.constFind(index);
    return found != m_read.constEnd() && found->key.matches(m_searchKey);
}

void ContactListModel::scheduleReads()
{
    if (m_readsScheduled || !m_readAll || m_nextRead >= m_count)
        return;
    // Started from the event loop: the view may be reading this model now.
    m_readsScheduled = true;
    QMetaObject::invokeMethod(this, &ContactListModel::startReads, Qt::QueuedConnection);
}

void ContactListModel::startReads()
{
    m_readsScheduled = false;
    if (!m_snapshot || !m_readAll)
        return;
    QPointer<ContactListModel> self(this);
    const std::shared_ptr<ContactRowSource> snapshot = m_snapshot;
    // Tops up the open reads to the limit. m_nextRead only moves forward, so no row is opened
    // twice for one snapshot.
    while (int(m_reading.size()) < concurrentReads && m_nextRead < m_count) {
        const int index = m_nextRead++;
        ++m_readsStarted;
        // A row that cannot be read never answers and stays hidden while
        // searching; its reading goes with the snapshot.
        m_reading.emplace(index, snapshot->watch(index, [self, snapshot, index](ContactSummary contact) {
            // An answer for a replaced snapshot is dropped, as its row number may now mean another
            // contact.
            if (self && self->m_snapshot == snapshot)
                self->takeContact(index, std::move(contact));
        }));
    }
}

void ContactListModel::takeContact(int index, ContactSummary contact)
{
    // Only the first answer counts: it removes the entry, so a further one from the same stream
    // finds nothing here.
    const auto reading = m_reading.find(index);
    if (reading == m_reading.end())
        return;
    // Let go of the stream once this answer has returned.
    m_answered.push_back(std::move(reading->second));
    m_reading.erase(reading);
    ContactSearchKey key(contact);
    m_read.insert(index, Read{std::move(contact), std::move(key)});
    m_readChanged.append(index);
    // Answers that arrive before the queued flush runs share that one flush.
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &ContactListModel::flushReads, Qt::QueuedConnection);
    }
}

void ContactListModel::flushReads()
{
    m_flushScheduled = false;
    // The answered streams are released here, outside their own callbacks.
    m_answered.clear();
    QList<int> changed = std::exchange(m_readChanged, {});
    // Without a search every row is shown, whatever was read.
    if (m_search.isEmpty())
        changed.clear();
    std::sort(changed.begin(), changed.end());
    // One change per run of neighbouring rows.
    for (qsizetype i = 0; i < changed.size();) {
        // Rows 7, 3 and 4 are sorted to 3, 4, 7 and signalled as two ranges, 3 to 4 and 7 to 7.
        qsizetype j = i;
        while (j + 1 < changed.size() && changed[j + 1] == changed[j] + 1)
            ++j;
        if (changed[j] < m_count)
            emit dataChanged(index(changed[i]), index(std::min(changed[j], m_count - 1)), {ShownRole});
        i = j + 1;
    }
    // The answers have freed places among the open reads, so the next rows are started.
    startReads();
}

void ContactListModel::stopReads()
{
    // With m_nextRead at the end, a startReads() that is still queued opens nothing more.
    m_nextRead = m_count;
    m_reading.clear();
    m_answered.clear();
    // Row numbers waiting to be signalled belong to the old snapshot and must not reach the new
    // one.
    m_readChanged.clear();
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    switch (role) {
    case RowIndexRole: return index.row();
    case ShownRole: return isShown(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    return {{RowIndexRole, "rowIndex"}, {ShownRole, "shown"}};
}

} // namespace mervanta

#include "moc_contact_list_model.cpp"
