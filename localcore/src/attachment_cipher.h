#pragma once

#include "crypto.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace localcore {

// The form in which attachments are kept, on the profile's disk and at the
// service alike: libsodium's secret stream (XChaCha20-Poly1305) under a key
// of the attachment's own, in chunks of kChunk plain bytes, the last one
// marked final. Plain bytes never reach a file; a file that was cut short,
// altered or sealed with another key fails to open.
class AttachmentCipher {
public:
    static constexpr size_t kChunk = 64 * 1024;

    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Bytes of the sealed form of plainLength plain bytes.
    static uint64_t sealedLength(uint64_t plainLength);

    // Seals plain bytes, as they come, into a new file (created exclusively,
    // mode 0600, never through a symbolic link). Throws Failure.
    class Writer {
    public:
        Writer(const Crypto::Key& key, const std::filesystem::path& file);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void write(std::span<const uint8_t> plain);
        // Seals the last chunk and closes the file.
        void finish();
        uint64_t plainLength() const { return m_plainLength; }

    private:
        void sealChunk(bool last);

        std::FILE* m_file = nullptr;
        std::vector<uint8_t> m_state;
        std::vector<uint8_t> m_pending;
        uint64_t m_plainLength = 0;
    };

    // Opens the sealed file and hands its plain bytes to `chunk` in order;
    // `chunk` returns false to stop early. Throws Failure when the file is
    // missing, shorter than a complete stream, altered or not sealed with
    // this key.
    static void open(const Crypto::Key& key, const std::filesystem::path& file,
                     const std::function<bool(std::span<const uint8_t>)>& chunk);
    // The whole plain content.
    static std::vector<uint8_t> readAll(const Crypto::Key& key, const std::filesystem::path& file);
};

} // namespace localcore
