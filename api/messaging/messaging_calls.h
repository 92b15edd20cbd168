#pragma once

#include "api/async/stream.h"
#include "api/contacts/contact_filter.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// The getters of the signed-in session: every other handle of the session
// comes from here. The session goes first, borrowed. Synchronous getters
// answer with a handle; stream getters yield a fresh snapshot at every
// change, a later one replacing the earlier.
class MessagingCalls {
public:
    static AttachmentProgressHub attachmentProgressHub(const Messaging& messaging); // 194
    static CalendarList calendarList(const Messaging& messaging);                   // 195
    // Contact-list snapshots of one filter.
    static Stream<ContactList> contactList(const Messaging& messaging, ContactFilter filter);
    static ContactResolver contactResolver(const Messaging& messaging);              // 197
    static Stream<ConversationList> conversationList(const Messaging& messaging);    // 198
    static Stream<EmailFolders> emailFolders(const Messaging& messaging);            // 200
    static Stream<GroupManager> groupManager(const Messaging& messaging);            // 202
    static Online online(const Messaging& messaging);                                // 204
    static Stream<PhoneState> phone(const Messaging& messaging);                     // 205
    static Player player(const Messaging& messaging);                                // 206
    static SettingsStorage settings(const Messaging& messaging);                     // 207
    static AttachmentWorker startDownloadAttachmentWorker(const Messaging& messaging); // 208
    static AttachmentWorker startUploadAttachmentWorker(const Messaging& messaging);   // 209
    static UserAliases userAliases(const Messaging& messaging);                      // 210
    static Stream<UserContact> userContact(const Messaging& messaging);              // 211
    // The video surface of the own camera (ownView true) or of the peer.
    static Stream<RenderWidget> videoCallView(const Messaging& messaging, bool ownView);
    static AttachmentList writeOnlyAttachmentList(const Messaging& messaging);       // 215
    static ContactList writeOnlyContactList(const Messaging& messaging);             // 216
    static ConversationList writeOnlyConversationList(const Messaging& messaging);   // 217
    static EmailFolders writeOnlyEmailFolders(const Messaging& messaging);           // 218
};

} // namespace mervanta
