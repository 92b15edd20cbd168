#pragma once

#include "messaging_providers.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace localcore {

// The cameras of the native plug-in's video driver, once one is registered:
// they become this core's camera list (unless the environment names the
// cameras, LOCALCORE_CAMERAS), and while an own video surface is
// drawn, or an account here sends video in a call (CallMedia), the first
// camera captures (640 x 480 when it offers that, else its first size) into
// a frame that surface shows instead of its test pattern; each frame also
// goes to CallMedia for the calls' other participants. Frames arrive as
// YUY2 on the driver's thread and are kept as RGBA.
class PluginCameras {
public:
    struct Frame {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> rgba;
    };

    static PluginCameras& instance();

    // The driver the plug-in registered (null forgets it).
    void setDriver(MessagingVideo_Driver* driver);
    // The size the camera captures at, when the driver has a camera with a
    // format.
    std::optional<std::pair<int32_t, int32_t>> captureSize() const;

    // Counts a surface that wants the camera's frames; the capture runs
    // while at least one does.
    void acquire();
    void release();
    // The newest frame, if the capture delivered one.
    std::optional<Frame> latest() const;

    // A frame the camera delivered (YUY2 rows of `stride` bytes, on the
    // driver's thread): kept as the latest and handed to CallMedia. Frames
    // that accepts() refuses are dropped.
    void deliver(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame);
    // The largest frame taken, in pixels (an 8K frame fits).
    static constexpr uint64_t kMaxFramePixels = uint64_t(1) << 25;
    // Whether a frame of this size can be taken: an even width, a height,
    // rows of at least 2 x width bytes (counted without overflow) and at
    // most kMaxFramePixels pixels.
    static bool accepts(uint32_t width, uint32_t height, uint32_t stride);

    // YUY2 rows (Y0 U Y1 V) of an even width to RGBA, BT.601 limited range.
    static std::vector<uint8_t> toRgba(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame);

private:
    PluginCameras() = default;
    void startCapture();
    void stopCapture();
    static void releaseProducer(MessagingVideo_Producer* self);
    static int32_t pushYuy2(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                            const uint8_t* frame);
    static int32_t pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                            const uint8_t* frame);

    struct Producer {
        MessagingVideo_Producer object;
        PluginCameras* owner;
    };

    mutable std::mutex m_mutex;
    MessagingVideo_Driver* m_driver = nullptr;
    std::vector<MessagingVideo_Device*> m_devices;
    std::optional<MessagingVideo_Format> m_format;
    MessagingVideo_Session* m_session = nullptr;
    int m_users = 0;
    mutable std::mutex m_frameMutex;
    std::optional<Frame> m_latest;
};

} // namespace localcore
