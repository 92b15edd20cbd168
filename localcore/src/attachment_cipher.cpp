/*
 * Stores data encrypted as a libsodium secretstream: a header, then sealed chunks. A Writer
 * gathers plain bytes until a chunk is full, seals it and appends it; finish must come last, as it
 * writes the chunk with the final tag. open passes the decrypted chunks to a callback and refuses
 * a file that ends without that tag, and readAll collects them in memory.
 */
#include "attachment_cipher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace localcore {

namespace {

using StreamState = crypto_secretstream_xchacha20poly1305_state;
constexpr size_t kHeader = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr size_t kOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;

// libsodium takes the key as a bare pointer without a length, so a different key size has to stop
// the build.
static_assert(Crypto::kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);

std::string reason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// Must agree with how Writer cuts chunks. A plain length of 0 gives one chunk; a length of exactly
// kChunk gives two, a full one and an empty final one, so kHeader + kChunk + 2 * kOverhead.
uint64_t AttachmentCipher::sealedLength(uint64_t plainLength)
{
    const uint64_t chunks = plainLength / kChunk + 1; // the final chunk may be empty
    return kHeader + plainLength + chunks * kOverhead;
}

AttachmentCipher::Writer::Writer(const Crypto::Key& key, const std::filesystem::path& file)
    : m_state(sizeof(StreamState))
{
    if (sodium_init() < 0)
        throw Failure("libsodium cannot be initialised");
    // O_EXCL makes an existing file an error instead of overwriting it, O_NOFOLLOW refuses a
    // symbolic link as the last path component, and 0600 limits access to the owner.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Failure(reason("cannot create the stored file"));
    m_file = ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds, so on failure it is closed here.
    if (!m_file) {
        ::close(fd);
        throw Failure(reason("cannot open the stored file"));
    }
    uint8_t header[kHeader];
    // Generates the header, which is stored unencrypted at the front because reading needs it
    // before the first chunk.
    crypto_secretstream_xchacha20poly1305_init_push(reinterpret_cast<StreamState*>(m_state.data()), header, key.data());
    if (std::fwrite(header, 1, kHeader, m_file) != kHeader)
        throw Failure(reason("cannot write the stored file"));
    // The buffer never holds more than kChunk bytes, so later inserts do not reallocate it and
    // leave copies of plain text behind.
    m_pending.reserve(kChunk);
}

AttachmentCipher::Writer::~Writer()
{
    // Still set only when finish was not reached. The partial file then stays on disk without a
    // final chunk, and open refuses it.
    if (m_file)
        std::fclose(m_file);
    sodium_memzero(m_state.data(), m_state.size());
}

void AttachmentCipher::Writer::write(std::span<const uint8_t> plain)
{
    while (!plain.empty()) {
        // With room for 10 more bytes and 25 given, 10 complete the chunk, which is sealed, and
        // the other 15 go on to the next.
        const size_t take = std::min(plain.size(), kChunk - m_pending.size());
        m_pending.insert(m_pending.end(), plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(take));
        plain = plain.subspan(take);
        m_plainLength += take;
        if (m_pending.size() == kChunk)
            sealChunk(false);
    }
}

void AttachmentCipher::Writer::sealChunk(bool last)
{
    std::vector<uint8_t> sealed(m_pending.size() + kOverhead);
    // Each push advances the stream state, so chunks can be opened only in the order in which they
    // were sealed.
    crypto_secretstream_xchacha20poly1305_push(reinterpret_cast<StreamState*>(m_state.data()), sealed.data(), nullptr,
                                               m_pending.data(), m_pending.size(), nullptr, 0,
                                               last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    sodium_memzero(m_pending.data(), m_pending.size());
    m_pending.clear();
    if (std::fwrite(sealed.data(), 1, sealed.size(), m_file) != sealed.size())
        throw Failure(reason("cannot write the stored file"));
}

void AttachmentCipher::Writer::finish()
{
    // Runs even with nothing pending, since the final tag is what marks the file as complete.
    sealChunk(true);
    const bool flushed = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared before the throw below, so the destructor does not close the file a second time.
    m_file = nullptr;
    if (!flushed || !closed)
        throw Failure(reason("cannot write the stored file"));
}

void AttachmentCipher::open(const Crypto::Key& key, const std::filesystem::path& path,
                            const std::function<bool(std::span<const uint8_t>)>& chunk)
{
    if (sodium_init() < 0)
        throw Failure("libsodium cannot be initialised");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw Failure(reason("cannot open the stored file"));
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw Failure(reason("cannot open the stored file"));
    }
    uint8_t header[kHeader];
    StreamState state;
    if (std::fread(header, 1, kHeader, file.get()) != kHeader ||
        crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key.data()) != 0)
        throw Failure("the stored file is damaged");
    std::vector<uint8_t> sealed(kChunk + kOverhead);
    std::vector<uint8_t> plain(kChunk);
    for (;;) {
        const size_t got = std::fread(sealed.data(), 1, sealed.size(), file.get());
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        // A read shorter than the overhead means that the file ended before a final chunk. The
        // pull fails for a wrong key and for changed or reordered chunks.
        if (got < kOverhead ||
            crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plainLength, &tag, sealed.data(), got,
                                                       nullptr, 0) != 0)
            throw Failure("the stored file is damaged");
        const bool last = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        // Only the final chunk is short, and nothing follows it.
        if (last != (got < sealed.size()))
            throw Failure("the stored file is damaged");
        // The span is valid only during the callback, as the buffer is wiped and reused. Earlier
        // chunks are delivered before later ones are checked, so the data counts as complete only
        // once open returns after the final chunk; a callback that answers false leaves the rest
        // unchecked.
        const bool more = chunk(std::span<const uint8_t>(plain.data(), static_cast<size_t>(plainLength)));
        sodium_memzero(plain.data(), plain.size());
        if (last || !more)
            return;
    }
}

std::vector<uint8_t> AttachmentCipher::readAll(const Crypto::Key& key, const std::filesystem::path& file)
{
    std::vector<uint8_t> all;
    open(key, file, [&all](std::span<const uint8_t> plain) {
        all.insert(all.end(), plain.begin(), plain.end());
        // Asks for every chunk up to the final one; damage found on the way throws, and no partial
        // data is returned.
        return true;
    });
    return all;
}

} // namespace localcore
