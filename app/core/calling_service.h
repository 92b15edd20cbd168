#pragma once

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// Calls. Minimal for now: the in-call flag that the root view and the splash
// follow, the session's phone-state subscription that the session service
// starts and tears down (keeping the latest snapshot, the target of call
// commands), and placing a call; the call model completes it.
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
    // Whether a phone snapshot has arrived since the subscription began.
    bool hasPhoneState() const { return m_latestPhone.has_value(); }

    // Calls the contact: logs "call_initiated" with its display name, then
    // asks the latest phone snapshot to call (a synchronous core call; the
    // call's progress arrives on the phone stream). Fails with a StateError
    // before the first phone snapshot. Callers do not wait for it.
    QCoro::Task<void> callPeer(Contact contact);

signals:
    void isInCallChanged();

private:
    bool m_inCall = false;
    std::optional<StreamSubscription> m_phone;
    std::optional<PhoneState> m_latestPhone;
};

} // namespace mervanta
