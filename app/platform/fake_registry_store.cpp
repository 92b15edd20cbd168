/*
 * Keeps values in a map keyed by subkey and name together, so the same name may exist under
 * several subkeys. Each operation throws the armed failure before it touches the map.
 */
#include "app/platform/fake_registry_store.h"

#include "app/platform/platform_error.h"

namespace mervanta {

void FakeRegistryStore::failIfArmed() const
{
    if (!m_failure.isEmpty())
        throw PlatformError(m_failure);
}

void FakeRegistryStore::setText(const QString& subKey, const QString& name, const QString& data)
{
    failIfArmed();
    m_values.insert({subKey, name}, data);
}

void FakeRegistryStore::deleteValue(const QString& subKey, const QString& name)
{
    failIfArmed();
    // remove returns how many entries it took out; 0 means the value was absent, which is an error
    // here, whereas text answers the same case with nullopt.
    if (m_values.remove({subKey, name}) == 0)
        throw PlatformError(QStringLiteral("The value \"%1\" does not exist").arg(name));
}

std::optional<QString> FakeRegistryStore::text(const QString& subKey, const QString& name) const
{
    failIfArmed();
    const auto found = m_values.constFind({subKey, name});
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace mervanta
