#pragma once

#include "api/startup/log_filter.h"

#include <QString>

namespace mervanta {

// Writes one line into the core library's own log.
class CoreLog {
public:
    // Function 192 (synchronous): returns when the core library has taken
    // the line. Failures reach the caller.
    static void log(const QString& target, LogFilter level, const QString& message);
};

} // namespace mervanta
