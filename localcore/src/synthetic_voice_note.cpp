/*
 * Builds an Ogg Opus stream by hand: a page with the Opus header, a page with the tags, then audio
 * pages filled with identical silent packets. Each page is assembled with a zero checksum, which
 * is then computed and patched in before the page joins the output. Reading a length back does not
 * reuse this code but goes through the general media detection.
 */
#include "synthetic_voice_note.h"

#include "media_facts.h"
#include "media_type.h"

#include <array>
#include <string_view>

namespace localcore {

namespace {

// Samples a decoder discards at the start. They are added to the audio pages' granule positions so
// that the playable length is not shortened by them.
constexpr uint16_t kPreSkip = 312;
constexpr int64_t kSamplesPerPacket = 960; // 20 ms at 48 kHz
// Fifty packets of 20 ms make one second per page. The count is stored in a single byte, so it
// must not exceed 255.
constexpr size_t kPacketsPerPage = 50;
// Table of contents byte: CELT-only full band, 20 ms, mono, one frame. With
// nothing after it the frame is empty, which a decoder plays as silence.
constexpr uint8_t kSilentPacket = 0xF8;

// Ogg's checksum works from the highest bit down, starts at zero and has no final inversion, so
// the common reflected CRC-32 would not match. As a check, table entry 1 is 0x04C11DB7.
uint32_t oggCrc(const std::vector<uint8_t>& page)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            entries[i] = value;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (const uint8_t byte : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    return crc;
}

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One page holding whole packets of less than 255 bytes each.
void appendPage(std::vector<uint8_t>& out, uint8_t flags, uint64_t granule, uint32_t sequence,
                const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
    putLittleEndian(page, granule, 8);
    putLittleEndian(page, 0x4C434F52u, 4); // stream serial number
    putLittleEndian(page, sequence, 4);
    putLittleEndian(page, 0, 4); // checksum, filled in below
    page.push_back(static_cast<uint8_t>(packets.size()));
    // One length byte per packet is enough only below 255; a value of 255 would mean that the
    // packet continues.
    for (const std::vector<uint8_t>& packet : packets)
        page.push_back(static_cast<uint8_t>(packet.size()));
    for (const std::vector<uint8_t>& packet : packets)
        page.insert(page.end(), packet.begin(), packet.end());
    const uint32_t crc = oggCrc(page);
    // The checksum field starts at byte 22: 4 for the capture pattern, 1 version, 1 flags, 8
    // granule, 4 serial and 4 sequence.
    for (int i = 0; i < 4; ++i)
        page[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    out.insert(out.end(), page.begin(), page.end());
}

std::vector<uint8_t> byteVectorOf(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

std::vector<uint8_t> SyntheticVoiceNote::encode(int64_t durationMicros)
{
    std::vector<uint8_t> head = byteVectorOf("OpusHead");
    head.push_back(1); // version
    head.push_back(1); // channels
    putLittleEndian(head, kPreSkip, 2);
    putLittleEndian(head, 48000, 4);
    putLittleEndian(head, 0, 2); // output gain
    head.push_back(0);           // channel mapping family
    std::vector<uint8_t> tags = byteVectorOf("OpusTags");
    const std::string_view vendor = "localcore";
    putLittleEndian(tags, vendor.size(), 4);
    tags.insert(tags.end(), vendor.begin(), vendor.end());
    putLittleEndian(tags, 0, 4); // no comments

    std::vector<uint8_t> out;
    uint32_t sequence = 0;
    appendPage(out, 0x02, 0, sequence++, {head});
    appendPage(out, 0x00, 0, sequence++, {tags});
    const int64_t samples = std::max<int64_t>(0, durationMicros) * 48 / 1000;
    // Rounds up to whole packets, with at least one even for a zero or negative duration. For
    // 1,010,000 microseconds there are 48,480 samples and 51 packets: a page of 50 ending at
    // granule 48,312 and a last page of one ending at 48,792.
    const int64_t packets = std::max<int64_t>(1, (samples + kSamplesPerPacket - 1) / kSamplesPerPacket);
    int64_t written = 0;
    while (written < packets) {
        const int64_t count = std::min<int64_t>(kPacketsPerPage, packets - written);
        written += count;
        const bool last = written == packets;
        // The last page's granule position ends the stream at the recorded
        // length exactly.
        const int64_t granule = kPreSkip + (last ? samples : written * kSamplesPerPacket);
        appendPage(out, last ? 0x04 : 0x00, static_cast<uint64_t>(granule), sequence++,
                   std::vector<std::vector<uint8_t>>(static_cast<size_t>(count), {kSilentPacket}));
    }
    return out;
}

std::optional<int64_t> SyntheticVoiceNote::durationOf(std::span<const uint8_t> bytes)
{
    const MediaFacts facts = MediaFacts::read(MediaType::detect(bytes), bytes, bytes, bytes.size());
    if (facts.kind != MediaFacts::Kind::VoiceNote)
        return std::nullopt;
    // The result is in whole milliseconds expressed as microseconds, so a finer length does not
    // survive encoding and reading back.
    return static_cast<int64_t>(facts.durationMs) * 1000;
}

} // namespace localcore
