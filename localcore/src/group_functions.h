#pragma once

namespace localcore {

class Call;
class FunctionTable;

// Groups: 202 Messaging.groupManager and the five commands, each made by its
// new operation, filled by its setters and carried out by send:
// CreateGroup 46 new, 45 addMember, 47 send; EditMembers 52 new,
// 50 addOrChange, 53 remove, 54 send; LeaveGroup 79 new, 80 send;
// ChangeName 34 new, 35 send; ChangeProfilePicture 36 new, 38 setPicture,
// 37 send. A send yields pending, then the outcome (GroupResult; for
// CreateGroup with the new group's uid), and ends; a command the user has no
// right to send ends its stream with a core error instead.
class GroupFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void groupManager(Call& call);
    static void createNew(Call& call);
    static void createAddMember(Call& call);
    static void createSend(Call& call);
    static void editNew(Call& call);
    static void editAddOrChange(Call& call);
    static void editRemove(Call& call);
    static void editSend(Call& call);
    static void leaveNew(Call& call);
    static void leaveSend(Call& call);
    static void renameNew(Call& call);
    static void renameSend(Call& call);
    static void pictureNew(Call& call);
    static void pictureSet(Call& call);
    static void pictureSend(Call& call);
};

} // namespace localcore
