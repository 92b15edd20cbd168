/*
 * Holds the state of a group's profile page and sends its commands. setPage takes the group from
 * the page's contact, wraps its member stream in a hook and calls setGroup, which subscribes; each
 * list then lands in takeMembers, which settles m_inactive and refreshes the rows. Commands on the
 * group need m_group and go through GroupService. Leaving, deleting and the member edit hand their
 * result stream to follow, while removing a single member has its own sheets in runMemberAction.
 * Both listen through listenUntilEnd with callbacks that hold copies instead of the state, so
 * results still count after the page has gone.
 */
#include "app/contacts/states/group_profile_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/members_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/contacts/states/profile_page_state.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/group_service.h"
#include "app/widgets/after_next_frame.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/picker_share_view.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace mervanta {

namespace {

void logGroupProfileEvent(const QString& event)
{
    LogService::instance().logEvent(event, LogCategory::group, QStringLiteral("group_profile"));
}

// Listens to a command's stream until it ends, also after the page has
// gone: the subscription keeps itself and lets go when the stream ends.
template <typename T>
void listenUntilEnd(Stream<T> stream, std::function<void(T)> onItem, std::function<void(std::exception_ptr)> onError)
{
    // The callbacks share ownership of the holder through release, so no caller has to store the
    // subscription. Cancelling it from the timer is the last step, after an error as well as after
    // a normal end.
    auto holder = std::make_shared<StreamSubscription>();
    auto release = [holder] {
        // Not from inside the stream's own delivery.
        QTimer::singleShot(0, [holder] { holder->cancel(); });
    };
    *holder = stream.listen(std::move(onItem),
                            [onError = std::move(onError), release](std::exception_ptr error) {
                                onError(error);
                                release();
                            },
                            release);
}

std::optional<Uid> parsedUid(const QString& text)
{
    return Uid::parse(text);
}

// Runs `step` once the main window has drawn its next frame (at once
// without a window).
void afterWindowFrame(std::function<void()> step)
{
    QQuickWindow* window = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
        // The first visible Quick window counts as the main one. A hidden window is passed over
        // because it may draw no next frame to wait for.
        if (auto* quick = qobject_cast<QQuickWindow*>(candidate); quick && quick->isVisible()) {
            window = quick;
            break;
        }
    }
    runAfterNextFrame(window, std::move(step));
}

} // namespace

// Only membership counts, so a mere reordering yields two empty lists. Before A, B, C and after C,
// D, A give added D and removed B.
GroupMemberDifference groupMemberDifference(const QList<Uid>& before, const QList<Uid>& after)
{
    GroupMemberDifference difference;
    for (const Uid& uid : after) {
        if (!before.contains(uid))
            difference.added << uid;
    }
    for (const Uid& uid : before) {
        if (!after.contains(uid))
            difference.removed << uid;
    }
    return difference;
}

// The result picks the row and the kind picks the text within it; in each conditional chain the
// last branch is the one for deletion.
GroupSheet groupResultSheet(GroupCommandKind kind, GroupResult result, const AppLocalizations& texts)
{
    using K = GroupCommandKind;
    switch (result) {
    case GroupResult::success:
        return {kind == K::memberEdit ? texts.groupMemberChangeSuccess()
                : kind == K::leave    ? texts.groupLeaveSuccess()
                                      : texts.groupDeleteSuccess(),
                ActionResultState::success};
    case GroupResult::pending:
        return {kind == K::memberEdit ? texts.groupMemberChangePending()
                : kind == K::leave    ? texts.groupLeavePending()
                                      : texts.groupDeletePending(),
                ActionResultState::processing};
    case GroupResult::invalidGroup:
    case GroupResult::notAMember:
        return {kind == K::memberEdit ? texts.groupMemberChangeError()
                : kind == K::leave    ? texts.groupLeaveError()
                                      : texts.groupDeleteError(),
                ActionResultState::failure};
    // Deletion shares its general error text here, while the other two kinds have a text of their
    // own for disabled support.
    case GroupResult::groupSupportDisabled:
        return {kind == K::memberEdit ? texts.groupMemberChangeSupportDisabled()
                : kind == K::leave    ? texts.groupLeaveSupportDisabled()
                                      : texts.groupDeleteError(),
                ActionResultState::failure};
    }
    // The switch has no default, so a value outside the listed results ends up here.
    return {texts.unknownState(), ActionResultState::failure};
}

