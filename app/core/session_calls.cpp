/*
 * Fills a table of callable slots with the core library's own functions. The table is returned by
 * value, so replacing a slot in one copy leaves other copies as they were.
 */
#include "app/core/session_calls.h"

#include "api/attachments/attachment_worker_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/online_calls.h"

namespace mervanta {

SessionCalls SessionCalls::bindings()
{
    // Slots start empty, and calling an empty std::function throws std::bad_function_call, so a
    // member added to the struct needs its line here.
    SessionCalls calls;
    calls.startDownloadAttachmentWorker = &MessagingCalls::startDownloadAttachmentWorker;
    calls.startUploadAttachmentWorker = &MessagingCalls::startUploadAttachmentWorker;
    calls.attachmentProgressHub = &MessagingCalls::attachmentProgressHub;
    calls.userContact = &MessagingCalls::userContact;
    calls.groupManager = &MessagingCalls::groupManager;
    calls.settings = &MessagingCalls::settings;
    calls.writeOnlyConversationList = &MessagingCalls::writeOnlyConversationList;
    calls.writeOnlyContactList = &MessagingCalls::writeOnlyContactList;
    calls.conversationList = &MessagingCalls::conversationList;
    calls.writeOnlyAttachmentList = &MessagingCalls::writeOnlyAttachmentList;
    calls.online = &MessagingCalls::online;
    // The slots from here on take handles that the ones above yield: workerStates, for example,
    // follows a worker from either start call.
    calls.userUid = &UserContactCalls::uid;
    calls.workerStates = &AttachmentWorkerCalls::getStream;
    calls.onlineStates = &OnlineCalls::getStream;
    calls.unreadTotal = &ConversationListCalls::unreadTotal;
    calls.thumbnailByUid = &ContactListCalls::thumbnailByUid;
    return calls;
}

} // namespace mervanta
