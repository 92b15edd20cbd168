#include "synthetic_voice_note.h"

#include "byte_reader.h"
#include "byte_writer.h"

#include <cmath>
#include <numbers>

namespace localcore {

namespace {
constexpr uint8_t kMagic[4] = {'L', 'C', 'V', 'N'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;
} // namespace

std::vector<uint8_t> SyntheticVoiceNote::encode(int64_t durationMicros)
{
    const int64_t samples = std::max<int64_t>(0, durationMicros) * kSampleRate / 1'000'000;
    ByteWriter out;
    out.writeRaw(kMagic);
    out.writeU32(kVersion);
    out.writeI64(durationMicros);
    out.writeU32(kSampleRate);
    std::vector<uint8_t> bytes = out.bytes();
    bytes.reserve(kHeaderSize + static_cast<size_t>(samples));
    for (int64_t i = 0; i < samples; ++i) {
        const double phase = 2.0 * std::numbers::pi * 440.0 * double(i) / kSampleRate;
        bytes.push_back(static_cast<uint8_t>(128 + std::lround(60.0 * std::sin(phase))));
    }
    return bytes;
}

std::optional<int64_t> SyntheticVoiceNote::durationOf(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
        return std::nullopt;
    ByteReader reader(bytes.subspan(4));
    if (reader.readU32() != kVersion)
        return std::nullopt;
    const int64_t duration = reader.readI64();
    if (duration < 0 || reader.readU32() != static_cast<uint32_t>(kSampleRate))
        return std::nullopt;
    return duration;
}

} // namespace localcore
