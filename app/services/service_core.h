#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/groups/create_group_result.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"
#include "api/messaging/online_state.h"
#include "api/messaging/resolve_result.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace mervanta {

// The core operations that the contact, group and conversation services put
// together. Each one reaches the signed-in session (its own identifier, its
// write-only contact and conversation lists, its group manager) or
// App.messaging() when it is called, and fails when no session is open.
class ServiceCore {
public:
    virtual ~ServiceCore() = default;

    // The session's own identifier.
    virtual Uid userUid() = 0;
    // The online state the core library reported last.
    virtual OnlineState onlineState() = 0;
    // The text form of an identifier.
    virtual QString text(const Uid& uid) = 0;

    // Resolving an alias with the resolver of App.messaging().
    virtual Stream<ResolveResult> resolve(const QString& alias) = 0;
    // The contact of an identifier, on the session's write-only list.
    virtual Stream<Contact> contactByUid(const Uid& uid) = 0;
    virtual Stream<Done> addContact(const Uid& uid, const QList<QString>& aliases) = 0;
    // Snapshots of the contacts (not groups) of App.messaging().
    virtual Stream<ContactList> contacts() = 0;
    virtual int64_t length(const ContactList& snapshot) = 0;
    virtual Stream<Contact> contactAt(const ContactList& snapshot, int64_t index) = 0;
    virtual Uid uid(const Contact& contact) = 0;
    virtual QString display(const Contact& contact) = 0;

    // The conversation of a contact or group, on the session's write-only
    // list.
    virtual Stream<Conversation> conversationByUid(const Uid& uid) = 0;
    virtual Stream<Done> sendContact(const Conversation& conversation, const Contact& contact) = 0;
    // Snapshots of the conversation list of App.messaging().
    virtual Stream<ConversationList> conversations() = 0;
    virtual int64_t length(const ConversationList& snapshot) = 0;
    virtual std::optional<ConversationListEntry> entryAt(const ConversationList& snapshot, int64_t index) = 0;
    virtual Stream<Conversation> conversationByUid(const ConversationList& snapshot, const Uid& uid) = 0;
    virtual Stream<Done> setLastReadForward(const Conversation& conversation, const QUuid& itemId) = 0;

    // Group commands, sent to the session's group manager.
    virtual CreateGroup newCreateGroup(const QString& name) = 0;
    virtual void addMember(const CreateGroup& command, const Contact& contact, GroupPermission permission) = 0;
    virtual Stream<CreateGroupResult> send(const CreateGroup& command) = 0;
    virtual ChangeName newChangeName(const Uid& group, const QString& name) = 0;
    virtual Stream<GroupResult> send(const ChangeName& command) = 0;
    virtual ChangeProfilePicture newChangeProfilePicture(const Uid& group) = 0;
    virtual void setPicture(const ChangeProfilePicture& command, const AttachmentReady& picture) = 0;
    virtual Stream<GroupResult> send(const ChangeProfilePicture& command) = 0;
    virtual EditMembers newEditMembers(const Uid& group) = 0;
    virtual void addOrChange(const EditMembers& command, const Contact& contact, GroupPermission permission) = 0;
    virtual void remove(const EditMembers& command, const Contact& contact) = 0;
    virtual Stream<GroupResult> send(const EditMembers& command) = 0;
    virtual LeaveGroup newLeaveGroup(const Uid& group) = 0;
    virtual Stream<GroupResult> send(const LeaveGroup& command) = 0;
};

} // namespace mervanta
