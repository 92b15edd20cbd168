/*
 * Copies a log file block by block through a liblzma encoder into a target file it has created or
 * truncated. Each pass of the loop refills the input if the encoder has used it up, runs the
 * encoder once and writes out what came of it. The size taken at the start bounds the reading, so
 * a log that grows meanwhile does not prolong the run. Small holders release the descriptors and
 * the encoder's memory on normal, stopped and thrown exits alike.
 */
#include "log_extractor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <lzma.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace localcore {

namespace {

constexpr size_t kBlock = 64 * 1024;

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct LzmaStream {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&stream); }
};

// Takes the reason from errno, so call it straight after the failing system call.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path)
{
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeAll(int fd, const uint8_t* data, size_t size, const std::filesystem::path& target)
{
    while (size > 0) {
        // write() may take fewer bytes than offered: of 100 bytes with 60 taken, the next call
        // offers the last 40.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", target);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

} // namespace

bool LogExtractor::extract(const std::filesystem::path& log, const std::filesystem::path& target,
                           const Progress& progress)
{
    Fd in;
    in.fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code ignored;
    const int64_t total = in.fd >= 0 ? static_cast<int64_t>(std::filesystem::file_size(log, ignored)) : 0;

    Fd out;
    out.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out.fd < 0)
        fail("cannot create", target);

    LzmaStream lzma;
    if (lzma_easy_encoder(&lzma.stream, LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64) != LZMA_OK)
        throw std::runtime_error("cannot start the xz encoder");

    std::vector<uint8_t> input(kBlock);
    std::vector<uint8_t> output(kBlock);
    int64_t done = 0;
    bool finishing = false;
    while (true) {
        if (lzma.stream.avail_in == 0 && !finishing) {
            // With a total of 100000 the reads ask for 65536 and then 34464 bytes; done then
            // equals total and finishing is set.
            const size_t want = static_cast<size_t>(std::min<int64_t>(kBlock, total - done));
            ssize_t got = 0;
            if (want > 0 && in.fd >= 0) {
                got = ::read(in.fd, input.data(), want);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    fail("cannot read", log);
            }
            lzma.stream.next_in = input.data();
            lzma.stream.avail_in = static_cast<size_t>(got);
            done += got;
            finishing = got == 0 || done >= total;
            if (!finishing && !progress(total, done, false))
                return false;
        }
        lzma.stream.next_out = output.data();
        lzma.stream.avail_out = output.size();
        // liblzma wants LZMA_FINISH repeated until LZMA_STREAM_END, so finishing is not reset and
        // no more input is read after it.
        const lzma_ret result = lzma_code(&lzma.stream, finishing ? LZMA_FINISH : LZMA_RUN);
        // Written before the result is looked at: the call that ends the stream can also hand back
        // its last bytes.
        writeAll(out.fd, output.data(), output.size() - lzma.stream.avail_out, target);
        if (result == LZMA_STREAM_END)
            break;
        if (result != LZMA_OK)
            throw std::runtime_error("the xz encoder failed with code " + std::to_string(result));
    }
    if (::fsync(out.fd) != 0)
        fail("cannot write", target);
    return progress(total, done, true);
}

const char* LogExtractor::libraryVersion()
{
    return lzma_version_string();
}

} // namespace localcore
