/*
 * Declares the registry store that works on the real registry, so that code written against
 * RegistryStore can use it through the base interface.
 */
#pragma once

#ifdef _WIN32

#include "app/platform/registry_store.h"

namespace mervanta {

// The current user's registry itself.
class Win32RegistryStore : public RegistryStore {
public:
    void setText(const QString& subKey, const QString& name, const QString& data) override;
    void deleteValue(const QString& subKey, const QString& name) override;
    std::optional<QString> text(const QString& subKey, const QString& name) const override;
};

} // namespace mervanta

#endif
