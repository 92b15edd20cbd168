/*
 * Passes one log line on in a blocking call; no level is filtered here.
 */
#include "api/startup/core_log.h"

#include "api/transport/core_calls.h"

namespace mervanta {

void CoreLog::log(const QString& target, LogFilter level, const QString& message)
{
    CoreCalls::sync<Unit>(fn::Core_log, target, level, message);
}

} // namespace mervanta
