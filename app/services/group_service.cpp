/*
 * Turns requests about groups into commands on the session's core and returns the stream of their
 * results. Where a command names members, their contacts are looked up one after another and the
 * command is sent once, at the end. Several commands in a row go through runGroupSteps, whose
 * state, a GroupRun, is shared by the runSteps coroutine and the cancel hook of the returned
 * stream. For each step readStep boils the events of the step's stream down to one StepEnd, and
 * that decides whether the run goes on.
 */
#include "app/services/group_service.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/async/stream_state.h"
#include "api/transport/port_registry.h"
#include "app/core/log_service.h"

namespace mervanta {

namespace {

void logGroupEvent(const QString& event, const OrderedJsonMap& details = {})
{
    LogService::instance().logEvent(event, LogCategory::group, std::nullopt, details);
}

// Takes the first contact the stream gives. The core is passed by value, so it lives on while the
// lookup is suspended.
QCoro::Task<Contact> contactOf(std::shared_ptr<ServiceCore> core, Uid uid)
{
    co_return co_await core->contactByUid(uid).first();
}

// How one step of a run ended.
struct StepEnd {
    // Cancelled is set by the cancel hook alone; the other kinds come from what the step's stream
    // did. Only Succeeded lets the run continue, and only Failed carries a failure.
    enum Kind { Succeeded, Stopped, EndedEarly, Failed, Cancelled } kind = Succeeded;
    std::exception_ptr failure;
};

// The state of one run of steps, shared by the coroutine that runs it and
// the cancellation of its stream.
struct GroupRun {
    std::shared_ptr<StreamState<GroupResult>> out = StreamState<GroupResult>::create();
    StreamSubscription current;
    // Set only while readStep waits, so that the cancel hook can wake it.
    std::shared_ptr<Completer<StepEnd>> stepEnd;
    // Covers the times when no step is being read: before the run starts and while a step is still
    // sending its command.
    bool cancelled = false;
};

QCoro::Task<StepEnd> readStep(Stream<GroupResult> stream, std::shared_ptr<GroupRun> run)
{
    auto end = Completer<StepEnd>::create();
    run->stepEnd = end;
    run->current = stream.listen(
        [run, end](GroupResult result) {
            // More results can arrive between the end of the step and the cancel below; without
            // this check they would leak into the run's stream.
            if (end->isCompleted())
                return;
            if (result == GroupResult::success) {
                end->complete({StepEnd::Succeeded, nullptr});
                return;
            }
            // A step's success is held back, because the run reports a single success of its own.
            // Pending followed by success passes on only the pending; pending followed by another
            // result passes on both and stops the run.
            run->out->addItem(result);
            if (result != GroupResult::pending)
                end->complete({StepEnd::Stopped, nullptr});
        },
        [end](std::exception_ptr failure) { end->complete({StepEnd::Failed, std::move(failure)}); },
        [end] { end->complete({StepEnd::EndedEarly, nullptr}); });
    StepEnd outcome = co_await end->wait();
    // A step that succeeded may have a stream that is still open, so it is cancelled before the
    // next step starts.
    run->current.cancel();
    run->stepEnd.reset();
    co_return outcome;
}

QCoro::Task<void> runSteps(QList<GroupService::GroupStep> steps, std::shared_ptr<GroupRun> run)
{
    // The list belongs to this coroutine's frame. A step that is itself a coroutine lambda reads
    // its captures from the object in the list, which must therefore outlive the wait.
    for (const GroupService::GroupStep& step : steps) {
        Stream<GroupResult> stream;
        try {
            stream = co_await step();
        } catch (...) {
            // After a cancel nobody listens any more, so the error is dropped.
            if (!run->cancelled)
                run->out->addError(std::current_exception());
            co_return;
        }
        // A cancel during the wait above found no stepEnd to complete; the flag is its only trace.
        if (run->cancelled)
            co_return; // the unread stream is cancelled as it goes
        const StepEnd end = co_await readStep(std::move(stream), run);
        switch (end.kind) {
        case StepEnd::Succeeded:
            continue;
        case StepEnd::Stopped:
            run->out->close();
            co_return;
        case StepEnd::EndedEarly:
            // The stream closed without a verdict, for instance after pending alone, so the caller
            // is given a final result in its place.
            run->out->addItem(GroupResult::invalidGroup);
            run->out->close();
            co_return;
        case StepEnd::Failed:
            run->out->addError(end.failure);
            co_return;
        case StepEnd::Cancelled:
            co_return;
        }
    }
    // Reached when no step ended the run, and also for an empty list. Two steps giving pending,
    // success and then success appear to the caller as pending, success.
    run->out->addItem(GroupResult::success);
    run->out->close();
}

} // namespace

GroupService::GroupService(std::shared_ptr<ServiceCore> core) : m_core(std::move(core)) {}

Stream<GroupResult> GroupService::runGroupSteps(QList<GroupStep> steps)
{
    auto run = std::make_shared<GroupRun>();
    // The run owns the stream state, which holds the hook; a strong pointer in the hook would
    // close a cycle and keep both alive.
    const std::weak_ptr<GroupRun> weak = run;
    run->out->setCancelHook([weak] {
        if (const auto cancelled = weak.lock()) {
            cancelled->cancelled = true;
            // A cancelled subscription brings no further event, so readStep would wait for ever
            // unless stepEnd is completed here as well.
            cancelled->current.cancel();
            if (const auto end = cancelled->stepEnd)
                end->complete({StepEnd::Cancelled, nullptr});
        }
    });
    // The caller listens to the stream right after getting it; starting at
    // the next turn lets a caller that drops it unheard send nothing.
    QMetaObject::invokeMethod(
        PortRegistry::threadContext(),
        [run, steps = std::move(steps)]() mutable {
            if (!run->cancelled)
                DetachedTask::start(runSteps(std::move(steps), run));
        },
        Qt::QueuedConnection);
    return Stream<GroupResult>(run->out);
}

QCoro::Task<Stream<CreateGroupResult>> GroupService::createGroup(QString name, QList<Uid> memberUids)
{
    // A copy of the pointer, so that the code after a lookup does not depend on this service still
    // existing.
    const std::shared_ptr<ServiceCore> core = m_core;
    logGroupEvent(QStringLiteral("group_created"),
                  {{QStringLiteral("groupName"), name}, {QStringLiteral("memberCount"), memberUids.size()}});
    const CreateGroup command = core->newCreateGroup(name);
    for (const Uid& uid : memberUids)
        core->addMember(command, co_await contactOf(core, uid), GroupPermission::user);
    co_return core->send(command);
}

Stream<GroupResult> GroupService::editGroupName(const Uid& groupUid, const QString& name)
{
    logGroupEvent(QStringLiteral("group_name_edited"), {{QStringLiteral("newName"), name}});
    return m_core->send(m_core->newChangeName(groupUid, name));
}

Stream<GroupResult> GroupService::editGroupProfilePicture(const Uid& groupUid, const AttachmentReady& picture)
{
    const ChangeProfilePicture command = m_core->newChangeProfilePicture(groupUid);
    m_core->setPicture(command, picture);
    return m_core->send(command);
}

QCoro::Task<Stream<GroupResult>> GroupService::updateGroupParticipantList(QList<Uid> addedUids, QList<Uid> removedUids,
                                                                         Uid groupUid)
{
    const std::shared_ptr<ServiceCore> core = m_core;
    logGroupEvent(QStringLiteral("group_members_updated"),
                  {{QStringLiteral("added"), addedUids.size()}, {QStringLiteral("removed"), removedUids.size()}});
    // Additions and removals share one command, additions first. A lookup that throws leaves
    // before send(), so no part of the edit goes out.
    const EditMembers command = core->newEditMembers(groupUid);
    for (const Uid& uid : addedUids)
        core->addOrChange(command, co_await contactOf(core, uid), GroupPermission::user);
    for (const Uid& uid : removedUids)
        core->remove(command, co_await contactOf(core, uid));
    co_return core->send(command);
}

QCoro::Task<Stream<GroupResult>> GroupService::removeFromGroup(Uid groupUid, Uid memberUid)
{
    const std::shared_ptr<ServiceCore> core = m_core;
    logGroupEvent(QStringLiteral("member_removed"));
    const EditMembers command = core->newEditMembers(groupUid);
    core->remove(command, co_await contactOf(core, memberUid));
    co_return core->send(command);
}

Stream<GroupResult> GroupService::leaveGroup(const Uid& groupUid)
{
    logGroupEvent(QStringLiteral("group_left"));
    return m_core->send(m_core->newLeaveGroup(groupUid));
}

Stream<GroupResult> GroupService::deleteGroup(const Uid& groupUid, const QList<Uid>& memberUids)
{
    const std::shared_ptr<ServiceCore> core = m_core;
    // Read before the run is set up, so a failure here leaves deleteGroup directly and not through
    // the returned stream.
    const Uid user = core->userUid();
    QList<Uid> others;
    // With members A, U and B and the user U, the others are A and B.
    for (const Uid& uid : memberUids)
        if (!(uid == user))
            others << uid;
    logGroupEvent(QStringLiteral("group_deleted"), {{QStringLiteral("memberCount"), memberUids.size()}});

    // Captures by value, because the step runs at a later turn, when this function has returned.
    const GroupStep removeOthers = [core, groupUid, others]() -> QCoro::Task<Stream<GroupResult>> {
        const EditMembers command = core->newEditMembers(groupUid);
        for (const Uid& uid : others)
            core->remove(command, co_await contactOf(core, uid));
        co_return core->send(command);
    };
    // Comes second because it runs only after the removal succeeded; if that fails, the user has
    // not left the group. The step keeps its own service, and through it the core.
    const GroupStep leave = [service = GroupService(core), groupUid]() mutable -> QCoro::Task<Stream<GroupResult>> {
        co_return service.leaveGroup(groupUid);
    };
    return runGroupSteps({removeOthers, leave});
}

} // namespace mervanta
