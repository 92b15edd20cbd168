/*
 * Forwards requests about the core library as a whole, keeping no state of its own. Calls that
 * answer at once go through CoreCalls::sync, with Unit as the type where there is no result. Work
 * that reports over time goes through CoreCalls::stream.
 */
#include "api/app/app.h"

#include "api/transport/core_calls.h"

namespace mervanta {

std::optional<UserAliasAvailability> App::aliasAvailability(const QString& url)
{
    return CoreCalls::sync<std::optional<UserAliasAvailability>>(fn::App_aliasAvailability, url);
}

void App::clearData()
{
    CoreCalls::sync<Unit>(fn::App_clearData);
}

Stream<ExtractLogsProgress> App::extractLogs(const QString& filePath)
{
    return CoreCalls::stream<ExtractLogsProgress>(fn::App_extractLogs, filePath);
}

std::optional<ApiEndpoint> App::getApiEndpoint(const QString& url)
{
    return CoreCalls::sync<std::optional<ApiEndpoint>>(fn::App_getApiEndpoint, url);
}

std::optional<Messaging> App::messaging()
{
    return CoreCalls::sync<std::optional<Messaging>>(fn::App_messaging);
}

VideoDevice App::mutedVideoDevice()
{
    return CoreCalls::sync<VideoDevice>(fn::App_mutedVideoDevice);
}

void App::open(const SigninData& data)
{
    CoreCalls::sync<Unit>(fn::App_open, data);
}

// The result must be listened to, even by a caller that only wants the effect, because an unheard
// Stream is cancelled when it is destroyed.
Stream<Done> App::signout(bool clearData)
{
    return CoreCalls::stream<Done>(fn::App_signout, clearData);
}

AppState App::state()
{
    return CoreCalls::sync<AppState>(fn::App_state);
}

Versions App::versions()
{
    return CoreCalls::sync<Versions>(fn::App_versions);
}

Stream<QList<VideoDevice>> App::videoDevices()
{
    return CoreCalls::stream<QList<VideoDevice>>(fn::App_videoDevices);
}

} // namespace mervanta
