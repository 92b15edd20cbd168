#include "audio_endpoints.h"

#include <mutex>

namespace localcore {

namespace {

std::vector<AudioEndpoint> builtIn()
{
    return {
        {1, 0, "Headset"},
        {2, 3, "Speakers"},
        {3, 5, "Communications device"},
    };
}

std::mutex s_endpointsMutex;
// Never freed: the workers read it for every phone state, and a worker
// detached at exit while blocked in the application's post function goes
// on with its queue after this library's exit handlers have run.
auto* s_endpoints = new std::vector<AudioEndpoint>(builtIn());
auto* s_override = new std::optional<std::vector<AudioEndpoint>>();

const std::vector<AudioEndpoint>& currentLocked()
{
    return s_override->has_value() ? **s_override : *s_endpoints;
}

} // namespace

std::vector<AudioEndpoint> AudioEndpoints::list()
{
    std::lock_guard lock(s_endpointsMutex);
    return currentLocked();
}

std::optional<AudioEndpoint> AudioEndpoints::find(int64_t id)
{
    std::lock_guard lock(s_endpointsMutex);
    for (const AudioEndpoint& endpoint : currentLocked()) {
        if (endpoint.id == id)
            return endpoint;
    }
    return std::nullopt;
}

void AudioEndpoints::replace(std::vector<AudioEndpoint> endpoints)
{
    std::lock_guard lock(s_endpointsMutex);
    *s_endpoints = std::move(endpoints);
}

void AudioEndpoints::restore()
{
    replace(builtIn());
}

void AudioEndpoints::overrideWith(std::optional<std::vector<AudioEndpoint>> endpoints)
{
    std::lock_guard lock(s_endpointsMutex);
    *s_override = std::move(endpoints);
}

} // namespace localcore
