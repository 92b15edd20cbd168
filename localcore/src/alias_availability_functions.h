#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The alias availability checker: 118 UserAliasAvailability.setAlias,
// 119 UserAliasAvailability.stream.
class AliasAvailabilityFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void setAlias(Call& call);
    static void stream(Call& call);
};

} // namespace localcore