GroupProfileState::GroupProfileState(QObject* parent) : QObject(parent)
{
    m_hooks.core = BindingServiceCore::ofCoreService();
    // The user's uid is read once, at construction. Without a session it stays empty, and then no
    // row is marked as own and the first member list makes the group count as deactivated.
    if (const MessagingSession* session = CoreService::instance().session())
        m_hooks.ownUid = session->userUid();
    m_hooks.ensureContact = [](Uid member) -> QCoro::Task<void> {
        const MessagingSession* session = CoreService::instance().session();
        if (!session)
            throw std::runtime_error("no session is open");
        const ContactList list = session->contactList();
        // The contact is fetched first because adding it needs its aliases. An exception from
        // either step reaches runOpen, which turns it into the failure sheet.
        const Contact contact = co_await ContactListCalls::getByUid(list, member).first();
        co_await ContactListCalls::addContact(list, member, ContactCalls::aliases(contact)).first();
    };
    m_hooks.pick = [this](QPointer<ParticipantList> list) {
        return PickerShareView::pickInto(m_router, std::move(list), 0, true);
    };
    m_hooks.sheet = [](const QString& text, ActionResultState state) { showActionResults(text, state); };
    m_hooks.afterNextFrame = afterWindowFrame;
}

GroupProfileState::~GroupProfileState() = default;

void GroupProfileState::setPage(ProfilePageState* page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
    if (!page)
        return;
    const std::optional<Contact> contact = page->contact();
    if (!contact)
        return;
    const Contact group = *contact;
    // The hook has to be in place before setGroup below, which calls it at once. It captures its
    // own copy of the contact and so does not depend on the page staying alive.
    m_hooks.followMembers = [group](std::function<void(QList<GroupMemberEntry>)> onList,
                                    std::function<void(QString)> onError) {
        return ContactCalls::members(group).listen(
            [onList](Members members) {
                QList<GroupMemberEntry> entries;
                for (int64_t i = 0; i < MembersCalls::length(members); ++i) {
                    // An index that yields no entry is skipped: a length of 3 with nothing at
                    // index 1 gives two rows, in their original order.
                    if (const auto entry = MembersCalls::get(members, i))
                        entries << GroupMemberEntry{entry->first, entry->second};
                }
                onList(entries);
            },
            [onError](std::exception_ptr error) { onError(failureText(error)); });
    };
    setGroup(ContactCalls::uid(group), ContactCalls::display(group));
}

void GroupProfileState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

void GroupProfileState::setGroup(const Uid& group, const QString& name)
{
    m_group = group;
    m_groupName = name;
    emit groupChanged();
    // The previous group's stream is cancelled before the new one is followed, so that lists of
    // two groups do not mix in m_members.
    m_memberStream.cancel();
    if (!m_hooks.followMembers)
        return;
    QPointer<GroupProfileState> self(this);
    m_memberStream = m_hooks.followMembers(
        [self](QList<GroupMemberEntry> members) {
            if (self)
                self->takeMembers(members);
        },
        [self](QString error) {
            if (!self)
                return;
            // An error leaves the last member list and membersLoaded as they are; the next list
            // that arrives clears the text again.
            self->m_membersError = error;
            emit self->membersChanged();
        });
}

void GroupProfileState::takeMembers(const QList<GroupMemberEntry>& members)
{
    m_members = members;
    m_membersLoaded = true;
    m_membersError.clear();
    // Deactivated is decided once, from the first list: empty, or without
    // the user.
    if (!m_inactiveKnown) {
        m_inactiveKnown = true;
        bool member = false;
        const std::optional<Uid> own = ownUid();
        for (const GroupMemberEntry& entry : members) {
            if (own && entry.uid == *own)
                member = true;
        }
        // For a user C, a first list of A and B gives true, and A and C gives false. An unknown
        // own uid leaves member false, so the group is inactive then too.
        const bool inactive = members.isEmpty() || !member;
        if (inactive != m_inactive) {
            m_inactive = inactive;
            emit inactiveChanged();
        }
    }
    // Sent after m_inactive is settled, so a view that reacts to the list reads the matching
    // state.
    emit membersChanged();
}

std::optional<Uid> GroupProfileState::ownUid() const
{
    return m_hooks.ownUid;
}

