/*
 * Fetches the parts of the messaging core from one Messaging handle, which goes first in each
 * call. Parts requested through CoreCalls::sync come back directly, and those requested through
 * CoreCalls::stream arrive as items of a Stream. The handles obtained here are what other call
 * classes take as their first argument, such as ContactResolver for ContactResolverCalls::resolve.
 * Nothing is cached here: asking twice makes two calls.
 */
#include "api/messaging/messaging_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

AttachmentProgressHub MessagingCalls::attachmentProgressHub(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentProgressHub>(fn::Messaging_attachmentProgressHub, messaging);
}

CalendarList MessagingCalls::calendarList(const Messaging& messaging)
{
    return CoreCalls::sync<CalendarList>(fn::Messaging_calendarList, messaging);
}

// The filter is part of the request, so a different filter needs a new call and a new stream.
Stream<ContactList> MessagingCalls::contactList(const Messaging& messaging, ContactFilter filter)
{
    return CoreCalls::stream<ContactList>(fn::Messaging_contactList, messaging, filter);
}

ContactResolver MessagingCalls::contactResolver(const Messaging& messaging)
{
    return CoreCalls::sync<ContactResolver>(fn::Messaging_contactResolver, messaging);
}

Stream<ConversationList> MessagingCalls::conversationList(const Messaging& messaging)
{
    return CoreCalls::stream<ConversationList>(fn::Messaging_conversationList, messaging);
}

// Items are snapshots of the folder list, meant for EmailFoldersCalls::length and getByIndex.
// Other mail operations take the handle from writeOnlyEmailFolders.
Stream<EmailFolders> MessagingCalls::emailFolders(const Messaging& messaging)
{
    return CoreCalls::stream<EmailFolders>(fn::Messaging_emailFolders, messaging);
}

Stream<GroupManager> MessagingCalls::groupManager(const Messaging& messaging)
{
    return CoreCalls::stream<GroupManager>(fn::Messaging_groupManager, messaging);
}

Online MessagingCalls::online(const Messaging& messaging)
{
    return CoreCalls::sync<Online>(fn::Messaging_online, messaging);
}

Stream<PhoneState> MessagingCalls::phone(const Messaging& messaging)
{
    return CoreCalls::stream<PhoneState>(fn::Messaging_phone, messaging);
}

Player MessagingCalls::player(const Messaging& messaging)
{
    return CoreCalls::sync<Player>(fn::Messaging_player, messaging);
}

SettingsStorage MessagingCalls::settings(const Messaging& messaging)
{
    return CoreCalls::sync<SettingsStorage>(fn::Messaging_settings, messaging);
}

// The download and upload workers share one type, so the compiler cannot tell them apart; only the
// function constant decides which one is started.
AttachmentWorker MessagingCalls::startDownloadAttachmentWorker(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentWorker>(fn::Messaging_startDownloadAttachmentWorker, messaging);
}

AttachmentWorker MessagingCalls::startUploadAttachmentWorker(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentWorker>(fn::Messaging_startUploadAttachmentWorker, messaging);
}

UserAliases MessagingCalls::userAliases(const Messaging& messaging)
{
    return CoreCalls::sync<UserAliases>(fn::Messaging_userAliases, messaging);
}

Stream<UserContact> MessagingCalls::userContact(const Messaging& messaging)
{
    return CoreCalls::stream<UserContact>(fn::Messaging_userContact, messaging);
}

// `ownView` is passed on as given and selects the view within a single core function.
Stream<RenderWidget> MessagingCalls::videoCallView(const Messaging& messaging, bool ownView)
{
    return CoreCalls::stream<RenderWidget>(fn::Messaging_videoCallView, messaging, ownView);
}

AttachmentList MessagingCalls::writeOnlyAttachmentList(const Messaging& messaging)
{
    return CoreCalls::sync<AttachmentList>(fn::Messaging_writeOnlyAttachmentList, messaging);
}

// Gives the same type as contactList, but directly and without a filter, so a caller need not wait
// for a stream item.
ContactList MessagingCalls::writeOnlyContactList(const Messaging& messaging)
{
    return CoreCalls::sync<ContactList>(fn::Messaging_writeOnlyContactList, messaging);
}

ConversationList MessagingCalls::writeOnlyConversationList(const Messaging& messaging)
{
    return CoreCalls::sync<ConversationList>(fn::Messaging_writeOnlyConversationList, messaging);
}

// Returns the store directly, so operations such as addFolder or setFolder can be called without
// first following the emailFolders stream.
EmailFolders MessagingCalls::writeOnlyEmailFolders(const Messaging& messaging)
{
    return CoreCalls::sync<EmailFolders>(fn::Messaging_writeOnlyEmailFolders, messaging);
}

} // namespace mervanta
