#pragma once

#ifdef _WIN32

#include "app/platform/launch_at_login.h"
#include "app/platform/win32_run_key_entry.h"

namespace mervanta {

// Launch at login on Windows through the Run key, with the command line of
// the quoted program path and the arguments.
class Win32LaunchAtLogin : public LaunchAtLogin {
public:
    Win32LaunchAtLogin(const QString& appName, const QString& programPath, const QStringList& arguments);

    bool isEnabled() const override;
    void enable() override;
    void disable() override;

private:
    Win32RunKeyEntry m_entry;
};

} // namespace mervanta

#endif
