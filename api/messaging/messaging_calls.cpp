#include "api/messaging/messaging_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

AttachmentProgressHub MessagingCalls::attachmentProgressHub(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentProgressHub>(194, messaging);
}

CalendarList MessagingCalls::calendarList(const Messaging& messaging)
{
    return CoreCalls::sync<CalendarList>(195, messaging);
}

Stream<ContactList> MessagingCalls::contactList(const Messaging& messaging, ContactFilter filter)
{
    return CoreCalls::stream<ContactList>(196, messaging, filter);
}

ContactResolver MessagingCalls::contactResolver(const Messaging& messaging)
{
    return CoreCalls::sync<ContactResolver>(197, messaging);
}

Stream<ConversationList> MessagingCalls::conversationList(const Messaging& messaging)
{
    return CoreCalls::stream<ConversationList>(198, messaging);
}

Stream<EmailFolders> MessagingCalls::emailFolders(const Messaging& messaging)
{
    return CoreCalls::stream<EmailFolders>(200, messaging);
}

Stream<GroupManager> MessagingCalls::groupManager(const Messaging& messaging)
{
    return CoreCalls::stream<GroupManager>(202, messaging);
}

Online MessagingCalls::online(const Messaging& messaging)
{
    return CoreCalls::sync<Online>(204, messaging);
}

Stream<PhoneState> MessagingCalls::phone(const Messaging& messaging)
{
    return CoreCalls::stream<PhoneState>(205, messaging);
}

Player MessagingCalls::player(const Messaging& messaging)
{
    return CoreCalls::sync<Player>(206, messaging);
}

SettingsStorage MessagingCalls::settings(const Messaging& messaging)
{
    return CoreCalls::sync<SettingsStorage>(207, messaging);
}

AttachmentWorker MessagingCalls::startDownloadAttachmentWorker(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentWorker>(208, messaging);
}

AttachmentWorker MessagingCalls::startUploadAttachmentWorker(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentWorker>(209, messaging);
}

UserAliases MessagingCalls::userAliases(const Messaging& messaging)
{
    return CoreCalls::sync<UserAliases>(210, messaging);
}

Stream<UserContact> MessagingCalls::userContact(const Messaging& messaging)
{
    return CoreCalls::stream<UserContact>(211, messaging);
}

Stream<RenderWidget> MessagingCalls::videoCallView(const Messaging& messaging, bool ownView)
{
    return CoreCalls::stream<RenderWidget>(214, messaging, ownView);
}

AttachmentList MessagingCalls::writeOnlyAttachmentList(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentList>(215, messaging);
}

ContactList MessagingCalls::writeOnlyContactList(const Messaging& messaging)
{
    return CoreCalls::sync<ContactList>(216, messaging);
}

ConversationList MessagingCalls::writeOnlyConversationList(const Messaging& messaging)
{
    return CoreCalls::sync<ConversationList>(217, messaging);
}

EmailFolders MessagingCalls::writeOnlyEmailFolders(const Messaging& messaging)
{
    return CoreCalls::sync<EmailFolders>(218, messaging);
}

} // namespace mervanta
