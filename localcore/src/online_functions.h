#pragma once

namespace localcore {

class Call;
class FunctionTable;

// 84 Online.getStream: online while the profile holds the account's current
// session, authFailure once the account signed in elsewhere (or the session
// was ended at the service); a new item at every change.
class OnlineFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void getStream(Call& call);
};

} // namespace localcore