// The rows are built anew on each read. Before the first list the result is empty, just as for a
// group without members; membersLoaded tells the two apart.
QVariantList GroupProfileState::members() const
{
    QVariantList rows;
    const std::optional<Uid> own = ownUid();
    for (const GroupMemberEntry& entry : m_members) {
        rows << QVariantMap{{QStringLiteral("uid"), entry.uid.toString()},
                            {QStringLiteral("admin"), entry.permission == GroupPermission::admin},
                            {QStringLiteral("own"), own && entry.uid == *own}};
    }
    return rows;
}

QList<Uid> GroupProfileState::memberUids() const
{
    QList<Uid> uids;
    for (const GroupMemberEntry& entry : m_members)
        uids << entry.uid;
    return uids;
}

void GroupProfileState::openMember(const QString& uid)
{
    const std::optional<Uid> member = parsedUid(uid);
    // Text that is no uid and the user's own row both end here, before a contact is added or a
    // page opened.
    if (!member || (ownUid() && *member == *ownUid()))
        return;
    DetachedTask::start(runOpen(*member, QString()));
}

// Unlike openMember this has no check for the own uid, so users can open their own profile from
// the list.
void GroupProfileState::viewMemberProfile(const QString& uid)
{
    if (const std::optional<Uid> member = parsedUid(uid))
        DetachedTask::start(runOpen(*member, QStringLiteral("/profile")));
}

// The member is made a contact first and the page opens only if that worked. For a member M an
// empty suffix leads to /conversations/M, and the other caller's suffix to
// /conversations/M/profile.
QCoro::Task<void> GroupProfileState::runOpen(Uid member, QString suffix)
{
    QPointer<GroupProfileState> self(this);
    const auto texts = onboardingCatalogue(this);
    // Copied before the wait, because the failure sheet is shown even when the page has gone by
    // then; only the navigation needs a living state.
    const auto sheet = m_hooks.sheet;
    bool added = true;
    try {
        co_await m_hooks.ensureContact(member);
    } catch (...) {
        added = false;
    }
    if (!added) {
        sheet(texts->contactAddFailed(), ActionResultState::failure);
        co_return;
    }
    if (!self)
        co_return;
    const QString location = QStringLiteral("/conversations/") + member.toString() + suffix;
    if (self->m_router)
        self->m_router->push(location);
}

void GroupProfileState::askRemoval(const QString& uid, const QString& name)
{
    logGroupProfileEvent(QStringLiteral("remove_from_group_tapped"));
    // Nothing is removed yet: the view asks the user and calls removeMember on a yes.
    emit removalAsked(uid, name);
}

void GroupProfileState::removeMember(const QString& uid)
{
    const std::optional<Uid> member = parsedUid(uid);
    if (!member || !m_group)
        return;
    DetachedTask::start(
        runMemberAction(GroupService(m_hooks.core).removeFromGroup(*m_group, *member)));
}

// Takes the started command by value, so the coroutine frame owns it. The state is read only
// before the first wait; from there on the copies of texts and sheet do the work, and the page may
// go away.
QCoro::Task<void> GroupProfileState::runMemberAction(QCoro::Task<Stream<GroupResult>> start)
{
    const auto texts = onboardingCatalogue(this);
    const auto sheet = m_hooks.sheet;
    std::optional<Stream<GroupResult>> stream;
    try {
        stream = co_await std::move(start);
    } catch (...) {
    }
    if (!stream) {
        sheet(texts->removeFromGroupError(), ActionResultState::failure);
        co_return;
    }
    listenUntilEnd<GroupResult>(
        std::move(*stream),
        [texts, sheet](GroupResult result) {
            if (result == GroupResult::success)
                sheet(texts->removeFromGroupSuccess(), ActionResultState::success);
            else if (result == GroupResult::pending)
                sheet(texts->groupMemberChangePending(), ActionResultState::processing);
            else
                sheet(texts->removeFromGroupError(), ActionResultState::failure);
        },
        [texts, sheet](std::exception_ptr) { sheet(texts->removeFromGroupError(), ActionResultState::failure); });
}

void GroupProfileState::editMembers()
{
    DetachedTask::start(runEdit());
}

