#pragma once

// A device layer of made-up cameras for the camera driver, where no camera
// exists: it answers the calls the driver makes (capabilities, formats,
// frame sizes, buffers, streaming) and produces YUYV frames of four colour
// bars (red, green, blue, white) at the camera's frame rate. Tests describe
// their cameras; the whole program gets `standard()` through an environment
// variable. Qt-free; Linux only.

#include "plugin/capture/v4l2_io.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace lynthorn {

class FakeV4l2Io final : public V4l2Io {
public:
    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
        // A stepwise range up to these (0: a discrete size).
        uint32_t maxWidth = 0;
        uint32_t maxHeight = 0;
    };
    struct Format {
        uint32_t pixelFormat = 0;
        std::vector<Size> sizes;
    };
    struct Camera {
        std::string node;
        std::string byPath;
        std::string card;
        // Device capabilities; V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
        // unless a test says otherwise.
        uint32_t capabilities = 0x04000001;
        std::vector<Format> formats;
        // Bytes per row the driver chooses (0: 2 × width).
        uint32_t bytesPerLine = 0;
        // Bytes a frame reports used (0: the whole image).
        uint32_t bytesUsed = 0;
        int framesPerSecond = 30;
        // The node cannot be opened.
        bool broken = false;
    };

    explicit FakeV4l2Io(std::vector<Camera> cameras);
    // One camera "Fake Camera" offering YUYV 640 × 480 and 1280 × 720.
    static std::shared_ptr<V4l2Io> standard();

    // The YUYV bytes of the four bars at a row's pixel `x` of `width`.
    static void barColour(uint32_t x, uint32_t width, uint8_t& y, uint8_t& u, uint8_t& v);

    // What happened, for tests.
    int openDescriptors() const;
    int streamsStarted() const;
    int streamsStopped() const;
    int mappedBuffers() const;

    std::vector<std::string> nodes() override;
    std::string byPathOf(const std::string& node) override;
    int open(const std::string& path) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(std::size_t length, int fd, long offset) override;
    int munmap(void* address, std::size_t length) override;
    int close(int fd) override;
    int poll(int fd, int timeoutMs) override;

private:
    struct Open {
        std::size_t camera = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t stride = 0;
        std::vector<std::vector<uint8_t>> buffers;
        std::vector<uint32_t> queued;
        bool streaming = false;
        uint64_t frames = 0;
        std::chrono::steady_clock::time_point nextFrame;
    };

    int fail(int error);
    void fill(Open& open, std::vector<uint8_t>& buffer);

    const std::vector<Camera> m_cameras;
    mutable std::mutex m_mutex;
    std::map<int, Open> m_open;
    int m_nextFd = 1000;
    int m_started = 0;
    int m_stopped = 0;
    int m_mapped = 0;
};

} // namespace lynthorn
