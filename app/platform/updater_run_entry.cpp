#include "app/platform/updater_run_entry.h"

#include "api/errors/mervanta_error.h"
#include "app/core/log_service.h"

namespace mervanta {

namespace {

void logFailure(const char* event, const std::exception& failure)
{
    LogService::instance().logEvent(QLatin1String(event), LogCategory::error, std::nullopt,
                                    {{QStringLiteral("subKey"), QString::fromLatin1(UpdaterRunEntry::runSubKey)},
                                     {QStringLiteral("valueName"), QString::fromLatin1(UpdaterRunEntry::updaterValueName)},
                                     {QStringLiteral("error"), failureText(failure)}});
}

} // namespace

UpdaterRunEntry::UpdaterRunEntry(std::shared_ptr<RegistryStore> store) : m_store(std::move(store)) {}

void UpdaterRunEntry::write(const QString& data)
{
    try {
        m_store->setText(QLatin1String(runSubKey), QLatin1String(updaterValueName), data);
    } catch (const std::exception& failure) {
        logFailure("registry_write_failed", failure);
    }
}

void UpdaterRunEntry::remove()
{
    try {
        m_store->deleteValue(QLatin1String(runSubKey), QLatin1String(updaterValueName));
    } catch (const std::exception& failure) {
        logFailure("registry_delete_failed", failure);
    }
}

} // namespace mervanta