QCoro::Task<void> GroupProfileState::runEdit()
{
    QPointer<GroupProfileState> self(this);
    // The difference is taken against this snapshot and not the live list, which may change while
    // the picker is open. With A and B at the start, C joining meanwhile and D picked, it is added
    // D and removed nothing; compared with the live list, C would be removed.
    const QList<Uid> before = memberUids();
    // The picker works on a copy; it goes with this task.
    auto working = std::make_unique<ParticipantList>();
    QStringList texts;
    for (const Uid& uid : before)
        texts << uid.toString();
    working->setUids(texts);
    const std::optional<bool> changed = co_await m_hooks.pick(QPointer<ParticipantList>(working.get()));
    if (!self)
        co_return;
    // Leaving the picker gives no value and Done without a change gives false; both count as
    // cancelled and send no command.
    if (!changed.value_or(false)) {
        logGroupProfileEvent(QStringLiteral("participants_selection_cancelled"));
        co_return;
    }
    QList<Uid> after;
    for (const QString& text : working->uids()) {
        if (const std::optional<Uid> uid = parsedUid(text))
            after << *uid;
    }
    const GroupMemberDifference difference = groupMemberDifference(before, after);
    if (self->m_group) {
        const Uid group = *self->m_group;
        const auto texts = onboardingCatalogue(self);
        // Copied before the command is awaited, so that a failure can still be shown once the page
        // has gone.
        const auto sheet = self->m_hooks.sheet;
        std::optional<Stream<GroupResult>> stream;
        QString failure;
        try {
            stream = co_await GroupService(self->m_hooks.core)
                         .updateGroupParticipantList(difference.added, difference.removed, group);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (stream) {
            // follow reads the hooks and the router from the state, so it can be entered only
            // while the state exists.
            if (self)
                self->follow(std::move(*stream), GroupCommandKind::memberEdit);
        } else {
            sheet(texts->groupDeletionError() + QStringLiteral(": ") + failure, ActionResultState::failure);
        }
    }
    logGroupProfileEvent(QStringLiteral("participants_selection_completed"));
    // The picker's page may still read the list until it has gone.
    QTimer::singleShot(0, [list = working.release()] { delete list; });
}

bool GroupProfileState::leaveTapped()
{
    logGroupProfileEvent(QStringLiteral("leave_group_tapped"));
    // The tap is logged in either case; the result only tells the view whether to ask its
    // question.
    return !m_inactive;
}

bool GroupProfileState::deleteTapped()
{
    logGroupProfileEvent(QStringLiteral("delete_group_tapped"));
    return !m_inactive;
}

void GroupProfileState::leave()
{
    // Checked again here, since the command itself must not depend on the view having respected
    // the result of leaveTapped.
    if (m_inactive || !m_group)
        return;
    follow(GroupService(m_hooks.core).leaveGroup(*m_group), GroupCommandKind::leave);
}

void GroupProfileState::deleteGroup()
{
    if (m_inactive || !m_group)
        return;
    // The members passed along are those of the latest list the member stream delivered.
    follow(GroupService(m_hooks.core).deleteGroup(*m_group, memberUids()), GroupCommandKind::deletion);
}

// The results of a member edit, leaving or deleting: each one's sheet; a
// success of leaving or deleting first goes to the conversations and shows
// its sheet after the next frame. An error reports the deletion error text.
void GroupProfileState::follow(Stream<GroupResult> stream, GroupCommandKind kind)
{
    // What the callbacks need is copied into locals first. Naming a member inside the [=] lambda
    // would capture this, which may be gone when a result arrives.
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    const auto sheet = m_hooks.sheet;
    const auto afterNextFrame = m_hooks.afterNextFrame;
    const QPointer<AppRouter> router = m_router;
    const auto go = m_hooks.go;
    listenUntilEnd<GroupResult>(
        std::move(stream),
        [=](GroupResult result) {
            const GroupSheet shown = groupResultSheet(kind, result, *texts);
            // A stream can report more than once: leaving with pending and then success shows the
            // processing sheet, goes to the conversations and then shows the success sheet. A
            // successful member edit stays on the page.
            if (result == GroupResult::success && kind != GroupCommandKind::memberEdit) {
                const QString location = QStringLiteral("/conversations");
                // A set go hook takes precedence over the router. The router is held by a
                // QPointer, so if it has been destroyed the navigation is skipped and the sheet
                // still follows.
                if (go)
                    go(location);
                else if (router)
                    router->go(location);
                afterNextFrame([sheet, shown] { sheet(shown.text, shown.state); });
                return;
            }
            sheet(shown.text, shown.state);
        },
        [texts, sheet](std::exception_ptr error) {
            sheet(texts->groupDeletionError() + QStringLiteral(": ") + failureText(error), ActionResultState::failure);
        });
}

} // namespace mervanta

#include "moc_group_profile_state.cpp"
