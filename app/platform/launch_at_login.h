#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace mervanta {

// The entry that starts a program when the user logs in: the Run key on
// Windows, an XDG autostart entry on Linux. Every failure is raised as a
// PlatformError.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;

    // Whether the entry exists, starts exactly this program with these
    // arguments and is not switched off by the desktop.
    virtual bool isEnabled() const = 0;
    // Writes the entry, replacing one that was there.
    virtual void enable() = 0;
    // Removes the entry when it exists.
    virtual void disable() = 0;

    // The entry of this platform for `programPath` (absolute) with
    // `arguments`, registered under `appName`.
    static std::unique_ptr<LaunchAtLogin> platformDefault(const QString& appName, const QString& programPath,
                                                          const QStringList& arguments);
};

} // namespace mervanta
