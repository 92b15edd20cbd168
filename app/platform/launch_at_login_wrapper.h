#pragma once

#include "app/core/launch_at_startup_option.h"
#include "app/platform/launch_at_login.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

// Starting the application when the user logs in, with the argument
// "startup" so that the shell knows how it was started. The entry point sets
// it up for the running program before anything else uses it.
class LaunchAtLoginWrapper {
public:
    static constexpr const char* appName = "Mervanta";
    static constexpr const char* startupArgument = "startup";

    static LaunchAtLoginWrapper& instance();

    // Registers the platform's entry for the program at `programPath`
    // (made absolute).
    void setup(const QString& programPath);
    // Uses `platform` instead (tests).
    void setPlatform(std::shared_ptr<LaunchAtLogin> platform) { m_platform = std::move(platform); }

    // Failures reach the caller; used before setup they fail with a
    // StateError.
    QCoro::Task<void> enable();
    QCoro::Task<void> disable();
    QCoro::Task<bool> isEnabled();

    // Unless `option` is disabled, registers the program when it is not
    // registered. A disabled option removes nothing. A failure is logged as
    // "launch_at_startup_sync_failed" and goes no further.
    QCoro::Task<void> syncLaunchAtStartup(LaunchAtStartupOption option);

private:
    LaunchAtLogin& platform() const;

    std::shared_ptr<LaunchAtLogin> m_platform;
};

} // namespace mervanta
