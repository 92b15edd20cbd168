/*
 * Chooses where attachment views read from: sources set for tests win, then those of the open
 * session, otherwise nothing.
 */
#include "app/chats/files/engine/attachment_sources.h"

#include "api/attachments/attachment_progress_hub_calls.h"
#include "app/core/core_service.h"
#include "app/core/messaging_session.h"

namespace mervanta {

namespace {

std::optional<AttachmentSources>& sourcesForTest()
{
    static std::optional<AttachmentSources> sources;
    return sources;
}

} // namespace

std::optional<AttachmentSources> AttachmentSources::current()
{
    if (sourcesForTest())
        return sourcesForTest();
    MessagingSession* session = CoreService::instance().session();
    if (!session)
        return std::nullopt;
    const AttachmentProgressHub hub = session->attachmentProgressHub();
    // The two stream pointers are borrowed from the session and must not be used after it ends;
    // the hub handle is captured by value.
    return AttachmentSources{session->attachmentList(),
                             [hub](const QUuid& id) { return AttachmentProgressHubCalls::observe(hub, id); },
                             &session->downloadWorkerStream(), &session->uploadWorkerStream()};
}

void AttachmentSources::setForTest(std::optional<AttachmentSources> sources)
{
    sourcesForTest() = std::move(sources);
}

} // namespace mervanta
