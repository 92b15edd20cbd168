#include "api/app/app.h"

#include "api/transport/core_calls.h"

namespace mervanta {

std::optional<UserAliasAvailability> App::aliasAvailability(const QString& url)
{
    return CoreCalls::sync<std::optional<UserAliasAvailability>>(5, url);
}

void App::clearData()
{
    CoreCalls::sync<Unit>(6);
}

Stream<ExtractLogsProgress> App::extractLogs(const QString& filePath)
{
    return CoreCalls::stream<ExtractLogsProgress>(7, filePath);
}

std::optional<ApiEndpoint> App::getApiEndpoint(const QString& url)
{
    return CoreCalls::sync<std::optional<ApiEndpoint>>(8, url);
}

std::optional<Messaging> App::messaging()
{
    return CoreCalls::sync<std::optional<Messaging>>(9);
}

VideoDevice App::mutedVideoDevice()
{
    return CoreCalls::sync<VideoDevice>(10);
}

void App::open(const SigninData& data)
{
    CoreCalls::sync<Unit>(11, data);
}

Stream<Done> App::signout(bool clearData)
{
    return CoreCalls::stream<Done>(12, clearData);
}

AppState App::state()
{
    return CoreCalls::sync<AppState>(14);
}

Versions App::versions()
{
    return CoreCalls::sync<Versions>(15);
}

Stream<QList<VideoDevice>> App::videoDevices()
{
    return CoreCalls::stream<QList<VideoDevice>>(16);
}

} // namespace mervanta
