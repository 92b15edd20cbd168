#pragma once

namespace localcore {

class Call;
class FunctionTable;

// A contact snapshot: getters 149 aliases, 151 contactType, 153 display,
// 154 favorite, 155 fingerprint, 156 mainAlias, 158 muted, 159 nickname,
// 161 sendMessageAllowed, 166 uid; 157 members (live); commands 152 delete,
// 162 setFavorite, 163 setMuted, 164 setNickname (one Done each).
class ContactFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void aliases(Call& call);
    static void contactType(Call& call);
    static void remove(Call& call);
    static void display(Call& call);
    static void favorite(Call& call);
    static void fingerprint(Call& call);
    static void mainAlias(Call& call);
    static void members(Call& call);
    static void muted(Call& call);
    static void nickname(Call& call);
    static void sendMessageAllowed(Call& call);
    static void setFavorite(Call& call);
    static void setMuted(Call& call);
    static void setNickname(Call& call);
    static void uid(Call& call);
};

} // namespace localcore
