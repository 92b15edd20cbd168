/*
 * Drives group creation: the typed name and the picked participants go to the create hook, and the
 * stream it returns decides between further waiting, a result sheet and navigation to the new
 * group. The picker, the creation, the contact fetch and the sheets are reached through m_hooks.
 * Coroutines that wait on them hold a QPointer to the state and check it afterwards. Two flags
 * gate the command, m_creating while one runs and m_created after a success, and views learn of
 * both through creatingChanged.
 */
#include "app/contacts/states/create_group_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app_localizations.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/group_service.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/picker_share_view.h"
#include "app/widgets/show_action_results.h"

namespace mervanta {

namespace {

void logCreateGroupEvent(const QString& event)
{
    LogService::instance().logEvent(event, LogCategory::group, QStringLiteral("create_group"));
}

// Texts that do not parse as a uid are left out, so the result can be shorter than the list; the
// order stays. A, a bad text and B give A and B.
QList<Uid> uidsOf(const ParticipantList& list)
{
    QList<Uid> uids;
    for (const QString& text : list.uids()) {
        if (const std::optional<Uid> uid = Uid::parse(text))
            uids << *uid;
    }
    return uids;
}

} // namespace

CreateGroupState::CreateGroupState(QObject* parent) : QObject(parent), m_members(new ParticipantList(this))
{
    // The lambda awaits instead of returning the inner task: the temporary GroupService lives
    // until the await is over, so it outlasts the whole call.
    m_hooks.create = [](QString name, QList<Uid> members) -> QCoro::Task<Stream<CreateGroupResult>> {
        co_return co_await GroupService(BindingServiceCore::ofCoreService()).createGroup(name, members);
    };
    m_hooks.fetchGroup = [](Uid group) -> QCoro::Task<void> {
        co_await BindingServiceCore::ofCoreService()->contactByUid(group).first();
    };
    m_hooks.pick = [this](QPointer<ParticipantList> list) {
        return PickerShareView::pickInto(m_router, std::move(list), 0, true);
    };
    m_hooks.sheet = [](const QString& text, ActionResultState state) { showActionResults(text, state); };
    connect(m_members, &ParticipantList::uidsChanged, this, &CreateGroupState::membersChanged);
}

CreateGroupState::~CreateGroupState() = default;

void CreateGroupState::setGroupName(const QString& name)
{
    if (name == m_groupName)
        return;
    m_groupName = name;
    emit groupNameChanged();
}

QString CreateGroupState::initial() const
{
    if (m_groupName.isEmpty())
        return {};
    // A letter outside the basic plane is two UTF-16 units.
    const qsizetype length = m_groupName.at(0).isHighSurrogate() && m_groupName.size() > 1 ? 2 : 1;
    // "team" has length 1 and gives "T"; a name opening with an emoji has length 2, which keeps
    // the surrogate pair whole.
    return m_groupName.left(length).toUpper();
}

void CreateGroupState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

void CreateGroupState::selectParticipants()
{
    DetachedTask::start(runSelect());
}

QCoro::Task<void> CreateGroupState::runSelect()
{
    QPointer<CreateGroupState> self(this);
    logCreateGroupEvent(QStringLiteral("select_participants_opened"));
    // The picker edits m_members in place, so this copy is what an abandoned selection goes back
    // to.
    const QStringList before = m_members->uids();
    const std::optional<bool> changed = co_await m_hooks.pick(QPointer<ParticipantList>(m_members));
    if (!self)
        co_return;
    if (changed.value_or(false)) {
        self->m_membersChosen = true;
        emit self->membersChanged();
    } else {
        // Left by back, or Done without a change: the list as it was.
        self->m_members->setUids(before);
    }
}

void CreateGroupState::create()
{
    if (!canCreate())
        return;
    logCreateGroupEvent(QStringLiteral("group_creation_requested"));
    // The flag goes up before the coroutine starts, so a second call is turned away by canCreate.
    setCreating(true);
    DetachedTask::start(runCreate());
}

QCoro::Task<void> CreateGroupState::runCreate()
{
    QPointer<CreateGroupState> self(this);
    // Name and members are copied before the wait; typing on in the field does not alter the
    // running request.
    const QString name = m_groupName;
    const QList<Uid> members = uidsOf(*m_members);
    std::optional<Stream<CreateGroupResult>> stream;
    QString failure;
    try {
        stream = co_await m_hooks.create(name, members);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // An empty stream means the create hook threw; the catch block kept the text, which is
    // reported once the state is known to be alive.
    if (!stream) {
        self->setCreating(false);
        self->handleError(failure);
        co_return;
    }
    self->m_results = stream->listen(
        [self](CreateGroupResult result) {
            // Pending leaves m_creating set, so the button stays off until a final result or an
            // error.
            if (!self || result.result == GroupResult::pending)
                return;
            // A created group stays created: the button stays off while the
            // screen goes to the group's profile, so a key that still
            // reaches it creates no second group.
            if (result.result == GroupResult::success && result.uid)
                self->m_created = true;
            // m_created has no signal of its own and must be set before this: creatingChanged
            // makes views read canCreate again, which after a success is then already false.
            self->setCreating(false);
            self->handleResult(result);
        },
        [self](std::exception_ptr error) {
            if (!self)
                return;
            self->setCreating(false);
            self->handleError(failureText(error));
        });
}

void CreateGroupState::setCreating(bool creating)
{
    if (creating == m_creating)
        return;
    m_creating = creating;
    emit creatingChanged();
}

void CreateGroupState::handleResult(const CreateGroupResult& result)
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    switch (result.result) {
    case GroupResult::success: {
        if (!result.uid)
            break;
        const Uid group = *result.uid;
        QPointer<CreateGroupState> self(this);
        auto sheet = m_hooks.sheet;
        // The coroutine gets what it needs as parameters, which are copied into its frame.
        // Captures would live in the temporary lambda and be gone once it suspends. The sheet and
        // texts also stay usable if navigate destroys the state.
        DetachedTask::start([](QPointer<CreateGroupState> self, Uid group, auto fetch, auto sheet,
                               std::shared_ptr<const AppLocalizations> texts) -> QCoro::Task<void> {
            co_await fetch(group);
            if (!self)
                co_return;
            emit self->navigate(QStringLiteral("/conversations/") + group.toString() + QStringLiteral("/profile"));
            sheet(texts->groupCreationSuccess(), ActionResultState::success);
        }(self, group, m_hooks.fetchGroup, sheet, texts));
        break;
    }
    case GroupResult::groupSupportDisabled:
        m_hooks.sheet(texts->groupCreationSupportDisabled(), ActionResultState::failure);
        break;
    case GroupResult::invalidGroup:
    case GroupResult::notAMember:
    case GroupResult::pending:
        m_hooks.sheet(texts->unknownState(), ActionResultState::failure);
        break;
    }
}

void CreateGroupState::handleError(const QString& error)
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    m_hooks.sheet(texts->groupCreationError() + QStringLiteral(": ") + error, ActionResultState::failure);
}

} // namespace mervanta

#include "moc_create_group_state.cpp"
