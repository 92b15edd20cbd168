#pragma once

#include "app/platform/updater_launcher.h"

namespace mervanta {

// Starts the program detached, with no arguments, by its absolute path only.
class DetachedUpdaterLauncher : public UpdaterLauncher {
public:
    void start(const QString& programPath) override;
};

} // namespace mervanta
