#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The user's own aliases: 120 UserAliases.getCurrent (live),
// 121 UserAliases.setEmail, 122 UserAliases.setHandle (processing, then one
// outcome).
class UserAliasesFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void getCurrent(Call& call);
    static void setEmail(Call& call);
    static void setHandle(Call& call);
    static void setAlias(Call& call, bool email);
};

} // namespace localcore
