#pragma once

#include "app/platform/registry_store.h"

namespace mervanta {

// The registry of platforms without one: an INI file. A key's path (with
// "\" between its parts) becomes the group of its values.
class IniRegistryStore : public RegistryStore {
public:
    // `filePath` is the INI file; by default "Mervanta/registry.ini" in the
    // user's configuration folder.
    explicit IniRegistryStore(QString filePath = defaultFilePath());

    const QString& filePath() const { return m_filePath; }

    void setText(const QString& subKey, const QString& name, const QString& data) override;
    void deleteValue(const QString& subKey, const QString& name) override;
    std::optional<QString> text(const QString& subKey, const QString& name) const override;

    static QString defaultFilePath();

private:
    QString m_filePath;
};

} // namespace mervanta
