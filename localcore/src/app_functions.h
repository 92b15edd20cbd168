#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The operations on the core as a whole, before and after sign-in:
// 5 App.aliasAvailability, 6 App.clearData, 7 App.extractLogs,
// 8 App.getApiEndpoint, 9 App.messaging, 10 App.mutedVideoDevice,
// 11 App.open, 12 App.signout, 14 App.state, 15 App.versions,
// 16 App.videoDevices. They act on the profile that MERVANTA_PROFILE_DIR
// names when they are called.
class AppFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void aliasAvailability(Call& call);
    static void clearData(Call& call);
    static void extractLogs(Call& call);
    static void getApiEndpoint(Call& call);
    static void messaging(Call& call);
    static void mutedVideoDevice(Call& call);
    static void open(Call& call);
    static void signout(Call& call);
    static void state(Call& call);
    static void versions(Call& call);
    static void videoDevices(Call& call);
};

} // namespace localcore
