/*
 * Forwards the camera driver's device calls to the Linux kernel, and chooses between that layer
 * and a fake one. Candidate nodes come from a scan of /dev, and a stable name from resolving the
 * links under /dev/v4l/by-path. The system layer keeps no state, so each descriptor and mapping it
 * gives out stays the caller's to close or unmap.
 */
#include "plugin/capture/v4l2_io.h"

#ifdef __linux__

#include "plugin/capture/fake_v4l2_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

namespace lynthorn {

namespace {

class SystemV4l2Io final : public V4l2Io {
public:
    std::vector<std::string> nodes() override
    {
        std::vector<std::pair<long, std::string>> found;
        std::error_code error;
        // The error code form gives an empty range when the directory cannot be opened, instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
            const std::string name = entry.path().filename().string();
            // The size test drops a bare "video", whose empty digit string would pass the all_of
            // check below.
            if (name.rfind("video", 0) != 0 || name.size() == 5)
                continue;
            const std::string digits = name.substr(5);
            if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            found.emplace_back(std::strtol(digits.c_str(), nullptr, 10), entry.path().string());
        }
        // Sorting by number puts video2 before video10, which sorting by name would not.
        std::sort(found.begin(), found.end());
        std::vector<std::string> nodes;
        for (auto& [number, path] : found)
            nodes.push_back(std::move(path));
        return nodes;
    }

    std::string byPathOf(const std::string& node) override
    {
        std::error_code error;
        const std::filesystem::path wanted = std::filesystem::canonical(node, error);
        if (error)
            return {};
        for (const auto& entry : std::filesystem::directory_iterator("/dev/v4l/by-path", error)) {
            std::error_code resolve;
            // Both sides are resolved, so a link matches whatever way it is written. A dangling
            // link sets its own error code and is passed over.
            if (std::filesystem::canonical(entry.path(), resolve) == wanted && !resolve)
                return entry.path().string();
        }
        return {};
    }

    // O_NONBLOCK makes a dequeue with no frame ready fail with EAGAIN; the waiting is left to
    // poll.
    int open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }

    int ioctl(int fd, unsigned long request, void* argument) override
    {
        int result;
        do
            result = ::ioctl(fd, request, argument);
        while (result == -1 && errno == EINTR);
        return result;
    }

    void* mmap(std::size_t length, int fd, long offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }

    int munmap(void* address, std::size_t length) override { return ::munmap(address, length); }
    int close(int fd) override { return ::close(fd); }

    int poll(int fd, int timeoutMs) override
    {
        pollfd entry{fd, POLLIN, 0};
        const int result = ::poll(&entry, 1, timeoutMs);
        // poll counts an error or hang-up as an event, so a lone one would pass for a ready frame.
        // When POLLIN is set as well, the result stays ready.
        if (result > 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (entry.revents & POLLIN) == 0) {
            errno = EIO;
            return -1;
        }
        return result;
    }
};

} // namespace

std::shared_ptr<V4l2Io> V4l2Io::system()
{
    static const std::shared_ptr<V4l2Io> layer = std::make_shared<SystemV4l2Io>();
    return layer;
}

std::shared_ptr<V4l2Io> V4l2Io::current()
{
    // The variable is read at each call, and an empty value counts as unset; each layer is built
    // once, on first use.
    const char* fake = std::getenv("MERVANTA_FAKE_CAMERAS");
    if (fake != nullptr && *fake != '\0') {
        static const std::shared_ptr<V4l2Io> layer = FakeV4l2Io::standard();
        return layer;
    }
    return system();
}

} // namespace lynthorn

#endif
