#pragma once

#include "app_configuration.h"
#include "core_log.h"
#include "dispatcher.h"
#include "fault_switches.h"
#include "function_table.h"
#include "handle_registry.h"
#include "host_channel.h"
#include "service_hub.h"
#include "trace_log.h"
#include "worker_pool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

// Everything the library keeps for the life of the process. Created at the
// first export call and never destroyed: worker threads still blocked in a
// post at process exit must not find its parts freed under them.
class Core {
public:
    static Core& instance();
    // Stops the worker threads (library unload or process exit).
    static void shutdown();

    WorkerPool& pool() { return m_pool; }
    HostChannel& host() { return m_host; }
    HandleRegistry& handles() { return m_handles; }
    TraceLog& trace() { return m_trace; }
    FaultSwitches& faults() { return m_faults; }
    FunctionTable& functions() { return m_functions; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    CoreLog& log() { return m_log; }
    // The service side and the profiles (accounts, sessions, their data).
    ServiceHub& serviceHub() { return m_serviceHub; }

    int32_t apiHash() const { return m_apiHash.load(std::memory_order_relaxed); }
    void setApiHash(int32_t hash) { m_apiHash.store(hash); }

    // Start-up handshake: the next one ends with "drop" instead of "complete".
    void setDropNextHandshake(bool drop) { m_dropNextHandshake.store(drop); }
    bool takeDropNextHandshake() { return m_dropNextHandshake.exchange(false); }

    // Keeps the application's configuration and returns the id it is known by.
    int64_t keepConfiguration(AppConfiguration configuration);
    std::optional<AppConfiguration> configuration(int64_t id) const;

    // Logs a line of the core's own (target "localcore").
    void warn(const std::string& message);

private:
    Core();

    static Core* s_instance;

    WorkerPool m_pool;
    HostChannel m_host;
    HandleRegistry m_handles;
    TraceLog m_trace;
    FaultSwitches m_faults;
    FunctionTable m_functions;
    Dispatcher m_dispatcher;
    CoreLog m_log;
    ServiceHub m_serviceHub;
    std::atomic<int32_t> m_apiHash;
    std::atomic<bool> m_dropNextHandshake{false};
    mutable std::mutex m_configurationMutex;
    std::vector<AppConfiguration> m_configurations;
};

} // namespace localcore
