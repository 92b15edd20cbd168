#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The start-up function the application calls while it answers the core's
// configuration request: 129 AppConfiguration.intoNative.
class StartupFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void appConfigurationIntoNative(Call& call);
};

} // namespace localcore
