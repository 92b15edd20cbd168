/*
 * Maps lock timeouts to milliseconds and back; fromInt measures its distances through duration, so
 * both directions share one table.
 */
#include "app/core/timeout_options.h"

#include <cstdlib>

namespace mervanta {

std::chrono::milliseconds TimeoutOptionsExtension::duration(TimeoutOptions option)
{
    using std::chrono::milliseconds;
    switch (option) {
    case TimeoutOptions::immediately: return milliseconds(0);
    case TimeoutOptions::thirtySeconds: return milliseconds(30000);
    case TimeoutOptions::oneMinute: return milliseconds(60000);
    case TimeoutOptions::fiveMinutes: return milliseconds(300000);
    case TimeoutOptions::halfHour: return milliseconds(1800000);
    case TimeoutOptions::oneHour: return milliseconds(3600000);
    case TimeoutOptions::sixHours: return milliseconds(21600000);
    }
    // Reached only by a value that matches no enumerator, which then counts as no delay.
    return milliseconds(0);
}

TimeoutOptions TimeoutOptionsExtension::fromInt(long long ms)
{
    TimeoutOptions best = values.front();
    long long bestDistance = std::llabs(ms - duration(best).count());
    for (TimeoutOptions option : values) {
        const long long distance = std::llabs(ms - duration(option).count());
        // Strict comparison keeps the earlier, shorter option on a tie: 45000 is 15000 from both
        // 30000 and 60000, so thirtySeconds stays.
        if (distance < bestDistance) {
            best = option;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace mervanta
