#pragma once

#include <QObject>

namespace mervanta {

// Calls. Minimal for now: the in-call flag that the root view and the splash
// follow; it stays false until the call services follow the core library's
// phone state.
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

signals:
    void isInCallChanged();

private:
    bool m_inCall = false;
};

} // namespace mervanta
