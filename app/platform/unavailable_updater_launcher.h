#pragma once

#include "app/platform/updater_launcher.h"

namespace mervanta {

// The updater of a platform that has none: starting it fails with
// "not available" and starts nothing.
class UnavailableUpdaterLauncher : public UpdaterLauncher {
public:
    void start(const QString& programPath) override;
};

} // namespace mervanta
