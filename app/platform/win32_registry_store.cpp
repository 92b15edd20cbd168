/*
 * Gives Qt code access to Win32Registry by converting between QString and std::wstring. The
 * conversions and the registry call run together inside asPlatformError.
 */
#ifdef _WIN32

#include "app/platform/win32_registry_store.h"

#include "app/platform/platform_error.h"
#include "app/platform/win32_registry.h"

namespace mervanta {

void Win32RegistryStore::setText(const QString& subKey, const QString& name, const QString& data)
{
    asPlatformError([&] { Win32Registry::setText(subKey.toStdWString(), name.toStdWString(), data.toStdWString()); });
}

void Win32RegistryStore::deleteValue(const QString& subKey, const QString& name)
{
    asPlatformError([&] { Win32Registry::deleteValue(subKey.toStdWString(), name.toStdWString()); });
}

std::optional<QString> Win32RegistryStore::text(const QString& subKey, const QString& name) const
{
    const std::optional<std::wstring> value =
        asPlatformError([&] { return Win32Registry::text(subKey.toStdWString(), name.toStdWString()); });
    // A missing value stays distinct from an empty text: the first gives nullopt, the second an
    // empty QString.
    if (!value)
        return std::nullopt;
    return QString::fromStdWString(*value);
}

} // namespace mervanta

#endif
