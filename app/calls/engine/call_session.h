#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace mervanta {

// The calling service's bookkeeping of one call, keyed by the call id: which
// of the once-per-call set-ups have run and whether its end was handled.
struct CallSession {
    QString callId;
    // The end of this call was handled (logged once).
    bool ended = false;
    // The ringing set-up ran (audio for an incoming call); reset at the end
    // so that a call that rings again after an end runs it again.
    bool ringingInitialized = false;
    // The video set-up ran; never reset within the call.
    bool videoInitialized = false;
    // The camera in use before the own video was last muted.
    std::optional<int64_t> preMuteVideoDeviceId;

    explicit CallSession(QString id) : callId(std::move(id)) {}
};

// True when there is no session or it belongs to another call id.
bool shouldStartNewSession(const std::optional<CallSession>& session, const QString& callId);

} // namespace mervanta
