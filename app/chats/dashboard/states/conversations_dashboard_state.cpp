/*
 * Feeds snapshots of the conversation list into a ConversationListModel and turns clicks into
 * navigation or a selection. The view sets its properties first, then componentComplete() calls
 * start(), which opens the stream; snapshots then reach the model through takeSnapshot(). The
 * selection holds copies of row data, and selectionUpdated() keeps the model's marks and the QML
 * properties in step with it, while publishSelection() and cancelSelection() show and hide the
 * bar. The bar's actions are coroutines that copy what they need before they first suspend,
 * because the selection can change, or this object can be destroyed, while a command is pending.
 */
#include "app/chats/dashboard/states/conversations_dashboard_state.h"

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/dashboard/models/conversation_list_model.h"
#include "app/chats/dashboard/models/conversation_row.h"
#include "app/core/log_category.h"
#include "app/l10n/localization_scope.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app/widgets/dashboard_selection.h"
#include "app/widgets/picker_share_view.h"
#include "app/widgets/view_event_log.h"

#include "api/async/detached_task.h"

#include <algorithm>

namespace mervanta {

namespace {

const QString kDashboardScreen = QString::fromLatin1(ConversationsDashboardState::screen);

void logCount(const char* event, qsizetype count)
{
    ViewEventLog::log(QString::fromLatin1(event), LogCategory::messageEvent, kDashboardScreen,
                      {{QStringLiteral("count"), qlonglong(count)}});
}

} // namespace

// Without a session the result has four empty functions instead of an exception: start() tests
// three of them and leaves the list empty, and share() tests serviceCore.
ConversationsDashboardState::Core ConversationsDashboardState::Core::ofMessaging()
{
    std::optional<Messaging> messaging;
    try {
        messaging = App::messaging();
    } catch (...) {
        // The bindings have not started: no session.
        messaging.reset();
    }
    Core core;
    if (!messaging)
        return core;
    const ContactList contacts = MessagingCalls::writeOnlyContactList(*messaging);
    // The handle is captured by value, so the function stays usable after this call has returned.
    core.conversationList = [messaging] { return MessagingCalls::conversationList(*messaging); };
    core.contact = [contacts](const Uid& uid) { return ContactListCalls::getByUid(contacts, uid); };
    core.conversation = [](const ConversationList& snapshot, const Uid& uid) {
        return ConversationListCalls::writeOnlyByUid(snapshot, uid);
    };
    core.serviceCore = [] { return std::static_pointer_cast<ServiceCore>(BindingServiceCore::ofCoreService()); };
    return core;
}

ConversationsDashboardState::ConversationsDashboardState(QObject* parent)
    : ConversationsDashboardState(Core::ofMessaging(), parent)
{
}

ConversationsDashboardState::ConversationsDashboardState(Core core, QObject* parent)
    : QObject(parent), m_core(std::move(core))
{
    // The functions are copied, not moved out of m_core, because start() tests them there later
    // and would open nothing if they had been emptied.
    ConversationListModel::Streams streams;
    streams.contact = m_core.contact;
    streams.conversation = m_core.conversation;
    m_model = new ConversationListModel(std::move(streams), this);
}

ConversationsDashboardState::~ConversationsDashboardState()
{
    // Destroying the dashboard in the middle of a selection would otherwise leave its bar
    // published.
    DashboardSelection::instance().hide(this);
}

void ConversationsDashboardState::start()
{
    if (m_started)
        return;
    // Set before the session test, so a first call without a session also counts as the one start
    // and later calls return at once.
    m_started = true;
    // Without a session (the view is shown only while one is open) the
    // list stays empty.
    if (!m_core.conversationList || !m_core.contact || !m_core.conversation)
        return;
    // The callback holds a QPointer, so a snapshot delivered after this object is destroyed is
    // dropped.
    QPointer<ConversationsDashboardState> self(this);
    // A stream that ends keeps the last snapshot on screen; its error goes
    // to the global error hook.
    m_subscription = m_core.conversationList().listen([self](ConversationList snapshot) {
        if (self)
            self->takeSnapshot(std::move(snapshot));
    });
}

void ConversationsDashboardState::takeSnapshot(ConversationList snapshot)
{
    // The model is filled before the signal goes out, so a view reacting to snapshotChanged finds
    // the rows in place. An empty snapshot sets the flag too, which tells an empty list from one
    // that has not loaded.
    m_model->setSnapshot(std::move(snapshot));
    if (!m_hasSnapshot) {
        m_hasSnapshot = true;
        emit snapshotChanged();
    }
}

LocalizationScope* ConversationsDashboardState::l10n() const
{
    return m_l10n.get();
}

void ConversationsDashboardState::setL10n(LocalizationScope* scope)
{
    // When no scope is followed the model gets a null catalogue, so it does not keep a pointer
    // into the previous one.
    if (m_l10n.follow(scope, this, [this] { m_model->setLocalizations(m_l10n ? &m_l10n->catalogue() : nullptr); }))
        emit l10nChanged();
}

void ConversationsDashboardState::setRouter(AppRouter* router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void ConversationsDashboardState::setOpenUid(const QString& uid)
{
    // Ignoring an equal value keeps QML bindings from triggering one another and spares the model
    // a needless update.
    if (m_openUid == uid)
        return;
    m_openUid = uid;
    m_model->setOpenUid(uid);
    emit openUidChanged();
}

void ConversationsDashboardState::setSearchText(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
    m_model->setSearchText(text);
    emit searchTextChanged();
}

void ConversationsDashboardState::setSelectionBar(QQmlComponent* component)
{
    if (m_selectionBar == component)
        return;
    m_selectionBar = component;
    emit selectionBarChanged();
}

bool ConversationsDashboardState::markReadShown() const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [](const Selected& s) { return s.hasUnread(); });
}

