// First: its record hashes must not see the qHash overload of Uid, which
// would hide the ones of plain numbers.
#include "api/app/app.h"

#include "app/services/binding_service_core.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/state_error.h"
#include "api/groups/change_name_calls.h"
#include "api/groups/change_profile_picture_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/groups/edit_members_calls.h"
#include "api/groups/leave_group_calls.h"
#include "api/messaging/contact_resolver_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"

namespace mervanta {

namespace {

// Gives the messaging of the open session or throws StateError, for the operations that get a new
// stream from it: resolve, contacts and conversations. The other operations that depend on the
// session take their handles from m_session instead.
Messaging openMessaging()
{
    std::optional<Messaging> messaging = App::messaging();
    // Checked before the optional is dereferenced, so that without a session the caller gets the
    // exception from the call itself, before there is a stream to wait on.
    if (!messaging)
        throw StateError(QStringLiteral("No session is open"));
    return *messaging;
}

} // namespace

// Keeps the two functions rather than their results. An operation that takes a session handle
// calls m_session again, so it works with what the function gives at that moment.
BindingServiceCore::BindingServiceCore(std::function<SessionHandles()> session, std::function<OnlineState()> onlineState)
    : m_session(std::move(session))
    , m_onlineState(std::move(onlineState))
{
}

std::shared_ptr<BindingServiceCore> BindingServiceCore::ofCoreService()
{
    // Both lambdas capture nothing and ask CoreService whenever they are called. The object can
    // therefore be made before a session opens, and goes on to use a later one.
    return std::make_shared<BindingServiceCore>(
        [] {
            // The pointer is null while no session is open. It is used only within this call;
            // callers get the handles in a record of their own.
            const MessagingSession* session = CoreService::instance().session();
            if (!session)
                throw StateError(QStringLiteral("No session is open"));
            // Aggregate initialisation goes by position, so these values must keep the order of
            // the fields in SessionHandles.
            return SessionHandles{session->userUid(), session->contactList(), session->conversationList(),
                                  session->groupManager()};
        },
        [] { return CoreService::instance().onlineState(); });
}

Uid BindingServiceCore::userUid()
{
    return m_session().userUid;
}

OnlineState BindingServiceCore::onlineState()
{
    // Goes past m_session, so asking for the state does not run the check for an open session.
    return m_onlineState();
}

QString BindingServiceCore::text(const Uid& uid)
{
    return uid.toString();
}

Stream<ResolveResult> BindingServiceCore::resolve(const QString& alias)
{
    return ContactResolverCalls::resolve(MessagingCalls::contactResolver(openMessaging()), alias);
}

Stream<Contact> BindingServiceCore::contactByUid(const Uid& uid)
{
    return ContactListCalls::getByUid(m_session().contactList, uid);
}

Stream<Done> BindingServiceCore::addContact(const Uid& uid, const QList<QString>& aliases)
{
    return ContactListCalls::addContact(m_session().contactList, uid, aliases);
}

Stream<ContactList> BindingServiceCore::contacts()
{
    // The filter limits the list to contacts. ContactService's search for an existing contact
    // relies on this, as it compares uids without looking at what kind of entry it has.
    return MessagingCalls::contactList(openMessaging(), ContactFilter::contact);
}

int64_t BindingServiceCore::length(const ContactList& snapshot)
{
    // Asks the snapshot handed in, not the session's list, so that the length fits the indexes
    // passed to contactAt with the same snapshot: for a length of 3 these are 0, 1 and 2.
    return ContactListCalls::length(snapshot);
}

Stream<Contact> BindingServiceCore::contactAt(const ContactList& snapshot, int64_t index)
{
    return ContactListCalls::get(snapshot, index);
}

Uid BindingServiceCore::uid(const Contact& contact)
{
    return ContactCalls::uid(contact);
}

QString BindingServiceCore::display(const Contact& contact)
{
    return ContactCalls::display(contact);
}

Stream<Conversation> BindingServiceCore::conversationByUid(const Uid& uid)
{
    // Looks in the session's write-only list, for callers that have just a uid. The overload with
    // a snapshot looks in the list it is given.
    return ConversationListCalls::writeOnlyByUid(m_session().conversationList, uid);
}

Stream<Done> BindingServiceCore::sendContact(const Conversation& conversation, const Contact& contact)
{
    return ConversationCalls::sendContact(conversation, contact, std::nullopt);
}

Stream<ConversationList> BindingServiceCore::conversations()
{
    return MessagingCalls::conversationList(openMessaging());
}

int64_t BindingServiceCore::length(const ConversationList& snapshot)
{
    return ConversationListCalls::length(snapshot);
}

std::optional<ConversationListEntry> BindingServiceCore::entryAt(const ConversationList& snapshot, int64_t index)
{
    // The result can be empty, so callers test it before use, as markAllRead does.
    return ConversationListCalls::get(snapshot, index);
}

Stream<Conversation> BindingServiceCore::conversationByUid(const ConversationList& snapshot, const Uid& uid)
{
    return ConversationListCalls::writeOnlyByUid(snapshot, uid);
}

Stream<Done> BindingServiceCore::setLastReadForward(const Conversation& conversation, const QUuid& itemId)
{
    return ConversationCalls::setLastReadForward(conversation, itemId);
}

CreateGroup BindingServiceCore::newCreateGroup(const QString& name)
{
    // The group commands share one pattern: create, fill where there is something to fill, then
    // send. Creating and filling need no session.
    return CreateGroupCalls::create(name);
}

void BindingServiceCore::addMember(const CreateGroup& command, const Contact& contact, GroupPermission permission)
{
    CreateGroupCalls::addMember(command, contact, permission);
}

Stream<CreateGroupResult> BindingServiceCore::send(const CreateGroup& command)
{
    // The group manager is fetched here and not at creation, so the command goes out through the
    // session open at this moment, and a failure of m_session reaches the caller directly.
    return CreateGroupCalls::send(command, m_session().groupManager);
}

ChangeName BindingServiceCore::newChangeName(const Uid& group, const QString& name)
{
    return ChangeNameCalls::create(group, name);
}

Stream<GroupResult> BindingServiceCore::send(const ChangeName& command)
{
    return ChangeNameCalls::send(command, m_session().groupManager);
}

ChangeProfilePicture BindingServiceCore::newChangeProfilePicture(const Uid& group)
{
    // The new command knows just the group; the picture is put in with setPicture before send.
    return ChangeProfilePictureCalls::create(group);
}

void BindingServiceCore::setPicture(const ChangeProfilePicture& command, const AttachmentReady& picture)
{
    ChangeProfilePictureCalls::setPicture(command, picture);
}

Stream<GroupResult> BindingServiceCore::send(const ChangeProfilePicture& command)
{
    return ChangeProfilePictureCalls::send(command, m_session().groupManager);
}

EditMembers BindingServiceCore::newEditMembers(const Uid& group)
{
    return EditMembersCalls::create(group);
}

void BindingServiceCore::addOrChange(const EditMembers& command, const Contact& contact, GroupPermission permission)
{
    // The group manager takes no part here; it gets the changes with the command in send.
    EditMembersCalls::addOrChange(command, contact, permission);
}

void BindingServiceCore::remove(const EditMembers& command, const Contact& contact)
{
    EditMembersCalls::remove(command, contact);
}

Stream<GroupResult> BindingServiceCore::send(const EditMembers& command)
{
    return EditMembersCalls::send(command, m_session().groupManager);
}

LeaveGroup BindingServiceCore::newLeaveGroup(const Uid& group)
{
    // The group is the only input, so this command can go to send without a filling step.
    return LeaveGroupCalls::create(group);
}

Stream<GroupResult> BindingServiceCore::send(const LeaveGroup& command)
{
    return LeaveGroupCalls::send(command, m_session().groupManager);
}

} // namespace mervanta
