/*
 * Puts the sound server code behind a module that is loaded at run time, so this library does not
 * need it to load. Both loaders find an exported factory by name, let it make the real backend on
 * first use and forward calls to that. The endpoint loader does so in open and answers with empty
 * results until then; the stream loader does so in its first run.
 */
#include "plugin/audio/pulse_audio_loader.h"

#include "plugin/audio/audio_bridge.h"
#include "plugin/audio/audio_router.h"

#include <dlfcn.h>

#include <utility>

namespace messaging {

namespace pulse_loader_detail {

// Any function of this library: its address names the file it was loaded from.
void anchor() {}

// The module's export `name`, the module loaded on first use and kept for
// the life of the process (the endpoints' and streams' threads run its
// code); null with `failure` set when it cannot be had.
void* moduleSymbol(const std::string& module, const char* name, std::string& failure)
{
    const std::string path = module.empty() ? PulseAudioLoader::default_module() : module;
    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not at a later
    // call. The handle is not closed, so pointers into the module stay valid.
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        failure = "the sound server's module could not be loaded: " + std::string(reason != nullptr ? reason : path);
        return nullptr;
    }
    void* const symbol = dlsym(handle, name);
    if (symbol == nullptr)
        failure = "the sound server's module has no " + std::string(name);
    return symbol;
}

} // namespace pulse_loader_detail

PulseAudioLoader::PulseAudioLoader(std::string module) : m_module(std::move(module)) {}

PulseAudioLoader::~PulseAudioLoader() = default;

std::string PulseAudioLoader::default_module()
{
    Dl_info info{};
    // The module is looked for beside this library: /opt/a/plugin.so gives
    // /opt/a/liblynthorn_pulse.so. Without a folder in the path the bare name is left to the
    // system's library search.
    if (dladdr(reinterpret_cast<void*>(&pulse_loader_detail::anchor), &info) == 0 || info.dli_fname == nullptr)
        return "liblynthorn_pulse.so";
    const std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "liblynthorn_pulse.so";
}

void PulseAudioLoader::prepare_thread(Query query)
{
    if (m_backend)
        m_backend->prepare_thread(query);
}

bool PulseAudioLoader::open(EndpointEvents* events)
{
    // Made once and kept through close, so a later open reuses it. After a failed load it is still
    // null, and the next open tries again.
    if (!m_backend) {
        using Make = EndpointBackend* (*)();
        // The cast is unchecked: the module's export must have exactly this signature.
        const auto make =
            reinterpret_cast<Make>(pulse_loader_detail::moduleSymbol(m_module, "lynthorn_pulse_endpoints_new", m_failure));
        if (make == nullptr)
            return false;
        m_backend.reset(make());
    }
    return m_backend->open(events);
}

std::string PulseAudioLoader::open_failure() const
{
    // Before a backend exists the only possible failure is that of the load.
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
    // With no backend the id still comes back, as it does for an endpoint the server does not
    // have.
    AudioEndpoint endpoint;
    endpoint.id = id;
    return endpoint;
}

PulseStreamLoader::PulseStreamLoader(std::string module) : m_module(std::move(module)) {}

std::optional<StreamFailure> PulseStreamLoader::run(const StreamEndpoint& endpoint, StreamPort& port)
{
    std::shared_ptr<AudioStreamBackend> backend;
    {
        const std::lock_guard lock(m_mutex);
        // A load that failed is not repeated: the stored reason is returned to each later run.
        if (!m_backend && m_failure.empty()) {
            using Make = AudioStreamBackend* (*)();
            const auto make =
                reinterpret_cast<Make>(pulse_loader_detail::moduleSymbol(m_module, "lynthorn_pulse_stream_new", m_failure));
            if (make != nullptr)
                m_backend.reset(make());
        }
        // The lock covers only the loading. The run itself lasts as long as the stream, so holding
        // the lock for it would keep a second stream from starting; the local pointer keeps the
        // backend alive meanwhile.
        backend = m_backend;
    }
    if (!backend)
        return StreamFailure{"load", m_failure};
    return backend->run(endpoint, port);
}

#ifndef _WIN32
// Making the loader loads nothing yet, so a missing module shows up as a failed open.
std::unique_ptr<EndpointBackend> make_platform_endpoint_backend()
{
    return std::make_unique<PulseAudioLoader>();
}

// Here too a missing module shows up later, as a failure of the run with the operation "load".
std::shared_ptr<AudioStreamBackend> make_platform_stream_backend()
{
    return std::make_shared<PulseStreamLoader>();
}
#endif

} // namespace messaging
