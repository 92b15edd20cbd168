#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The getters of the session handle that this core serves: 196 contactList,
// 197 contactResolver, 204 online, 207 settings, 210 userAliases,
// 211 userContact, 216 writeOnlyContactList. A session that has ended fails
// them with a core error.
class MessagingFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void contactList(Call& call);
    static void contactResolver(Call& call);
    static void online(Call& call);
    static void settings(Call& call);
    static void userAliases(Call& call);
    static void userContact(Call& call);
    static void writeOnlyContactList(Call& call);
};

} // namespace localcore
