/*
 * Answers the calls that build and send group commands. A new function makes a GroupCommand,
 * setters fill it, and a send function passes it to sendCommand, which allows one send and runs
 * the work later on the call's stream. That work changes the group through the service's
 * GroupDirectory, adds event lines to the conversation for creation, membership and permission
 * changes, and writes the outcome. Errors in setters are thrown to the caller, while errors in the
 * scheduled work end the stream.
 */
#include "group_functions.h"

#include "attachment_objects.h"
#include "attachment_store.h"
#include "call.h"
#include "conversation_store.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "group_directory.h"
#include "group_objects.h"
#include "item_payload.h"

#include <algorithm>

namespace localcore {

namespace {

// GroupCommandError tags.
enum CommandError : int32_t { MissingAlias = 0, AttachmentNotReady = 1 };

// Throws a core error whose value is the union tag followed by the text, so the receiver can tell
// the cases apart by tag; the other errors here carry plain text.
[[noreturn]] void refuse(CommandError error, const std::string& text)
{
    ByteWriter value;
    value.writeUnionTag(error);
    value.writeText(text);
    throw CallError::coreError(value.bytes());
}

// The member a setter names: a person of the directory with an alias.
Uuid memberOf(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    if (contact->data.kind != ContactData::Person || contact->data.aliases.empty())
        refuse(MissingAlias, "the contact has no alias to add to a group");
    return contact->data.uid;
}

// Setters go through here so that a command cannot change once sent. The returned pointer is not
// owning: the caller's shared pointer must outlive its use.
GroupCommand* fill(const std::shared_ptr<GroupCommand>& command)
{
    if (command->sent)
        throw CallError::coreError("the command was sent already");
    return command.get();
}

// Puts a group event into the actor's own conversation of the group and
// delivers it to the other accounts.
void announce(Session& session, const Uuid& group, const std::vector<Uuid>& others, const ItemPayload& event)
{
    // Called after the directory has committed the change, so a failure here must not turn a
    // completed command into an error.
    try {
        const std::shared_ptr<ConversationStore> store = ConversationStore::of(session.shared_from_this());
        ConversationStore::NewItem item;
        item.payload = event;
        // The actor caused the event, so its own copy is stored as already read.
        item.read = true;
        store->append(group, item);
        store->notify(others, group, event);
    } catch (const std::exception&) {
        // The change stands even when its event line could not be written.
    }
}

// Sends a command: pending, then the outcome the work writes, then the end;
// a refused command ends the stream with the core error instead.
void sendCommand(Call& call, const std::shared_ptr<GroupCommand>& command, bool creates,
                 std::function<void(Session&, GroupCommand&, ByteWriter&)> work)
{
    const std::shared_ptr<Session> session = GroupManagerObject::readState(call);
    bool again = false;
    {
        // Testing and setting the flag under one lock lets exactly one of several sends go on. It
        // is set before the outcome is known, so a command that fails cannot be sent again and has
        // to be built anew.
        std::lock_guard lock(command->mutex);
        again = command->sent;
        command->sent = true;
    }
    if (again) {
        call.sink()->postError("the command was sent already");
        return;
    }
    // A test may have armed the outcome of the next group command: it is
    // answered without any change to the group.
    std::optional<GroupDirectory::Result> forced;
    // Taken only after the repeat check, so a refused second send does not use up the armed
    // outcome. Any name other than the two compared here gives GroupSupportDisabled.
    if (const std::optional<std::string> name = call.core().serviceHub().switches().takeOutcome("group")) {
        forced = *name == "invalidGroup" ? GroupDirectory::InvalidGroup
                 : *name == "notAMember" ? GroupDirectory::NotAMember
                                         : GroupDirectory::GroupSupportDisabled;
    }
    // The task captures shared pointers to the session and command, keeping both alive until it
    // has run.
    call.sink()->schedule([session, command, creates, forced, work = std::move(work)](StreamSink& sink) {
        ByteWriter pending = StreamSink::item();
        // CreateGroup items begin with an optional group id. A successful creation sends absent
        // and Pending (0), then present, the id and Success (1); the other commands send only the
        // result.
        if (creates)
            pending.writeOptionPresent(false);
        pending.writeEnum(GroupDirectory::Pending);
        // If the pending item is not accepted, the work is skipped and the group stays unchanged.
        if (!sink.postItem(pending))
            return;
        // Filled separately and posted only when complete: if the work throws halfway, the partial
        // outcome is dropped and the stream ends with the error.
        ByteWriter outcome = StreamSink::item();
        try {
            // The session may have closed between the send and this task, so it is tested again
            // here.
            session->requireOpen();
            if (forced) {
                if (creates)
                    outcome.writeOptionPresent(false);
                outcome.writeEnum(*forced);
            } else {
                work(*session, *command, outcome);
            }
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        if (sink.postItem(outcome))
            sink.postClose();
    });
}

// The picture of setPicture: an attachment whose transfer has completed.
Uuid readCompletePicture(Call& call)
{
    // Completion is tested when the picture is set, not when the command is sent; an unfinished
    // transfer is refused with AttachmentNotReady and leaves the command as it was.
    const std::shared_ptr<AttachmentHandle> picture = AttachmentReadyObject::readState(call);
    if (!AttachmentStore::isTransferComplete(*picture->session, picture->id))
        refuse(AttachmentNotReady, "the picture's transfer is not complete");
    return picture->id;
}

// The rest of addMember and addOrChange: the contact, then its permission.
void addMember(Call& call, const std::shared_ptr<GroupCommand>& command)
{
    // Arguments are read in call order, the contact before the permission. The command is touched
    // last, so a refused contact adds nothing to it.
    const Uuid member = memberOf(call);
    const int32_t permission = call.args().readEnum(2);
    fill(command)->additions.emplace_back(member, permission);
}

std::shared_ptr<GroupDirectory> directoryOf(Session& session)
{
    return GroupDirectory::of(session.sharedService());
}

// Removes each occurrence of self, so callers may pass lists that name the actor more than once or
// not at all.
std::vector<Uuid> othersOf(const std::vector<Uuid>& members, const Uuid& self)
{
    std::vector<Uuid> others = members;
    std::erase(others, self);
    return others;
}

// Only CreateGroup passes no group. The other commands pass one here, which is why their send
// functions dereference it without a test.
std::shared_ptr<GroupCommand> newCommand(std::optional<Uuid> group, std::string name)
{
    auto command = std::make_shared<GroupCommand>();
    command->group = group;
    command->name = std::move(name);
    return command;
}

} // namespace

void GroupFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::ChangeName_new, &GroupFunctions::renameNew},
        {fn::ChangeName_send, &GroupFunctions::renameSend},
        {fn::ChangeProfilePicture_new, &GroupFunctions::pictureNew},
        {fn::ChangeProfilePicture_send, &GroupFunctions::pictureSend},
        {fn::ChangeProfilePicture_setPicture, &GroupFunctions::pictureSet},
        {fn::CreateGroup_addMember, &GroupFunctions::createAddMember},
        {fn::CreateGroup_new, &GroupFunctions::createNew},
        {fn::CreateGroup_send, &GroupFunctions::createSend},
        {fn::EditMembers_addOrChange, &GroupFunctions::editAddOrChange},
        {fn::EditMembers_new, &GroupFunctions::editNew},
        {fn::EditMembers_remove, &GroupFunctions::editRemove},
        {fn::EditMembers_send, &GroupFunctions::editSend},
        {fn::LeaveGroup_new, &GroupFunctions::leaveNew},
        {fn::LeaveGroup_send, &GroupFunctions::leaveSend},
        {fn::Messaging_groupManager, &GroupFunctions::groupManager},
    });
    // Group conversations reach the group's members, and deliveries naming
    // a group are taken only from them.
    ConversationStore::setGroupMembers([](Session& session, const Uuid& group) {
        return directoryOf(session)->participants(group);
    });
}

