/*
 * Keeps the contact dashboard's tabs, search text and selection, and runs delete and share on the
 * selected contacts. Whether a participant list is set decides where a tick goes: into that list
 * when picking, otherwise into m_selectedUids, with m_selectedGroups holding the groups among
 * them. Each change of the multi-selection ends in publishSelection or hideSelection so that the
 * selection bar can follow. Deleting and sharing run as detached coroutines through replaceable
 * functions, which default to the session-based ones below.
 */
#include "app/contacts/states/contact_dashboard_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_filter.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/uid.h"
#include "api/errors/state_error.h"
#include "app/widgets/picker_share_view.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"

#include <QFontMetricsF>
#include <QPointer>

namespace mervanta {

namespace {

const QString kDashboardChatsTab = QStringLiteral("conversations");
const QString kDashboardContactsTab = QStringLiteral("contacts");
const QString kDashboardFavoritesTab = QStringLiteral("favorites");
const QString kDashboardGroupsTab = QStringLiteral("groups");

void logDashboardEvent(const QString& event, const OrderedJsonMap& details = {})
{
    LogService::instance().logEvent(event, LogCategory::contact, QStringLiteral("contact"), details);
}

// Needs an open session and a uid text that parses; if either is missing, the same StateError is
// thrown before anything is removed. Awaiting first() on each stream makes the caller wait until
// the contact is read and the removal has answered.
QCoro::Task<void> deleteSessionContact(QString uidText)
{
    const MessagingSession* session = CoreService::instance().session();
    const std::optional<Uid> uid = session ? Uid::parse(uidText) : std::nullopt;
    if (!uid)
        throw StateError(QStringLiteral("No session is open"));
    const ContactList list = session->contactList();
    const Contact contact = co_await ContactListCalls::getByUid(list, *uid).first();
    co_await ContactCalls::remove(contact).first();
}

QCoro::Task<void> shareSessionContacts(QStringList uids, std::shared_ptr<ContactShareView> view)
{
    const MessagingSession* session = CoreService::instance().session();
    if (!session)
        throw StateError(QStringLiteral("No session is open"));
    const ContactList list = session->contactList();
    QList<Contact> contacts;
    for (const QString& text : uids) {
        // A text that does not parse is skipped, so the other contacts are still shared, in their
        // selection order.
        if (const std::optional<Uid> uid = Uid::parse(text))
            contacts.append(co_await ContactListCalls::getByUid(list, *uid).first());
    }
    co_await ContactService(BindingServiceCore::ofCoreService()).shareContacts(std::move(view), std::move(contacts));
}

} // namespace

ContactDashboardState::ContactDashboardState(QObject* parent)
    : QObject(parent)
    , m_contactFilter(int(ContactFilter::contact))
    , m_deleteContact(deleteSessionContact)
    , m_shareContacts(shareSessionContacts)
{
}

void ContactDashboardState::setParticipants(ParticipantList* participants)
{
    if (participants == m_participants)
        return;
    // Picking puts the conversations tab in front, which shifts the others: index 1 means
    // favorites while browsing but contacts while picking. The index therefore goes back to 0.
    m_participants = participants;
    m_tabIndex = 0;
    emit modeChanged();
    emit tabChanged();
}

void ContactDashboardState::setSelectionType(SelectionType type)
{
    if (type == m_selectionType)
        return;
    m_selectionType = type;
    emit modeChanged();
}

void ContactDashboardState::setHideGroups(bool hide)
{
    if (hide == m_hideGroups)
        return;
    m_hideGroups = hide;
    emit modeChanged();
}

void ContactDashboardState::setOpenConversationUid(const QString& uid)
{
    if (uid == m_openConversationUid)
        return;
    m_openConversationUid = uid;
    emit openConversationUidChanged();
}

QStringList ContactDashboardState::tabs() const
{
    QStringList tabs;
    if (picking())
        tabs << kDashboardChatsTab;
    tabs << kDashboardContactsTab << kDashboardFavoritesTab;
    if (!m_hideGroups && m_selectionType != SelectionType::groups)
        tabs << kDashboardGroupsTab;
    return tabs;
}

QString ContactDashboardState::currentTab() const
{
    return tabs().value(m_tabIndex);
}

QList<qreal> ContactDashboardState::tabWidths(const QStringList& labels, const QFont& font) const
{
    const QFontMetricsF metrics(font);
    QList<qreal> widths;
    for (const QString& label : labels)
        widths << metrics.horizontalAdvance(label) + 24;
    return widths;
}

void ContactDashboardState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void ContactDashboardState::selectTab(int index)
{
    const QStringList visible = tabs();
    if (index < 0 || index >= visible.size())
        return;
    // The new index is stored before the selection is cancelled, so slots run by those signals
    // already read the new tab. Choosing the current tab again still cancels the selection but
    // emits no tabChanged.
    const bool changed = index != m_tabIndex;
    m_tabIndex = index;
    cancelMultiSelect();
    if (changed)
        emit tabChanged();
    const QString& kind = visible.at(index);
    // Starts from the present filter because the conversations tab matches none of the kinds
    // below: going from favorites to conversations and back to favorites emits no
    // contactFilterChanged.
    int filter = m_contactFilter;
    if (kind == kDashboardContactsTab)
        filter = int(ContactFilter::contact);
    else if (kind == kDashboardFavoritesTab)
        filter = int(ContactFilter::favorites);
    else if (kind == kDashboardGroupsTab)
        filter = int(ContactFilter::group);
    if (filter != m_contactFilter) {
        m_contactFilter = filter;
        emit contactFilterChanged();
    }
}

bool ContactDashboardState::isTicked(const QString& uid) const
{
    // m_participants is a QPointer, so once the caller's list is destroyed this falls back to the
    // multi-selection, just as picking() turns false.
    if (m_participants)
        return m_participants->contains(uid);
    return m_selectedUids.contains(uid);
}

bool ContactDashboardState::isHighlighted(const QString& uid) const
{
    if (m_multiSelectActive)
        return m_selectedUids.contains(uid);
    // The empty test matters because m_openConversationUid starts out empty, and a row without a
    // uid would otherwise match it and be highlighted.
    return !uid.isEmpty() && uid == m_openConversationUid;
}

void ContactDashboardState::tapContact(const QString& uid, const QString& displayName, bool isGroup)
{
    if (picking() || m_multiSelectActive) {
        setContactSelected(uid, isGroup, !isTicked(uid));
        return;
    }
    logDashboardEvent(QStringLiteral("contact_tapped"), {{QStringLiteral("contactName"), displayName}});
    emit navigate(QStringLiteral("/conversations/") + uid);
}

void ContactDashboardState::setContactSelected(const QString& uid, bool isGroup, bool selected)
{
    // In picking mode the participant list holds the ticks, so the multi-selection and its signals
    // stay untouched.
    if (m_participants) {
        m_participants->setSelected(uid, selected);
        return;
    }
    setMultiSelected(uid, isGroup, selected);
}

void ContactDashboardState::startMultiSelect(const QString& uid, bool isGroup)
{
    if (picking())
        return;
    logDashboardEvent(QStringLiteral("contact_selection_started"));
    m_multiSelectActive = true;
    if (!m_selectedUids.contains(uid)) {
        m_selectedUids.append(uid);
        if (isGroup)
            m_selectedGroups.append(uid);
    }
    emit multiSelectChanged();
    emit publishSelection();
}

void ContactDashboardState::setMultiSelected(const QString& uid, bool isGroup, bool selected)
{
    if (selected) {
        if (!m_selectedUids.contains(uid)) {
            m_selectedUids.append(uid);
            if (isGroup)
                m_selectedGroups.append(uid);
        }
    } else {
        m_selectedUids.removeAll(uid);
        m_selectedGroups.removeAll(uid);
    }
    // Unticking the last row ends the mode: with one uid selected, removing it leaves the list
    // empty, and cancelMultiSelect() clears the active flag and asks for the bar to be hidden.
    if (m_selectedUids.isEmpty()) {
        cancelMultiSelect();
        return;
    }
    emit multiSelectChanged();
    emit publishSelection();
}

void ContactDashboardState::cancelMultiSelect()
{
    // Read before the fields are cleared, so multiSelectChanged goes out only if there was
    // something to cancel. hideSelection goes out in either case.
    const bool wasActive = m_multiSelectActive || !m_selectedUids.isEmpty();
    m_multiSelectActive = false;
    m_selectedUids.clear();
    m_selectedGroups.clear();
    if (wasActive)
        emit multiSelectChanged();
    emit hideSelection();
}

bool ContactDashboardState::shareAllowed() const
{
    return m_selectedGroups.isEmpty();
}

QStringList ContactDashboardState::takeSelectionForDelete()
{
    const QStringList selected = m_selectedUids;
    if (!selected.isEmpty())
        logDashboardEvent(QStringLiteral("contact_cleared"), {{QStringLiteral("count"), int(selected.size())}});
    return selected;
}

void ContactDashboardState::deleteSelected()
{
    const QStringList uids = takeSelectionForDelete();
    if (!uids.isEmpty())
        DetachedTask::start(runDelete(uids));
}

QCoro::Task<void> ContactDashboardState::runDelete(QStringList uids)
{
    QPointer<ContactDashboardState> self(this);
    // The callable and the uids live in the coroutine's own frame, and after a wait the object is
    // reached only through self. The loop thus does not depend on the dashboard still existing.
    const auto remove = m_deleteContact;
    for (const QString& uid : uids)
        co_await remove(uid);
    if (self)
        self->cancelMultiSelect();
}

QStringList ContactDashboardState::takeSelectionForShare()
{
    // Copied first because cancelMultiSelect() empties m_selectedUids. takeSelectionForDelete()
    // instead leaves the selection in place until the deletions finish.
    const QStringList selected = m_selectedUids;
    cancelMultiSelect();
    return selected;
}

void ContactDashboardState::shareSelected(AppRouter* router)
{
    if (m_selectedUids.isEmpty())
        return;
    const QStringList uids = takeSelectionForShare();
    auto view = std::make_shared<PickerShareView>(QPointer<QObject>(this), QPointer<AppRouter>(router));
    DetachedTask::start(m_shareContacts(uids, std::move(view)));
}

} // namespace mervanta

#include "moc_contact_dashboard_state.cpp"
