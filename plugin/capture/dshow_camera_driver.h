#pragma once

// The camera provider of the core library's video interface on Windows,
// over DirectShow: the video input devices, their YUY2 sizes, and a capture
// graph whose sample grabber hands every frame to the core library's
// producer. Qt-free.

#ifdef _WIN32

#include "api/include/messaging_providers.h"

#include <string>
#include <vector>

namespace lynthorn {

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
