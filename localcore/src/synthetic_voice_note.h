#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace localcore {

// The recordings of this core, which has no microphone: a 440 Hz tone as
// 8-bit samples at 8 kHz behind a small header ("LCVN", version 1, the
// length in microseconds, the sample rate). The player reads the length back
// from it.
class SyntheticVoiceNote {
public:
    static constexpr int32_t kSampleRate = 8000;

    static std::vector<uint8_t> encode(int64_t durationMicros);
    // The length, or nothing for bytes that are not such a recording.
    static std::optional<int64_t> durationOf(std::span<const uint8_t> bytes);
};

} // namespace localcore
