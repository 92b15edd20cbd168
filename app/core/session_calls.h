#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/attachments/image.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "api/messaging/online_state.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace mervanta {

// The core operations with which a signed-in session is opened and followed.
// Each member starts out as the binding of that operation; tests may put
// their own in place of those the core under test does not serve.
struct SessionCalls {
    std::function<AttachmentWorker(const Messaging&)> startDownloadAttachmentWorker;
    std::function<AttachmentWorker(const Messaging&)> startUploadAttachmentWorker;
    std::function<AttachmentProgressHub(const Messaging&)> attachmentProgressHub;
    std::function<Stream<UserContact>(const Messaging&)> userContact;
    std::function<Stream<GroupManager>(const Messaging&)> groupManager;
    std::function<SettingsStorage(const Messaging&)> settings;
    std::function<ConversationList(const Messaging&)> writeOnlyConversationList;
    std::function<ContactList(const Messaging&)> writeOnlyContactList;
    std::function<Stream<ConversationList>(const Messaging&)> conversationList;
    std::function<AttachmentList(const Messaging&)> writeOnlyAttachmentList;
    std::function<Online(const Messaging&)> online;
    std::function<Uid(const UserContact&)> userUid;
    std::function<Stream<AttachmentWorkerState>(const AttachmentWorker&)> workerStates;
    std::function<Stream<OnlineState>(const Online&)> onlineStates;
    std::function<int64_t(const ConversationList&)> unreadTotal;
    std::function<Stream<std::optional<Image>>(const ContactList&, const Uid&, uint32_t, uint32_t)> thumbnailByUid;

    // Every member bound to the core library.
    static SessionCalls bindings();
};

} // namespace mervanta
