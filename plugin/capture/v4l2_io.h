#pragma once

// The few system calls the camera driver makes on video device nodes, behind
// an interface so that the driver runs against a fake device layer where
// there is no camera (CI has neither a camera nor a loopback module).
// Qt-free; Linux only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lynthorn {

class V4l2Io {
public:
    virtual ~V4l2Io() = default;

    // The device nodes that may be cameras (/dev/video0, /dev/video1, …), in
    // the order of their numbers.
    virtual std::vector<std::string> nodes() = 0;
    // The stable name of `node` under /dev/v4l/by-path that leads to it, or
    // empty when there is none.
    virtual std::string byPathOf(const std::string& node) = 0;

    // As open(2), ioctl(2), mmap(2) (shared, read and write), munmap(2) and
    // close(2): -1 (or MAP_FAILED) with errno set on failure.
    virtual int open(const std::string& path) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual void* mmap(std::size_t length, int fd, long offset) = 0;
    virtual int munmap(void* address, std::size_t length) = 0;
    virtual int close(int fd) = 0;
    // Waits at most `timeoutMs` for a frame to be ready on `fd`: > 0 ready,
    // 0 timed out, -1 failed (errno set).
    virtual int poll(int fd, int timeoutMs) = 0;

    // The layer in use: the system's, or the fake when the environment
    // variable MERVANTA_FAKE_CAMERAS is set (tests of the whole program).
    static std::shared_ptr<V4l2Io> current();
    static std::shared_ptr<V4l2Io> system();
};

} // namespace lynthorn
