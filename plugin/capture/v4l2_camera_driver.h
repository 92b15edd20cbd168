#pragma once

// The camera provider of the core library's video interface over V4L2: the
// cameras are the video device nodes that capture video, each named by its
// card name and bound again by its stable path; their formats are the
// YUYV frame sizes they offer; a capture streams memory-mapped buffers on a
// thread of its own into the core library's producer. Qt-free; Linux only.

#include "api/include/messaging_providers.h"
#include "plugin/capture/v4l2_io.h"
#include "plugin/capture/video_capture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lynthorn {

// One camera, behind a `MessagingVideo_Device`.
class V4l2Device {
public:
    V4l2Device(std::shared_ptr<V4l2Io> io, std::string friendlyName, std::string displayName);

    const std::string& friendlyName() const { return m_friendlyName; }
    // The node's stable path under /dev/v4l/by-path, else its /dev path.
    const std::string& displayName() const { return m_displayName; }

    // The YUYV sizes the camera offers now, once each in the order first met
    // (a stepwise range gives its smallest and largest size); empty after a
    // logged failure.
    std::vector<MessagingVideo_Format> formats() const;

    // The table object handed to the core library; it owns this device.
    static MessagingVideo_Device* makeObject(std::unique_ptr<V4l2Device> device);
    static V4l2Device* of(MessagingVideo_Device* object);

private:
    friend class V4l2Capture;
    static void free(MessagingVideo_Device* self);
    static const char* name(MessagingVideo_Device* self);
    static MessagingVideo_Session* start(MessagingVideo_Device* self, MessagingVideo_Format format,
                                         MessagingVideo_Producer* producer);
    static const MessagingVideo_Format* formats(MessagingVideo_Device* self, uintptr_t* count);

    const std::shared_ptr<V4l2Io> m_io;
    const std::string m_friendlyName;
    const std::string m_displayName;
    std::string m_nameCache;
    std::vector<MessagingVideo_Format> m_formatCache;
};

// A running capture: the open node, its mapped buffers and the streaming
// thread that pushes every whole frame to the producer. Made only by a start
// that succeeded.
class V4l2Capture {
public:
    ~V4l2Capture();
    V4l2Capture(const V4l2Capture&) = delete;
    V4l2Capture& operator=(const V4l2Capture&) = delete;

    // Opens `device` at the requested size and starts streaming; null after
    // a logged failure (the producer is then released before it returns).
    static std::unique_ptr<V4l2Capture> start(const V4l2Device& device, MessagingVideo_Format format,
                                              messaging::video::VideoProducer producer);

    // Stops streaming: once it returns no frame reaches the producer. The
    // producer itself goes with the capture.
    void stop();

private:
    struct Buffer {
        void* address = nullptr;
        std::size_t length = 0;
    };

    V4l2Capture(std::shared_ptr<V4l2Io> io, int fd, messaging::video::VideoProducer producer);
    void run();
    void close();

    const std::shared_ptr<V4l2Io> m_io;
    int m_fd = -1;
    messaging::video::VideoProducer m_producer;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_stride = 0;
    std::vector<Buffer> m_buffers;
    bool m_streaming = false;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// The driver behind the `MessagingVideo_Driver` registered with the core
// library.
class V4l2Driver {
public:
    explicit V4l2Driver(std::shared_ptr<V4l2Io> io);

    // The object to register: made once, never freed.
    MessagingVideo_Driver* object() { return &m_block.object; }

    // The cameras present now, as new devices owned by the caller; the
    // array is the driver's, valid until the next call.
    MessagingVideo_Device** devices(uintptr_t* count);

private:
    struct Block {
        MessagingVideo_Driver object;
        V4l2Driver* driver;
    };
    static MessagingVideo_Device** devicesEntry(MessagingVideo_Driver* self, uintptr_t* count);

    const std::shared_ptr<V4l2Io> m_io;
    Block m_block;
    std::vector<MessagingVideo_Device*> m_devices;
};

} // namespace lynthorn
