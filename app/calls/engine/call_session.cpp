/*
 * Decides by call id whether a call needs fresh bookkeeping.
 */
#include "app/calls/engine/call_session.h"

namespace mervanta {

bool shouldStartNewSession(const std::optional<CallSession>& session, const QString& callId)
{
    return !session || session->callId != callId;
}

} // namespace mervanta
