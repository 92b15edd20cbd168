/*
 * Works out a picture's pixel size or a sound's length from a few header fields, without decoding
 * any content. The detected media type picks one parser, and each parser checks that the bytes it
 * needs are present before it reads them at fixed offsets or walks from chunk to chunk. A header
 * that is cut short or makes no sense yields a default MediaFacts, whose kind is None. Only the
 * Ogg parser needs the end of the file, and only the WAV parser needs its full size.
 */
#include "media_facts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace localcore {

namespace {

// These readers do no bounds check of their own: the caller must have made sure that all the bytes
// from at onwards exist.
uint32_t be16(std::span<const uint8_t> b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
uint32_t be32(std::span<const uint8_t> b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
uint32_t le16(std::span<const uint8_t> b, size_t at) { return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8); }
uint32_t le24(std::span<const uint8_t> b, size_t at) { return le16(b, at) | (uint32_t{b[at + 2]} << 16); }
uint32_t le32(std::span<const uint8_t> b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
uint64_t le64(std::span<const uint8_t> b, size_t at) { return uint64_t{le32(b, at)} | (uint64_t{le32(b, at + 4)} << 32); }

bool has(std::span<const uint8_t> b, size_t at, std::string_view text)
{
    return b.size() >= at + text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// A picture with a zero side counts as unreadable, so facts of kind Image have both sides above
// zero.
MediaFacts image(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return {};
    return {MediaFacts::Kind::Image, width, height, 0};
}

MediaFacts pngFacts(std::span<const uint8_t> b)
{
    // The 8-byte signature and the 4-byte chunk length come before "IHDR" at 12; width and height
    // follow it, big-endian.
    if (b.size() < 24 || !has(b, 12, "IHDR"))
        return {};
    return image(be32(b, 16), be32(b, 20));
}

MediaFacts gifFacts(std::span<const uint8_t> b)
{
    return b.size() < 10 ? MediaFacts{} : image(le16(b, 6), le16(b, 8));
}

MediaFacts jpegFacts(std::span<const uint8_t> b)
{
    // Skips the two-byte start-of-image marker and then goes from segment to segment until a frame
    // header gives the size.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) {
            ++at;
            continue;
        }
        const uint8_t marker = b[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // These markers stand alone without a length field, so reading one would take the next
        // marker's bytes for a length.
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const uint32_t length = be16(b, at + 2);
        // The range 0xc0 to 0xcf holds the frame headers, except for 0xc4 (Huffman tables), 0xc8
        // (reserved) and 0xcc (arithmetic coding conditions).
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            if (at + 9 > b.size())
                return {};
            // After marker, length and a precision byte comes the height at 5 and then the width
            // at 7, hence the swapped order.
            return image(be16(b, at + 7), be16(b, at + 5));
        }
        if (marker == 0xd9 || marker == 0xda || length < 2)
            return {};
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next one at 20.
        at += 2 + length;
    }
    return {};
}

MediaFacts webpFacts(std::span<const uint8_t> b)
{
    if (has(b, 12, "VP8X") && b.size() >= 30)
        return image(le24(b, 24) + 1, le24(b, 27) + 1);
    if (has(b, 12, "VP8L") && b.size() >= 25) {
        // Two 14-bit fields, each holding the side minus one, are packed from the lowest bit up,
        // so a stored 0 means 1 pixel and 0x3fff means 16384.
        const uint32_t bits = le32(b, 21);
        return image((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
    }
    // The upper two bits of each 16-bit field are a scaling hint and are masked off.
    if (has(b, 12, "VP8 ") && b.size() >= 30)
        return image(le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff);
    return {};
}

MediaFacts bmpFacts(std::span<const uint8_t> b)
{
    if (b.size() < 26)
        return {};
    const auto height = static_cast<int32_t>(le32(b, 22));
    // A negative height marks rows stored top-down. It is negated in 64 bits because the lowest
    // int32_t has no positive counterpart in 32 bits.
    return image(le32(b, 18), height < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(height)) : static_cast<uint32_t>(height));
}

MediaFacts voiceNote(uint64_t durationMs)
{
    return {MediaFacts::Kind::VoiceNote, 0, 0, durationMs};
}

// The granule position of the last Ogg page in the tail.
std::optional<uint64_t> lastGranule(std::span<const uint8_t> tail)
{
    // Searches backwards from the last place where a 27-byte page header still fits, so the first
    // match is the last page. The exit test sits inside the loop because an unsigned index cannot
    // drop below 0.
    for (size_t at = tail.size() >= 27 ? tail.size() - 27 : 0;; --at) {
        if (has(tail, at, "OggS") && at + 14 <= tail.size())
            return le64(tail, at + 6);
        if (at == 0)
            return std::nullopt;
    }
}

MediaFacts oggFacts(std::span<const uint8_t> head, std::span<const uint8_t> tail)
{
    // The first page carries the codec's identification header.
    if (head.size() < 28 || !has(head, 0, "OggS"))
        return {};
    const size_t segments = head[26];
    // The page header is 27 bytes plus one length byte per segment; with one segment the packet
    // starts at 28.
    const size_t packet = 27 + segments;
    const std::optional<uint64_t> granule = lastGranule(tail);
    if (!granule)
        return {};
    if (has(head, packet, "OpusHead") && head.size() >= packet + 12) {
        const uint64_t preSkip = le16(head, packet + 10);
        // Samples to be skipped at the start are not heard. A granule of 96312 with a pre-skip of
        // 312 leaves 96000 samples, or 2000 ms; a smaller granule than the pre-skip gives 0.
        const uint64_t samples = *granule > preSkip ? *granule - preSkip : 0;
        return voiceNote(samples / 48); // Opus granules count 48 kHz samples
    }
    if (has(head, packet, "\x01vorbis") && head.size() >= packet + 16) {
        const uint32_t rate = le32(head, packet + 12);
        if (rate == 0)
            return {};
        return voiceNote(*granule * 1000 / rate);
    }
    return {};
}

MediaFacts wavFacts(std::span<const uint8_t> b, uint64_t fileSize)
{
    uint32_t byteRate = 0;
    // The first chunk follows "RIFF", the size and "WAVE", 12 bytes in all. The byte rate must
    // come from a "fmt " chunk found before "data".
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = le32(b, at + 4);
        if (has(b, at, "fmt ") && at + 20 <= b.size())
            byteRate = le32(b, at + 16);
        if (has(b, at, "data")) {
            if (byteRate == 0)
                return {};
            // A data chunk that claims more than the file holds is cut to it.
            const uint64_t bytes = std::min<uint64_t>(size, fileSize > at + 8 ? fileSize - at - 8 : 0);
            // With the data chunk at 36 in a file of 32044 bytes, at most 32000 bytes count; at
            // 16000 bytes per second that is 2000 ms.
            return voiceNote(bytes * 1000 / byteRate);
        }
        // In 64 bits: a chunk size near 4 GiB must not wrap to a step of 0.
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return {};
}

} // namespace

MediaFacts MediaFacts::read(const std::string& type, std::span<const uint8_t> head, std::span<const uint8_t> tail,
                            uint64_t fileSize)
{
    if (type == "image/png")
        return pngFacts(head);
    if (type == "image/gif")
        return gifFacts(head);
    if (type == "image/jpeg")
        return jpegFacts(head);
    if (type == "image/webp")
        return webpFacts(head);
    if (type == "image/bmp")
        return bmpFacts(head);
    if (type == "audio/ogg")
        return oggFacts(head, tail);
    if (type == "audio/wav")
        return wavFacts(head, fileSize);
    return {};
}

} // namespace localcore
