#pragma once

namespace localcore {

class Call;
class FunctionTable;

// 44 ContactResolver.resolve: pending, then found with the user's identifier,
// notFound, or authError when this profile no longer holds the account's
// session.
class ContactResolverFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void resolve(Call& call);
};

} // namespace localcore
