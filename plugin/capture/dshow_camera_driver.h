#pragma once

// The camera provider of the core library's video interface on Windows,
// over DirectShow: the video input devices, their YUY2 sizes, and a capture
// graph whose sample grabber hands every frame to the core library's
// producer. Qt-free.

#ifdef _WIN32

#include "api/include/messaging_providers.h"
#include "plugin/capture/video_capture.h"

#include <cstdint>
#include <string>
#include <vector>

struct ISampleGrabberCB;

namespace lynthorn {

// The callback through which a started device's sample grabber hands each
// sample to `producer` as a YUY2 frame of `width` × `height` (rows of
// 2 × width bytes); a sample shorter than that is dropped. One reference,
// whose release lets the producer go.
ISampleGrabberCB* makeDShowFrameCallback(messaging::video::VideoProducer producer, uint32_t width, uint32_t height);

// The driver behind the `MessagingVideo_Driver` registered with the core
// library: made once, never freed.
class DShowDriver {
public:
    DShowDriver();
    MessagingVideo_Driver* object() { return &m_block.object; }

private:
    struct Block {
        MessagingVideo_Driver object;
        DShowDriver* driver;
    };
    static MessagingVideo_Device** devices(MessagingVideo_Driver* self, uintptr_t* count);

    Block m_block;
    std::vector<MessagingVideo_Device*> m_devices;
};

} // namespace lynthorn

#endif
