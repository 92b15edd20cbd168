/*
 * Defers the sound server's endpoints to a module that the first open() loads, then forwards calls
 * to the backend this module creates. Before a backend exists, the queries return default values
 * and close() does nothing. The module handle and the backend are kept across close(), so a later
 * open() reuses them.
 */
#include "api/windows/pulse_audio_loader.h"

#include "api/windows/windows_audio_router.h"

#include <dlfcn.h>

#include <utility>

namespace messaging {

namespace {

// Any function of this library: its address names the file it was loaded from.
void anchor() {}

} // namespace

PulseAudioLoader::PulseAudioLoader(std::string module) : m_module(std::move(module)) {}

PulseAudioLoader::~PulseAudioLoader() = default;

std::string PulseAudioLoader::default_module()
{
    Dl_info info{};
    // When the file of this code cannot be found, the bare name leaves the search to the dynamic
    // loader.
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr)
        return "liblynthorn_pulse.so";
    const std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    // Keeps the slash: for "/opt/app/libx.so" the last slash is at 8, the first 9 characters are
    // kept and the result is "/opt/app/liblynthorn_pulse.so".
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "liblynthorn_pulse.so";
}

void PulseAudioLoader::prepare_thread(Query query)
{
    if (m_backend)
        m_backend->prepare_thread(query);
}

bool PulseAudioLoader::open(EndpointEvents* events)
{
    if (!m_backend) {
        // A failed load leaves the handle null, so the next open() tries again; a module without
        // the export stays loaded and only the symbol look-up is repeated.
        if (m_handle == nullptr) {
            const std::string path = m_module.empty() ? default_module() : m_module;
            // RTLD_NOW makes unresolved functions fail here rather than in the middle of a call.
            m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (m_handle == nullptr) {
                const char* reason = dlerror();
                m_failure = "the sound server's endpoints could not be loaded: " +
                            std::string(reason != nullptr ? reason : path);
                return false;
            }
        }
        using Make = EndpointBackend* (*)();
        const auto make = reinterpret_cast<Make>(dlsym(m_handle, "lynthorn_pulse_endpoints_new"));
        if (make == nullptr) {
            m_failure = "the sound server's module has no endpoints";
            return false;
        }
        m_backend.reset(make());
    }
    return m_backend->open(events);
}

std::string PulseAudioLoader::open_failure() const
{
    // Loading failures are kept here; once a backend exists, only its own reason counts.
    return m_backend ? m_backend->open_failure() : m_failure;
}

void PulseAudioLoader::close()
{
    if (m_backend)
        m_backend->close();
}

std::vector<AudioEndpoint> PulseAudioLoader::active_endpoints(EndpointDirection direction)
{
    return m_backend ? m_backend->active_endpoints(direction) : std::vector<AudioEndpoint>{};
}

AudioEndpoint PulseAudioLoader::default_endpoint(EndpointDirection direction, EndpointRole role)
{
    return m_backend ? m_backend->default_endpoint(direction, role) : AudioEndpoint{};
}

AudioEndpoint PulseAudioLoader::endpoint_by_id(const std::string& id)
{
    if (m_backend)
        return m_backend->endpoint_by_id(id);
    // Without a backend the id is handed back in an otherwise default endpoint.
    AudioEndpoint endpoint;
    endpoint.id = id;
    return endpoint;
}

#ifndef _WIN32
std::unique_ptr<EndpointBackend> make_platform_endpoint_backend()
{
    return std::make_unique<PulseAudioLoader>();
}
#endif

} // namespace messaging
