/*
 * Implements the ServiceCore interface by forwarding each operation to the calls of the bindings,
 * so that services such as ContactService depend on the interface alone. Session handles are not
 * stored: the object keeps two functions and asks them when an operation needs the session or the
 * online state. Reading a list takes two steps, first a stream that yields a snapshot, then length
 * and access by index on that same snapshot. Group changes are command objects that are created,
 * filled and finally sent.
 */
#pragma once

#include "app/services/service_core.h"

#include <functional>
#include <memory>

namespace mervanta {

// The services' core operations over the bindings.
class BindingServiceCore : public ServiceCore {
public:
    // The handles of the open session that the services use.
    struct SessionHandles {
        // ContactService compares a resolved uid with this one to refuse adding oneself.
        Uid userUid;
        // Serves contactByUid and addContact; a list that can be counted and indexed comes from
        // contacts().
        ContactList contactList;           // write-only
        // Serves conversationByUid without a snapshot; conversations() gives the list to iterate.
        ConversationList conversationList; // write-only
        // Needed only by the send overloads.
        GroupManager groupManager;
    };

    // `session` gives the open session's handles and fails when none is
    // open; `onlineState` the state the session service keeps.
    BindingServiceCore(std::function<SessionHandles()> session, std::function<OnlineState()> onlineState);
    // Over the session that CoreService holds when it is called, and the
    // online state it keeps.
    static std::shared_ptr<BindingServiceCore> ofCoreService();

    Uid userUid() override;
    OnlineState onlineState() override;
    QString text(const Uid& uid) override;

    Stream<ResolveResult> resolve(const QString& alias) override;
    Stream<Contact> contactByUid(const Uid& uid) override;
    Stream<Done> addContact(const Uid& uid, const QList<QString>& aliases) override;
    Stream<ContactList> contacts() override;
    int64_t length(const ContactList& snapshot) override;
    Stream<Contact> contactAt(const ContactList& snapshot, int64_t index) override;
    Uid uid(const Contact& contact) override;
    QString display(const Contact& contact) override;

    Stream<Conversation> conversationByUid(const Uid& uid) override;
    Stream<Done> sendContact(const Conversation& conversation, const Contact& contact) override;
    Stream<ConversationList> conversations() override;
    int64_t length(const ConversationList& snapshot) override;
    // Unlike contactAt this answers at once, without a stream.
    std::optional<ConversationListEntry> entryAt(const ConversationList& snapshot, int64_t index) override;
    Stream<Conversation> conversationByUid(const ConversationList& snapshot, const Uid& uid) override;
    Stream<Done> setLastReadForward(const Conversation& conversation, const QUuid& itemId) override;

    CreateGroup newCreateGroup(const QString& name) override;
    void addMember(const CreateGroup& command, const Contact& contact, GroupPermission permission) override;
    Stream<CreateGroupResult> send(const CreateGroup& command) override;
    ChangeName newChangeName(const Uid& group, const QString& name) override;
    Stream<GroupResult> send(const ChangeName& command) override;
    ChangeProfilePicture newChangeProfilePicture(const Uid& group) override;
    void setPicture(const ChangeProfilePicture& command, const AttachmentReady& picture) override;
    Stream<GroupResult> send(const ChangeProfilePicture& command) override;
    EditMembers newEditMembers(const Uid& group) override;
    void addOrChange(const EditMembers& command, const Contact& contact, GroupPermission permission) override;
    void remove(const EditMembers& command, const Contact& contact) override;
    Stream<GroupResult> send(const EditMembers& command) override;
    LeaveGroup newLeaveGroup(const Uid& group) override;
    Stream<GroupResult> send(const LeaveGroup& command) override;

private:
    // Called anew for each use, so handles of a closed session are not kept here.
    std::function<SessionHandles()> m_session;
    std::function<OnlineState()> m_onlineState;
};

} // namespace mervanta
