/*
 * Selects the store at compile time, so only the chosen implementation's header is included; each
 * call makes a new store.
 */
#include "app/platform/registry_store.h"

#ifdef _WIN32
#include "app/platform/win32_registry_store.h"
#else
#include "app/platform/ini_registry_store.h"
#endif

namespace mervanta {

std::shared_ptr<RegistryStore> RegistryStore::platformDefault()
{
#ifdef _WIN32
    return std::make_shared<Win32RegistryStore>();
#else
    return std::make_shared<IniRegistryStore>();
#endif
}

} // namespace mervanta