bool ConversationsDashboardState::shareShown() const
{
    // This is true for an empty selection as well, since none_of finds no group in it;
    // markReadShown() is false in that case.
    return std::none_of(m_selection.begin(), m_selection.end(), [](const Selected& s) { return s.isGroup; });
}

std::optional<ConversationsDashboardState::Selected> ConversationsDashboardState::selectedAt(int index) const
{
    // Both the entry and the row are needed: the entry carries the unread state and last item, the
    // row the contact and conversation that arrive on their own streams. The result is a copy, so
    // later snapshots do not alter it.
    const std::optional<ConversationListEntry> entry = m_model->entryAt(index);
    ConversationRow* row = m_model->rowAt(index);
    if (!entry || !row || !row->contact() || !row->conversation())
        return std::nullopt;
    // The row is the entry's uid's own, so its contact and conversation are
    // that uid's, whatever this index showed before.
    return Selected{row->uid(), *row->contact(), *row->conversation(), *entry, row->isGroup()};
}

void ConversationsDashboardState::tap(int index)
{
    // While selecting, a click toggles the row, matched by uid because an index can mean another
    // conversation after a snapshot. With A and B selected, clicking B leaves A, and clicking C
    // gives A, B, C.
    if (m_selecting) {
        const std::optional<Selected> selected = selectedAt(index);
        if (!selected)
            return;
        const bool isSelected = std::any_of(m_selection.begin(), m_selection.end(),
                                            [&](const Selected& s) { return s.uidText == selected->uidText; });
        if (isSelected)
            deselect(selected->uidText);
        else
            select(*selected);
        return;
    }
    ConversationRow* row = m_model->rowAt(index);
    if (!row || !row->hasContact())
        return;
    ViewEventLog::log(QStringLiteral("conversation_tapped"), LogCategory::navigation, kDashboardScreen,
                      {{QStringLiteral("contactName"), row->display()}});
    if (m_router)
        m_router->go(QStringLiteral("/conversations/") + row->uid());
}

void ConversationsDashboardState::secondaryTap(int index)
{
    const std::optional<Selected> selected = selectedAt(index);
    if (!selected)
        return;
    ViewEventLog::log(QStringLiteral("conversation_selection_started"), LogCategory::userAction, kDashboardScreen, {});
    // Set before select(), because selectionUpdated() passes the flag on to the model. During a
    // selection, a secondary click on a selected row refreshes its copy and does not remove it.
    m_selecting = true;
    select(*selected);
}

void ConversationsDashboardState::select(const Selected& selected)
{
    // An entry with the same uid is replaced where it stands, so the list holds no duplicates and
    // keeps the order in which conversations were selected.
    const auto same = std::find_if(m_selection.begin(), m_selection.end(),
                                   [&](const Selected& s) { return s.uidText == selected.uidText; });
    if (same != m_selection.end())
        *same = selected;
    else
        m_selection.append(selected);
    selectionUpdated();
    publishSelection();
}

