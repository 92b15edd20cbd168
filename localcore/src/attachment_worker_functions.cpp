/*
 * Serves the calls that start the attachment workers and stream their state and progress to the
 * application. A start call takes the session from the messaging object, requires it to be open,
 * has its unfinished transfers queued and answers with a handle that pairs the session with a
 * direction. The stream calls register a callback with Session::follow under the topics that
 * AttachmentTransfers and AttachmentStore name. The callback reads the current state afresh, so an
 * item is a complete snapshot and not a difference from the one before.
 */
#include "attachment_worker_functions.h"

#include "attachment_objects.h"
#include "attachment_store.h"
#include "attachment_transfers.h"
#include "call.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

// Resuming works for the whole session and not for one direction, so starting either worker queues
// unfinished uploads and downloads alike. The direction only decides what the returned handle
// reports on.
void startWorker(Call& call, AttachmentRecord::Direction direction)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    AttachmentTransfers::instance().resume(session);
    AttachmentWorkerObject::writeNew(call, std::make_shared<AttachmentWorkerHandle>(AttachmentWorkerHandle{session, direction}));
}

} // namespace

void AttachmentWorkerFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::AttachmentProgressHub_observe, &AttachmentWorkerFunctions::observe},
        {fn::AttachmentWorker_getStream, &AttachmentWorkerFunctions::getStream},
        {fn::Messaging_attachmentProgressHub, &AttachmentWorkerFunctions::progressHub},
        {fn::Messaging_startDownloadAttachmentWorker, &AttachmentWorkerFunctions::startDownloadWorker},
        {fn::Messaging_startUploadAttachmentWorker, &AttachmentWorkerFunctions::startUploadWorker},
    });
}

void AttachmentWorkerFunctions::progressHub(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    AttachmentProgressHubObject::writeNew(call, std::move(session));
}

void AttachmentWorkerFunctions::startDownloadWorker(Call& call)
{
    startWorker(call, AttachmentRecord::Direction::Download);
}

void AttachmentWorkerFunctions::startUploadWorker(Call& call)
{
    startWorker(call, AttachmentRecord::Direction::Upload);
}

void AttachmentWorkerFunctions::getStream(Call& call)
{
    const std::shared_ptr<AttachmentWorkerHandle> worker = AttachmentWorkerObject::readState(call);
    const std::shared_ptr<Session> session = worker->session;
    const AttachmentRecord::Direction direction = worker->direction;
    // Session and direction are captured by value, so the callback does not depend on the worker
    // handle or on this call's locals.
    session->follow(call.sink(), {AttachmentTransfers::workerTopic(direction)}, {}, [session, direction](StreamSink& sink) {
        const AttachmentTransfers::WorkerState state = AttachmentTransfers::instance().state(*session, direction);
        ByteWriter item = StreamSink::item();
        item.writeI64(state.finished);
        item.writeI64(state.queued);
        // The entries have no separators, so this count must match the number of entries written
        // after it.
        item.writeListCount(state.processing.size());
        for (const AttachmentTransfers::Entry& entry : state.processing) {
            item.writeI64(entry.transferred);
            item.writeI64(entry.total);
            item.writeDateTime(entry.etaMicros);
            item.writeUuid(entry.id.bytes());
            item.writeText(entry.fileName);
        }
        sink.postItem(item);
    });
}

void AttachmentWorkerFunctions::observe(Call& call)
{
    const std::shared_ptr<Session> session = AttachmentProgressHubObject::readState(call);
    const Uuid id(call.args().readUuid());
    // Both topics are needed: the first moves while bytes cross, the second tells of completion or
    // failure, when the transfer may have left the queue.
    session->follow(call.sink(), {AttachmentTransfers::progressTopic(id), AttachmentStore::topic(id)}, {},
                    [session, id](StreamSink& sink) {
                        std::optional<int32_t> thousandths = AttachmentTransfers::instance().thousandths(*session, id);
                        // A transfer that is not queued has no figure of its own, so the store
                        // decides: 1000 if it counts as complete, otherwise 0. While queued, 250
                        // means a quarter has crossed.
                        if (!thousandths)
                            thousandths = AttachmentStore::isTransferComplete(*session, id) ? 1000 : 0;
                        ByteWriter item = StreamSink::item();
                        item.writeI32(*thousandths);
                        sink.postItem(item);
                    });
}

} // namespace localcore
