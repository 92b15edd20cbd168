#pragma once

#include "app/platform/launch_at_login.h"

namespace mervanta {

// Launch at login in memory for tests. failWith makes every later call fail
// with that text until it is given an empty text.
class FakeLaunchAtLogin : public LaunchAtLogin {
public:
    bool isEnabled() const override;
    void enable() override;
    void disable() override;

    void setRegistered(bool registered) { m_registered = registered; }
    void failWith(const QString& reason) { m_failure = reason; }
    int enableCalls() const { return m_enableCalls; }
    int disableCalls() const { return m_disableCalls; }

private:
    void failIfArmed() const;

    bool m_registered = false;
    int m_enableCalls = 0;
    int m_disableCalls = 0;
    QString m_failure;
};

} // namespace mervanta
