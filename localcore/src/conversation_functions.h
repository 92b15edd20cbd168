#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The operations of a conversation snapshot: 171 get, 173 length, and the
// commands 168 clear, 169 editText, 170 forwardItem, 179 loadMore,
// 180 reactTo, 181 removeItem, 182 removeMessage, 184 sendContact,
// 185 sendText, 186 setHidden, 188 setLastReadForward, each answered with
// one Done once it took effect (or a core error), and run in the order they
// were dispatched. Test function 60020 fills a conversation for benchmarks.
class ConversationFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void clear(Call& call);
    static void editText(Call& call);
    static void forwardItem(Call& call);
    static void get(Call& call);
    static void length(Call& call);
    static void loadMore(Call& call);
    static void reactTo(Call& call);
    static void removeItem(Call& call);
    static void removeMessage(Call& call);
    static void sendContact(Call& call);
    static void sendText(Call& call);
    static void setHidden(Call& call);
    static void setLastReadForward(Call& call);
    static void fill(Call& call);
};

} // namespace localcore
