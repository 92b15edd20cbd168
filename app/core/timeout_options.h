#pragma once

#include <array>
#include <chrono>

namespace mervanta {

// How long the main window may stay in the background before the PIN lock
// is shown again on return.
enum class TimeoutOptions { immediately, thirtySeconds, oneMinute, fiveMinutes, halfHour, oneHour, sixHours };

class TimeoutOptionsExtension {
public:
    static constexpr std::array<TimeoutOptions, 7> values{
        TimeoutOptions::immediately, TimeoutOptions::thirtySeconds, TimeoutOptions::oneMinute,
        TimeoutOptions::fiveMinutes, TimeoutOptions::halfHour,      TimeoutOptions::oneHour,
        TimeoutOptions::sixHours};

    static std::chrono::milliseconds duration(TimeoutOptions option);
    // The option whose duration is nearest to `ms`; on a tie the shorter one.
    static TimeoutOptions fromInt(long long ms);
};

} // namespace mervanta
