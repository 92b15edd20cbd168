#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The user's own contact: 237 aliases, 238 certificate, 239 mainAlias,
// 240 profile, 241 setProfile (one Done), 242 uid.
class UserContactFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void aliases(Call& call);
    static void certificate(Call& call);
    static void mainAlias(Call& call);
    static void profile(Call& call);
    static void setProfile(Call& call);
    static void uid(Call& call);
};

} // namespace localcore