void GroupFunctions::groupManager(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    const StreamSink::Ptr sink = call.sink();
    if (session->isClosed()) {
        sink->postError(Session::kEndedText);
        return;
    }
    // Attached before the manager is handed out, so changes made through it already reach this
    // session's contact lists.
    directoryOf(*session)->attach(session);
    Core& core = call.core();
    // One manager for the session; the stream stays open.
    sink->schedule([&core, session](StreamSink& out) { GroupManagerObject::postNew(core, out, session); });
}

void GroupFunctions::createNew(Call& call)
{
    CreateGroupObject::writeNew(call, newCommand(std::nullopt, call.args().readText()));
}

void GroupFunctions::createAddMember(Call& call)
{
    addMember(call, CreateGroupObject::readState(call));
}

void GroupFunctions::createSend(Call& call)
{
    const std::shared_ptr<GroupCommand> command = CreateGroupObject::readState(call);
    // The group must exist before announce, which files the event under the new id. The creator
    // may also be among the additions, so othersOf takes it out of the recipients.
    sendCommand(call, command, true, [](Session& session, GroupCommand& create, ByteWriter& out) {
        const Uuid self = session.account();
        const Uuid group = directoryOf(session)->create(self, create.name, create.additions);
        std::vector<Uuid> members;
        for (const auto& [member, permission] : create.additions)
            members.push_back(member);
        announce(session, group, othersOf(members, self), ItemPayload::groupNotification(ItemPayload::GroupCreated));
        out.writeOptionPresent(true);
        out.writeUuid(group.bytes());
        out.writeEnum(GroupDirectory::Success);
    });
}

void GroupFunctions::editNew(Call& call)
{
    EditMembersObject::writeNew(call, newCommand(Uuid(call.args().readUuid()), std::string()));
}

void GroupFunctions::editAddOrChange(Call& call)
{
    addMember(call, EditMembersObject::readState(call));
}

