/*
 * Ties one list row to its contact's stream and turns that contact, together with the dashboard's
 * state, into the row's height and marks. Setting another list or index, or a new snapshot, runs
 * subscribe(), which first closes the previous stream. Stream items and dashboard changes then
 * emit shapeChanged so the view reads the height and marks again. Clicks are passed to the
 * dashboard with the contact's uid.
 */
#include "app/contacts/states/contact_row_state.h"

namespace mervanta {

namespace {

int g_openContactRowStreams = 0;

} // namespace

ContactRowState::ContactRowState(QObject* parent) : QObject(parent) {}

ContactRowState::~ContactRowState()
{
    unsubscribe();
}

int ContactRowState::openRowStreams()
{
    return g_openContactRowStreams;
}

void ContactRowState::setList(ContactListModel* list)
{
    if (list == m_list)
        return;
    disconnect(m_snapshotConnection);
    m_list = list;
    if (m_list)
        m_snapshotConnection = connect(m_list, &ContactListModel::snapshotChanged, this, &ContactRowState::subscribe);
    emit listChanged();
    subscribe();
}

void ContactRowState::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
    subscribe();
}

void ContactRowState::setDashboard(ContactDashboardState* dashboard)
{
    if (dashboard == m_dashboard)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_dashboardConnections))
        disconnect(connection);
    m_dashboardConnections.clear();
    m_dashboard = dashboard;
    if (m_dashboard) {
        for (auto signal : {&ContactDashboardState::searchTextChanged, &ContactDashboardState::multiSelectChanged,
                            &ContactDashboardState::openConversationUidChanged, &ContactDashboardState::modeChanged})
            m_dashboardConnections << connect(m_dashboard, signal, this, &ContactRowState::shapeChanged);
        // The participant list is looked up only here, so it has to be set on the dashboard before
        // the dashboard is given to the row.
        if (ParticipantList* participants = m_dashboard->participants())
            m_dashboardConnections << connect(participants, &ParticipantList::uidsChanged, this,
                                              &ContactRowState::shapeChanged);
    }
    emit dashboardChanged();
    emit shapeChanged();
}

void ContactRowState::unsubscribe()
{
    m_subscription.cancel();
    // m_open pairs each increment of the shared counter with one decrement, so calling this twice,
    // or before a stream was opened, leaves the count right.
    if (m_open) {
        m_open = false;
        --g_openContactRowStreams;
    }
}

void ContactRowState::subscribe()
{
    unsubscribe();
    // Remembered before the reset so the view is told when a contact disappears; a row that had
    // none and still has none emits nothing.
    const bool had = m_contact.has_value();
    m_contact.reset();
    // With the default index -1, or index 3 in a list of 3, no stream is opened and the row stays
    // without a contact.
    if (m_list && m_list->snapshot() && m_index >= 0 && m_index < m_list->count()) {
        // What a search read shows at once (the row has its size before its
        // own stream answers); the stream then keeps it current.
        m_contact = m_list->readContact(m_index);
        m_open = true;
        ++g_openContactRowStreams;
        m_subscription = m_list->snapshot()->watch(m_index, [guard = QPointer(this)](ContactSummary contact) {
            if (!guard)
                return;
            // Stored before rowRead() and the signals, so whatever they run already sees the new
            // contact.
            guard->m_contact = std::move(contact);
            if (guard->m_list)
                guard->m_list->rowRead();
            emit guard->contactChanged();
            emit guard->shapeChanged();
        });
    }
    if (had || m_contact) {
        emit contactChanged();
        emit shapeChanged();
    }
}

int ContactRowState::rowHeight() const
{
    const bool searching = m_dashboard && !m_dashboard->searchText().isEmpty();
    // A row without its contact takes 56 pixels normally but none during a search, since it is not
    // yet known to match.
    if (!m_contact)
        return searching ? 0 : placeholderHeight;
    // The Chats tab leaves out group conversations when groups are hidden.
    if (m_contact->conversationPreview && m_contact->isGroup && m_dashboard && m_dashboard->hideGroups())
        return 0;
    if (m_dashboard && !m_dashboard->matches(*m_contact))
        return 0;
    return -1;
}

bool ContactRowState::ticked() const
{
    return m_contact && m_dashboard && m_dashboard->isTicked(m_contact->uid);
}

bool ContactRowState::highlighted() const
{
    return m_contact && m_dashboard && m_dashboard->isHighlighted(m_contact->uid);
}

void ContactRowState::tap()
{
    if (m_contact && m_dashboard)
        m_dashboard->tapContact(m_contact->uid, m_contact->display, m_contact->isGroup);
}

void ContactRowState::setSelected(bool selected)
{
    if (m_contact && m_dashboard)
        m_dashboard->setContactSelected(m_contact->uid, m_contact->isGroup, selected);
}

void ContactRowState::secondaryClick()
{
    if (m_contact && m_dashboard)
        m_dashboard->startMultiSelect(m_contact->uid, m_contact->isGroup);
}

} // namespace mervanta

#include "moc_contact_row_state.cpp"
