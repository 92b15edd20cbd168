#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The onboarding requests of an ApiEndpoint (one service): 1 resetPassword,
// 2 signin, 3 signinWithToken, 4 signup. Each stream yields processing, then
// one outcome, then ends.
class AccountFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void resetPassword(Call& call);
    static void signin(Call& call);
    static void signinWithToken(Call& call);
    static void signup(Call& call);
};

} // namespace localcore
