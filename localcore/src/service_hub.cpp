/*
 * Hands out shared services and profiles, one per folder, and polls the services for changes made
 * through other connections. The first request for a service also starts a single detached watcher
 * thread. One mutex guards both maps and the watcher's flags; the watcher copies the service list
 * under it and does its database work without it.
 */
#include "service_hub.h"

#include "core_paths.h"

#include <chrono>
#include <thread>

namespace localcore {

std::shared_ptr<Service> ServiceHub::service(const ServerAddress& address)
{
    const std::filesystem::path folder = CorePaths::serviceRootDir() / address.folderName();
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Service>& slot = m_services[folder.string()];
    // Built under the lock, so concurrent first callers share one object. A throwing constructor
    // leaves the slot null for a later retry.
    if (!slot)
        slot = std::make_shared<Service>(address, folder);
    if (!m_watching && !m_stopWatching) {
        // The hub lives as long as the process, so the thread may run until
        // the process ends.
        m_watching = true;
        std::thread([this] { watch(); }).detach();
    }
    return slot;
}

void ServiceHub::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopWatching) {
        // The wait releases the mutex while it sleeps. An early wake-up merely brings the next
        // look forward.
        m_wake.wait_for(lock, std::chrono::milliseconds(250));
        if (m_stopWatching)
            break;
        std::vector<std::shared_ptr<Service>> all;
        for (const auto& [folder, service] : m_services)
            all.push_back(service);
        // Database checks and publishing may take time, so they run unlocked and do not block
        // callers of the hub. The copied pointers keep the services alive meanwhile.
        lock.unlock();
        for (const std::shared_ptr<Service>& service : all) {
            // An exception leaving a detached thread would end the process.
            try {
                if (service->changedElsewhere())
                    service->feed().publishAll();
            } catch (const std::exception&) {
                // Busy or gone for now; looked at again next time.
            }
        }
        lock.lock();
    }
}

void ServiceHub::stopWatching()
{
    std::lock_guard lock(m_mutex);
    // Nothing resets this flag, so later service() calls start no new watcher.
    m_stopWatching = true;
    m_wake.notify_all();
}

std::shared_ptr<LocalProfile> ServiceHub::profile(const std::filesystem::path& folder)
{
    std::lock_guard lock(m_mutex);
    // Normalising makes "a/./b" and "a/b" one profile; it works on the text alone and does not
    // resolve symbolic links.
    std::shared_ptr<LocalProfile>& slot = m_profiles[folder.lexically_normal().string()];
    // The constructor runs with m_mutex held, so it must not call back into hub methods that lock
    // it.
    if (!slot)
        slot = std::make_shared<LocalProfile>(folder, *this);
    return slot;
}

std::shared_ptr<LocalProfile> ServiceHub::currentProfile()
{
    return profile(CorePaths::profileDir());
}

std::vector<std::shared_ptr<Service>> ServiceHub::services() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Service>> all;
    for (const auto& [folder, service] : m_services)
        all.push_back(service);
    return all;
}

} // namespace localcore
