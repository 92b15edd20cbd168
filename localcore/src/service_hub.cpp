#include "service_hub.h"

#include "core_paths.h"

namespace localcore {

std::shared_ptr<Service> ServiceHub::service(const ServerAddress& address)
{
    const std::filesystem::path folder = CorePaths::serviceRootDir() / address.folderName();
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Service>& slot = m_services[folder.string()];
    if (!slot)
        slot = std::make_shared<Service>(address, folder);
    return slot;
}

std::shared_ptr<LocalProfile> ServiceHub::profile(const std::filesystem::path& folder)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<LocalProfile>& slot = m_profiles[folder.lexically_normal().string()];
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