// `uidText` must not refer to a string inside m_selection, since removeIf moves and destroys
// elements while still comparing against it. tap() passes the uid of its own local copy.
void ConversationsDashboardState::deselect(const QString& uidText)
{
    m_selection.removeIf([&](const Selected& s) { return s.uidText == uidText; });
    selectionUpdated();
    // Removing the last conversation ends selection mode. selectionChanged then fires twice: first
    // with a count of 0 while still selecting, then from cancelSelection() with selecting off.
    if (m_selection.isEmpty())
        cancelSelection();
    else
        publishSelection();
}

void ConversationsDashboardState::selectionUpdated()
{
    QSet<QString> uids;
    for (const Selected& s : m_selection)
        uids.insert(s.uidText);
    m_model->setSelected(uids, m_selecting);
    emit selectionChanged();
}

void ConversationsDashboardState::publishSelection()
{
    QPointer<ConversationsDashboardState> self(this);
    DashboardSelection::instance().show(this, m_selectionBar, [self] {
        if (self)
            self->cancelSelection();
    });
}

void ConversationsDashboardState::cancelSelection()
{
    // The test avoids a selectionChanged when there is nothing to clear; the bar is withdrawn
    // either way.
    if (m_selecting || !m_selection.isEmpty()) {
        m_selecting = false;
        m_selection.clear();
        selectionUpdated();
    }
    DashboardSelection::instance().hide(this);
}

std::shared_ptr<ContactShareView> ConversationsDashboardState::makeShareView()
{
    if (shareView)
        return shareView();
    return std::make_shared<PickerShareView>(QPointer<QObject>(this), m_router);
}

QCoro::Task<void> ConversationsDashboardState::markRead()
{
    // The unread conversations are copied into the coroutine's own list, so clicks made while a
    // command is awaited do not disturb the loop. Unread is judged by the entry as it was when
    // selected.
    QPointer<ConversationsDashboardState> self(this);
    QList<Selected> unread;
    for (const Selected& s : m_selection) {
        if (s.hasUnread())
            unread.append(s);
    }
    logCount("conversation_marked_read", unread.size());
    for (const Selected& s : unread)
        co_await ConversationCalls::setLastReadForward(s.conversation, s.entry.lastItem.id).first();
    // The object may have been destroyed during an await, so from there on it is reached through
    // the QPointer alone.
    if (self)
        self->cancelSelection();
}

QCoro::Task<void> ConversationsDashboardState::share()
{
    QList<Contact> contacts;
    for (const Selected& s : m_selection)
        contacts.append(s.contact);
    // The view and services are fetched and the contacts copied before cancelSelection() empties
    // the list. Nothing after that touches this object, so the sharing needs no QPointer check.
    // Without services the selection still ends, but nothing is shared.
    std::shared_ptr<ContactShareView> view = makeShareView();
    std::shared_ptr<ServiceCore> services = m_core.serviceCore ? m_core.serviceCore() : nullptr;
    cancelSelection();
    if (!services)
        co_return;
    co_await ContactService(std::move(services)).shareContacts(std::move(view), std::move(contacts));
}

QCoro::Task<void> ConversationsDashboardState::hide()
{
    QPointer<ConversationsDashboardState> self(this);
    const QList<Selected> selected = m_selection;
    logCount("conversation_hidden", selected.size());
    for (const Selected& s : selected)
        co_await ConversationCalls::setHidden(s.conversation, true).first();
    if (self)
        self->cancelSelection();
}

QCoro::Task<void> ConversationsDashboardState::clear()
{
    QPointer<ConversationsDashboardState> self(this);
    const QList<Selected> selected = m_selection;
    logCount("conversation_cleared", selected.size());
    for (const Selected& s : selected)
        co_await ConversationCalls::clear(s.conversation).first();
    if (!self)
        co_return;
    // The uids are recorded after every command has succeeded, so a failure partway adds none of
    // them. The model gets the whole accumulated set, including conversations deleted by earlier
    // actions.
    for (const Selected& s : selected)
        self->m_deleted.insert(s.uidText);
    self->m_model->setDeleted(self->m_deleted);
    self->cancelSelection();
}

void ConversationsDashboardState::markSelectedRead()
{
    // A QCoro task starts running when it is called, so the selection is already copied when this
    // returns to the bar. The other three starters work the same way.
    DetachedTask::start(markRead());
}

void ConversationsDashboardState::shareSelected()
{
    DetachedTask::start(share());
}

void ConversationsDashboardState::hideSelected()
{
    DetachedTask::start(hide());
}

void ConversationsDashboardState::clearSelected()
{
    DetachedTask::start(clear());
}

} // namespace mervanta

#include "moc_conversations_dashboard_state.cpp"
