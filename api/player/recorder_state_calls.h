#pragma once

#include "api/handles/handle_types.h"

#include <QByteArray>

#include <chrono>
#include <optional>

namespace mervanta {

// The getters and the command of one recording (synchronous).
class RecorderStateCalls {
public:
    // The recorded bytes once the recording is finished.
    static std::optional<QByteArray> done(const RecorderState& state);
    // The length recorded so far.
    static std::chrono::microseconds duration(const RecorderState& state);
    // Ends the recording; at least one more state follows, whose done()
    // answers the bytes.
    static void finish(const RecorderState& state);

    // Only recordings of at least one second are sent.
    static constexpr std::chrono::microseconds shortestSent{1'000'000};
    static bool isLongEnoughToSend(std::chrono::microseconds duration) { return duration >= shortestSent; }
};

} // namespace mervanta
