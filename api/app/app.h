#pragma once

#include "api/app/app_state.h"
#include "api/app/extract_logs_progress.h"
#include "api/app/signin_data.h"
#include "api/app/versions.h"
#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"

#include <QList>
#include <QString>

#include <optional>

namespace mervanta {

// The core operations that act on the core library as a whole rather than on
// a session: the state of the local account database, opening, wiping and
// signing out, the session handle, endpoints and alias checkers for a server
// address, versions, log extraction and cameras. Every operation fails with
// the not-initialised StateError before start-up has completed.
class App {
public:
    // Function 5: an alias availability checker for the server address, or
    // nothing when the core library makes none for it.
    static std::optional<UserAliasAvailability> aliasAvailability(const QString& url);
    // Function 6: removes the local account data.
    static void clearData();
    // Function 7: writes the core library's log into the file.
    static Stream<ExtractLogsProgress> extractLogs(const QString& filePath);
    // Function 8: the endpoint of the server address, or nothing when the
    // core library makes none for it.
    static std::optional<ApiEndpoint> getApiEndpoint(const QString& url);
    // Function 9: the signed-in session, or nothing before sign-in. Every
    // call gives a new handle of the same session.
    static std::optional<Messaging> messaging();
    // Function 10: the placeholder camera that mutes the outgoing video.
    static VideoDevice mutedVideoDevice();
    // Function 11: opens the account with the data of a successful sign-in
    // or sign-up; state() then tells whether it opened.
    static void open(const SigninData& data);
    // Function 12: ends the open account; clearData also removes the local data.
    static Stream<Done> signout(bool clearData);
    // Function 14.
    static AppState state();
    // Function 15.
    static Versions versions();
    // Function 16: each item is the current list of cameras.
    static Stream<QList<VideoDevice>> videoDevices();
};

} // namespace mervanta
