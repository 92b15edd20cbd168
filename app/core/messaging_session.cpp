/*
 * Opens and tears down the handles of one sign-in. open() fills three process-wide slots, waits
 * for the first own contact and then the first group manager, and only after that builds the
 * session around them; dispose() cancels the subscriptions and empties the slots. The session
 * keeps its own copy of the progress hub handle, and the worker stream factories capture their own
 * worker handles, so neither reads the slots again later.
 */
#include "app/core/messaging_session.h"

#include "api/errors/state_error.h"

namespace mervanta {

namespace {

std::optional<AttachmentWorker> s_downloadWorker;
std::optional<AttachmentWorker> s_uploadWorker;
std::optional<AttachmentProgressHub> s_progressHub;

} // namespace

QCoro::Task<std::unique_ptr<MessagingSession>> MessagingSession::open(Messaging messaging, SessionCalls calls)
{
    s_downloadWorker = calls.startDownloadAttachmentWorker(messaging);
    s_uploadWorker = calls.startUploadAttachmentWorker(messaging);
    s_progressHub = calls.attachmentProgressHub(messaging);

    auto userContacts = calls.userContact(messaging);
    const QCoro::Task<UserContact> firstUserContact = userContacts.first();
    const UserContact userContact = co_await firstUserContact;
    auto groupManagers = calls.groupManager(messaging);
    const QCoro::Task<GroupManager> firstGroupManager = groupManagers.first();
    const GroupManager groupManager = co_await firstGroupManager;

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<MessagingSession> session(new MessagingSession);
    session->m_settingsStorage = calls.settings(messaging);
    session->m_conversationList = calls.writeOnlyConversationList(messaging);
    session->m_contactList = calls.writeOnlyContactList(messaging);
    // The factory captures copies of the calls and the handle because it can run long after open()
    // has returned.
    session->m_conversationListStream
        = SharedStream<ConversationList>([calls, messaging] { return calls.conversationList(messaging); });
    session->m_groupManager = groupManager;
    session->m_attachmentList = calls.writeOnlyAttachmentList(messaging);
    session->m_attachmentProgressHub = *s_progressHub;
    session->m_userUid = calls.userUid(userContact);
    const AttachmentWorker download = *s_downloadWorker;
    const AttachmentWorker upload = *s_uploadWorker;
    session->m_downloadWorkerStream
        = SharedStream<AttachmentWorkerState>([calls, download] { return calls.workerStates(download); });
    session->m_uploadWorkerStream
        = SharedStream<AttachmentWorkerState>([calls, upload] { return calls.workerStates(upload); });
    session->m_online = calls.online(messaging);
    // Moved last, since the getters and the captures above still read `calls`.
    session->m_calls = std::move(calls);
    co_return session;
}

void MessagingSession::addSubscription(StreamSubscription subscription)
{
    // Appending could reallocate the vector while dispose() iterates over it, for example when
    // cancelling one subscription runs code that adds another.
    if (m_disposing)
        throw StateError(QStringLiteral("Concurrent modification during iteration of the session's subscriptions"));
    m_subscriptions.push_back(std::move(subscription));
}

void MessagingSession::dispose()
{
    m_disposing = true;
    for (StreamSubscription& subscription : m_subscriptions)
        subscription.cancel();
    m_disposing = false;
    // Emptied so that a second dispose() finds no subscription to cancel again.
    m_subscriptions.clear();
    for (auto& [key, entry] : m_thumbnails) {
        if (entry.subscription) {
            entry.subscription->cancel();
            entry.subscription.reset();
        }
    }
    s_downloadWorker.reset();
    s_uploadWorker.reset();
    s_progressHub.reset();
    m_thumbnails.clear();
}

const std::optional<AttachmentWorker>& MessagingSession::downloadWorker()
{
    return s_downloadWorker;
}

const std::optional<AttachmentWorker>& MessagingSession::uploadWorker()
{
    return s_uploadWorker;
}

const std::optional<AttachmentProgressHub>& MessagingSession::progressHub()
{
    return s_progressHub;
}

} // namespace mervanta
