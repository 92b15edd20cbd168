#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The conversation lists of a session: 198 Messaging.conversationList (a new
// snapshot at every change), 217 Messaging.writeOnlyConversationList, and on
// a list 174 get, 175 getByUid, 176 length, 177 unreadTotal,
// 178 writeOnlyByUid.
class ConversationListFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void conversationList(Call& call);
    static void writeOnlyConversationList(Call& call);
    static void get(Call& call);
    static void getByUid(Call& call);
    static void length(Call& call);
    static void unreadTotal(Call& call);
    static void writeOnlyByUid(Call& call);
};

} // namespace localcore
