#pragma once

#include <QString>

#include <memory>

namespace mervanta {

// Starts the external updater program without waiting for it. Failures are
// raised as a PlatformError.
class UpdaterLauncher {
public:
    virtual ~UpdaterLauncher() = default;
    // `programPath` is absolute: the program is never looked up through the
    // platform's program search.
    virtual void start(const QString& programPath) = 0;

    // Windows starts the program; platforms without the updater report that
    // it is not available.
    static std::shared_ptr<UpdaterLauncher> platformDefault();
};

} // namespace mervanta
