#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace mervanta {

// Text values under keys of the current user's registry. On Windows it is
// the registry itself; elsewhere a settings file stands in for it. Every
// failure is raised as a PlatformError.
class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // Opens `subKey` (creating it when missing) and sets `name` to `data`.
    virtual void setText(const QString& subKey, const QString& name, const QString& data) = 0;
    // Deletes the value `name` of `subKey`; a value that does not exist is a
    // failure.
    virtual void deleteValue(const QString& subKey, const QString& name) = 0;
    // The text of the value, or nothing when it does not exist.
    virtual std::optional<QString> text(const QString& subKey, const QString& name) const = 0;

    // The store of this platform.
    static std::shared_ptr<RegistryStore> platformDefault();
};

} // namespace mervanta
