/*
 * Captures from the first camera of a registered video driver and keeps the newest frame as RGBA.
 * setDriver() takes over the devices and picks a format, and acquire() and release() count users
 * so that a session runs only while someone wants frames. The driver then pushes YUY2 frames
 * through a Producer into deliver(), which checks, converts, forwards and stores them. m_mutex
 * guards the driver, device, session and user state, while m_frameMutex guards only the newest
 * frame, so a push never waits for a thread that is starting or stopping the capture.
 */
#include "plugin_cameras.h"

#include "call_media.h"
#include "cameras.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace localcore {

PluginCameras& PluginCameras::instance()
{
    // Never freed: the plug-in's threads may push frames until the process
    // ends.
    static auto* cameras = new PluginCameras;
    return *cameras;
}

void PluginCameras::setDriver(MessagingVideo_Driver* driver)
{
    // Filled under the lock but handed to Cameras::replace() after it is released. A null driver
    // leaves the list in Cameras as it was.
    std::vector<VideoSource> listed;
    {
        std::lock_guard lock(m_mutex);
        // The session came from one of these devices, so it ends before they are freed.
        stopCapture();
        for (MessagingVideo_Device* device : m_devices)
            device->table->free(device);
        m_devices.clear();
        m_driver = driver;
        if (driver != nullptr) {
            uintptr_t count = 0;
            MessagingVideo_Device** devices = driver->table->devices(driver, &count);
            m_devices.assign(devices, devices + count);
        }
        // The old format belonged to the old driver's camera; without a device it stays empty and
        // startCapture() does nothing.
        m_format.reset();
        if (!m_devices.empty()) {
            MessagingVideo_Device* first = m_devices.front();
            uintptr_t count = 0;
            const MessagingVideo_Format* formats = first->table->formats(first, &count);
            for (uintptr_t index = 0; index < count; ++index) {
                // The first format is the fallback and a 640 x 480 one replaces it: from 1280 x
                // 720 and 640 x 480 the second is taken, from 1280 x 720 and 1920 x 1080 the
                // first.
                if (index == 0 || (formats[index].width == 640 && formats[index].height == 480))
                    m_format = formats[index];
            }
        }
        // Ids count from 1 in the driver's order, so id 1 is the camera that captures.
        int64_t id = 1;
        for (MessagingVideo_Device* device : m_devices) {
            const char* name = device->table->name(device);
            listed.push_back({id++, name != nullptr ? name : ""});
        }
        // The user count outlives a change of driver: surfaces that called acquire() earlier get
        // the new camera without asking again.
        if (m_users > 0)
            startCapture();
    }
    // Cameras the environment names (tests of calls) stay this core's list.
    if (driver != nullptr && std::getenv("LOCALCORE_CAMERAS") == nullptr)
        Cameras::replace(std::move(listed));
}

std::optional<std::pair<int32_t, int32_t>> PluginCameras::captureSize() const
{
    std::lock_guard lock(m_mutex);
    if (!m_format)
        return std::nullopt;
    return std::pair{int32_t(m_format->width), int32_t(m_format->height)};
}

void PluginCameras::acquire()
{
    std::lock_guard lock(m_mutex);
    // Without a usable camera the user is still counted, and setDriver() starts the capture later.
    if (m_users++ == 0)
        startCapture();
}

void PluginCameras::release()
{
    std::lock_guard lock(m_mutex);
    // A release without a matching acquire is ignored, so the count never drops below zero.
    if (m_users > 0 && --m_users == 0)
        stopCapture();
}

std::optional<PluginCameras::Frame> PluginCameras::latest() const
{
    std::lock_guard lock(m_frameMutex);
    // Copies the whole frame under the lock, 1,228,800 bytes at 640 x 480, so the caller's copy is
    // untouched by later pushes.
    return m_latest;
}

// Called with m_mutex held. Does nothing while a session exists, so there is at most one at a
// time.
void PluginCameras::startCapture()
{
    if (m_session != nullptr || m_devices.empty() || !m_format)
        return;
    MessagingVideo_Device* device = m_devices.front();
    // Static because the producer holds a pointer to the table for as long as it lives.
    static constexpr MessagingVideo_ProducerTable kTable{&PluginCameras::releaseProducer, &PluginCameras::pushYuy2,
                                                         nullptr, &PluginCameras::pushBgra};
    // Not deleted here: the object ends when releaseProducer() is called through its table.
    auto* producer = new Producer{{&kTable}, this};
    m_session = device->table->start(device, *m_format, &producer->object);
}

