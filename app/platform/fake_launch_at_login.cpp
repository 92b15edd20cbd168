/*
 * Replaces the platform's login entry with a single flag. Each operation throws the armed failure
 * before it reads or changes the flag, so a failed call leaves the state as it was.
 */
#include "app/platform/fake_launch_at_login.h"

#include "app/platform/platform_error.h"

namespace mervanta {

void FakeLaunchAtLogin::failIfArmed() const
{
    if (!m_failure.isEmpty())
        throw PlatformError(m_failure);
}

bool FakeLaunchAtLogin::isEnabled() const
{
    failIfArmed();
    return m_registered;
}

void FakeLaunchAtLogin::enable()
{
    // Counted before the failure check, so failed attempts count too.
    ++m_enableCalls;
    failIfArmed();
    m_registered = true;
}

void FakeLaunchAtLogin::disable()
{
    ++m_disableCalls;
    failIfArmed();
    m_registered = false;
}

} // namespace mervanta
