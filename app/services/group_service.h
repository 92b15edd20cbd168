#pragma once

#include "app/services/service_core.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

// Creating, renaming and deleting groups, changing their members and
// picture, and leaving them, through the session's group manager. Members
// are always added with the permission user. Holds no state of its own.
class GroupService {
public:
    // One command of a run: sends it and gives its stream of results.
    using GroupStep = std::function<QCoro::Task<Stream<GroupResult>>()>;

    explicit GroupService(std::shared_ptr<ServiceCore> core);

    QCoro::Task<Stream<CreateGroupResult>> createGroup(QString name, QList<Uid> memberUids);
    Stream<GroupResult> editGroupName(const Uid& groupUid, const QString& name);
    Stream<GroupResult> editGroupProfilePicture(const Uid& groupUid, const AttachmentReady& picture);
    QCoro::Task<Stream<GroupResult>> updateGroupParticipantList(QList<Uid> addedUids, QList<Uid> removedUids,
                                                               Uid groupUid);
    QCoro::Task<Stream<GroupResult>> removeFromGroup(Uid groupUid, Uid memberUid);
    Stream<GroupResult> leaveGroup(const Uid& groupUid);
    // Removes every member other than the user (one member edit, sent also
    // when nobody is left to remove), then leaves the group.
    Stream<GroupResult> deleteGroup(const Uid& groupUid, const QList<Uid>& memberUids);

    // Runs the steps one after another. pending results are passed on; a
    // step's success ends that step (its stream is cancelled) and the next
    // one begins; any other result is passed on and ends the run, as does a
    // step's error (passed on as the stream's error) and a step stream that
    // ends early (invalidGroup). After the last step one success is passed
    // on. The run starts at the next turn of the event loop unless the
    // stream was dropped before; cancelling it cancels the current step and
    // runs no further one.
    static Stream<GroupResult> runGroupSteps(QList<GroupStep> steps);

private:
    std::shared_ptr<ServiceCore> m_core;
};

} // namespace mervanta
