#pragma once

#include "local_profile.h"
#include "server_address.h"
#include "service.h"
#include "service_switches.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace localcore {

// The service side and the profiles of the process: one Service per service
// folder (server address under the service root) and one LocalProfile per
// profile folder, both made at first use and kept, plus the test switches.
// The profile of a call is the one MERVANTA_PROFILE_DIR names at that moment,
// so a test may play several profiles in one process.
class ServiceHub {
public:
    // Throws when the service folder or database cannot be made.
    std::shared_ptr<Service> service(const ServerAddress& address);
    std::shared_ptr<LocalProfile> profile(const std::filesystem::path& folder);
    std::shared_ptr<LocalProfile> currentProfile();
    std::vector<std::shared_ptr<Service>> services() const;

    ServiceSwitches& switches() { return m_switches; }

    // Stops watching for changes made by other processes.
    void stopWatching();

private:
    // Another process (another profile's application) may change a service's
    // database: every quarter second the watcher looks, and re-emits the live
    // streams of a service that changed.
    void watch();

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Service>> m_services;
    std::map<std::string, std::shared_ptr<LocalProfile>> m_profiles;
    ServiceSwitches m_switches;
    std::condition_variable m_wake;
    bool m_watching = false;
    bool m_stopWatching = false;
};

} // namespace localcore
