#pragma once

#include "app/platform/registry_store.h"

#include <memory>

namespace mervanta {

// The updater's start entry: the value "Mervanta (Updater)" of the current
// user's Run key. Failures are logged in the error category and swallowed.
class UpdaterRunEntry {
public:
    static constexpr const char* runSubKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* updaterValueName = "Mervanta (Updater)";

    explicit UpdaterRunEntry(std::shared_ptr<RegistryStore> store);

    // Opens the Run key (creating it when missing) and sets the value to
    // `data`; a failure logs "registry_write_failed".
    void write(const QString& data);
    // Deletes the value; a failure, also a value that does not exist, logs
    // "registry_delete_failed".
    void remove();

    RegistryStore& store() const { return *m_store; }

private:
    std::shared_ptr<RegistryStore> m_store;
};

} // namespace mervanta