void GroupFunctions::editRemove(Call& call)
{
    const std::shared_ptr<GroupCommand> command = EditMembersObject::readState(call);
    // Read before fill, so a contact without an alias is refused before the command is looked at.
    const Uuid member = memberOf(call);
    fill(command)->removals.push_back(member);
}

void GroupFunctions::editSend(Call& call)
{
    const std::shared_ptr<GroupCommand> command = EditMembersObject::readState(call);
    sendCommand(call, command, false, [](Session& session, GroupCommand& edit, ByteWriter& out) {
        const Uuid self = session.account();
        const std::shared_ptr<GroupDirectory> directory = directoryOf(session);
        // Read before the edit, because afterwards removed members would be missing and new ones
        // could not be told from old.
        const std::vector<Uuid> before = directory->memberUids(*edit.group);
        const GroupDirectory::Result result = directory->editMembers(self, *edit.group, edit.additions, edit.removals);
        if (result == GroupDirectory::Success) {
            // Everyone who was or is a member hears of it.
            std::vector<Uuid> told = before;
            for (const auto& [member, permission] : edit.additions)
                told.push_back(member);
            told = othersOf(told, self);
            for (const auto& [member, permission] : edit.additions) {
                // With A and B as members, A adding C gives a MemberJoined line for B and C; A
                // changing B's permission gives PermissionChanged.
                const bool known = std::find(before.begin(), before.end(), member) != before.end();
                announce(session, *edit.group, told,
                         ItemPayload::groupNotification(known ? ItemPayload::PermissionChanged
                                                              : ItemPayload::MemberJoined,
                                                        member, permission));
            }
            for (const Uuid& member : edit.removals)
                announce(session, *edit.group, told, ItemPayload::groupNotification(ItemPayload::MemberLeft, member));
        }
        out.writeEnum(result);
    });
}

void GroupFunctions::leaveNew(Call& call)
{
    LeaveGroupObject::writeNew(call, newCommand(Uuid(call.args().readUuid()), std::string()));
}

void GroupFunctions::leaveSend(Call& call)
{
    const std::shared_ptr<GroupCommand> command = LeaveGroupObject::readState(call);
    sendCommand(call, command, false, [](Session& session, GroupCommand& leave, ByteWriter& out) {
        const Uuid self = session.account();
        const std::shared_ptr<GroupDirectory> directory = directoryOf(session);
        // Read before leaving, while the actor still belongs to the group; the others on this list
        // receive the MemberLeft line.
        const std::vector<Uuid> before = directory->memberUids(*leave.group);
        const GroupDirectory::Result result = directory->leave(self, *leave.group);
        // InvalidGroup and NotAMember changed nothing, so they are reported without an event line.
        if (result == GroupDirectory::Success)
            announce(session, *leave.group, othersOf(before, self),
                     ItemPayload::groupNotification(ItemPayload::MemberLeft, self));
        out.writeEnum(result);
    });
}

void GroupFunctions::renameNew(Call& call)
{
    // Read into a local first: C++ does not fix the order in which function arguments are
    // evaluated, and the id must be read before the name.
    const Uuid group(call.args().readUuid());
    ChangeNameObject::writeNew(call, newCommand(group, call.args().readText()));
}

void GroupFunctions::renameSend(Call& call)
{
    const std::shared_ptr<GroupCommand> command = ChangeNameObject::readState(call);
    // Writes no conversation line; members learn of the new name through the feeds that changed
    // publishes to. A missing admin right is thrown by rename and ends the stream with
    // kNoRightText.
    sendCommand(call, command, false, [](Session& session, GroupCommand& rename, ByteWriter& out) {
        out.writeEnum(directoryOf(session)->rename(session.account(), *rename.group, rename.name));
    });
}

void GroupFunctions::pictureNew(Call& call)
{
    ChangeProfilePictureObject::writeNew(call, newCommand(Uuid(call.args().readUuid()), std::string()));
}

void GroupFunctions::pictureSet(Call& call)
{
    const std::shared_ptr<GroupCommand> command = ChangeProfilePictureObject::readState(call);
    // Read and tested before fill, so a refused picture leaves one set earlier in place. Setting
    // again before the send replaces it.
    const Uuid picture = readCompletePicture(call);
    fill(command)->picture = picture;
}

void GroupFunctions::pictureSend(Call& call)
{
    const std::shared_ptr<GroupCommand> command = ChangeProfilePictureObject::readState(call);
    sendCommand(call, command, false, [](Session& session, GroupCommand& change, ByteWriter& out) {
        // Sending without a picture is noticed only here, after the pending item, and ends the
        // stream with this error. The command counts as sent by then, so a new one is needed.
        if (!change.picture)
            throw CallError::coreError("no picture was set");
        out.writeEnum(directoryOf(session)->setPicture(session.account(), *change.group, *change.picture));
    });
}

} // namespace localcore
