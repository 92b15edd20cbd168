#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace localcore {

// The recordings of this core, which has no microphone: an Ogg Opus stream
// (mono, 48 kHz) of the recorded length made of 20 ms packets that carry no
// sound, so that any Opus player plays it as silence and its length reads
// from the last page's granule position like any other voice note's.
class SyntheticVoiceNote {
public:
    static std::vector<uint8_t> encode(int64_t durationMicros);
    // The length of an Ogg Opus (or other voice-note) file, or nothing for
    // bytes that are none.
    static std::optional<int64_t> durationOf(std::span<const uint8_t> bytes);
};

} // namespace localcore