// Called with m_mutex held.
void PluginCameras::stopCapture()
{
    if (m_session == nullptr)
        return;
    // Freed before m_frameMutex is taken: a push in progress needs that mutex in deliver(), and a
    // free that waits for the push would otherwise never return. Clearing m_latest afterwards also
    // removes a frame that arrived during the stop.
    m_session->table->free(m_session);
    m_session = nullptr;
    std::lock_guard lock(m_frameMutex);
    m_latest.reset();
}

void PluginCameras::releaseProducer(MessagingVideo_Producer* self)
{
    // `object` is the first member of Producer, so both share one address and the cast gives back
    // what startCapture() allocated.
    delete reinterpret_cast<Producer*>(self);
}

int32_t PluginCameras::pushYuy2(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                                const uint8_t* frame)
{
    reinterpret_cast<Producer*>(self)->owner->deliver(width, height, stride, frame);
    return 0;
}

void PluginCameras::deliver(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame)
{
    if (frame == nullptr || !accepts(width, height, stride))
        return;
    // Converted before the lock is taken, so latest() waits only for the move below and not for
    // the pixel work.
    Frame converted{int32_t(width), int32_t(height), toRgba(width, height, stride, frame)};
    // The other participants of calls that show this camera.
    CallMedia::instance().cameraFrame(width, height, stride, frame, converted.rgba);
    std::lock_guard lock(m_frameMutex);
    m_latest = std::move(converted);
}

bool PluginCameras::accepts(uint32_t width, uint32_t height, uint32_t stride)
{
    // The 64-bit products cannot wrap: 7680 x 4320 is 33,177,600 pixels, under the limit of
    // 33,554,432. toRgba() relies on the even width, since it reads and writes two pixels per
    // step.
    return width != 0 && height != 0 && width % 2 == 0 && uint64_t(stride) >= uint64_t(width) * 2 &&
           uint64_t(width) * height <= kMaxFramePixels;
}

// BGRA frames are ignored; only YUY2 ones reach deliver().
int32_t PluginCameras::pushBgra(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*)
{
    return 0;
}

std::vector<uint8_t> PluginCameras::toRgba(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    // Every camera frame goes through here (30 a second): the chroma terms
    // are worked out once per pixel pair and the clamping is a table.
    static const std::array<uint8_t, 1024> clampTable = [] {
        std::array<uint8_t, 1024> table{};
        // Entries 0 to 384 hold 0, entries 639 and up hold 255, and those between rise by one.
        for (int index = 0; index < 1024; ++index)
            table[size_t(index)] = uint8_t(std::clamp(index - 384, 0, 255));
        return table;
    }();
    // (298 * (y - 16) + chroma + 128) >> 8 lies within [-277, 535]: offset
    // by 384 it indexes the table.
    const auto clamp = [&](int value) { return clampTable[size_t(value + 384)]; };
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* in = frame + size_t(row) * stride;
        uint8_t* out = rgba.data() + size_t(row) * width * 4;
        // Four bytes in give two pixels, eight bytes out; both share one U and V.
        for (uint32_t x = 0; x < width; x += 2, in += 4, out += 8) {
            const int u = in[1] - 128;
            const int v = in[3] - 128;
            const int red = 409 * v + 128;
            const int green = -100 * u - 208 * v + 128;
            const int blue = 516 * u + 128;
            // Scaled by 256: with neutral chroma, Y = 235 gives (298 * 219 + 128) >> 8 = 255 and Y
            // = 16 gives 0.
            const int y0 = 298 * (in[0] - 16);
            const int y1 = 298 * (in[2] - 16);
            out[0] = clamp((y0 + red) >> 8);
            out[1] = clamp((y0 + green) >> 8);
            out[2] = clamp((y0 + blue) >> 8);
            out[3] = 255;
            out[4] = clamp((y1 + red) >> 8);
            out[5] = clamp((y1 + green) >> 8);
            out[6] = clamp((y1 + blue) >> 8);
            out[7] = 255;
        }
    }
    return rgba;
}

} // namespace localcore
