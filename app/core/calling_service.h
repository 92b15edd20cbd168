#pragma once

#include "api/async/stream_subscription.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// Calls. Minimal for now: the in-call flag that the root view and the splash
// follow, and the session's phone-state subscription that the session
// service starts and tears down; the call model completes it.
class CallingService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInCall READ isInCall NOTIFY isInCallChanged)

public:
    using QObject::QObject;

    bool isInCall() const { return m_inCall; }
    void setInCall(bool inCall)
    {
        if (inCall == m_inCall)
            return;
        m_inCall = inCall;
        emit isInCallChanged();
    }

    // Subscribes to the phone state of the current session handle; completes
    // as soon as it has subscribed. Fails with a StateError when no session
    // handle exists.
    QCoro::Task<void> initCallingService();
    // Cancels the phone-state subscription and resets the flags.
    void teardown();

    bool isFollowingPhone() const { return m_phone.has_value(); }

signals:
    void isInCallChanged();

private:
    bool m_inCall = false;
    std::optional<StreamSubscription> m_phone;
};

} // namespace mervanta
