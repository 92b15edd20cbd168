/*
 * Chooses the store class at build time, including only that platform's header; each call creates
 * a new store.
 */
#include "app/windows/registry_store.h"

#ifdef _WIN32
#include "app/windows/win32_registry_store.h"
#else
#include "app/windows/ini_registry_store.h"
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
