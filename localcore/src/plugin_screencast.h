#pragma once

#include "json_value.h"
#include "messaging_providers.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace localcore {

// The native plug-in's screen capture provider, once one is registered, and
// one screen share driven through it by the control commands: `select` lets
// the user choose (it may wait for the user), the chosen device is started
// with a made-up format (the provider takes the item's size instead) and its
// BGRA frames are counted and the latest kept, so that tests can read the
// share's name, formats, frame size, row pitch and pixels.
class PluginScreencast {
public:
    static PluginScreencast& instance();

    // The provider the plug-in registered (null forgets it).
    void setProvider(MessagingVideo_Screencast* provider);

    // Starts a share: ends the last one and asks the provider to select.
    // False when no provider is registered.
    bool select();
    // What the share shows now: {"phase":"none|picking|cancelled|capturing",
    // "name", "formats":[{width,height,format}], "frames", "width", "height",
    // "pitch", "pixel":"#aarrggbb" at (x, y), else the centre}.
    JsonValue state(int64_t x, int64_t y) const;
    // Stops and frees the share's session and device.
    void stop();

private:
    enum class Phase { None, Picking, Cancelled, Capturing };
    struct Producer {
        MessagingVideo_Producer object;
        PluginScreencast* owner;
        uint64_t generation;
    };

    PluginScreencast() = default;
    void endShare();
    static void onDevice(void* context, MessagingVideo_Device* device);
    static void onCancel(void* context);
    static void releaseProducer(MessagingVideo_Producer* self);
    static int32_t pushYuy2(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                            const uint8_t* frame);
    static int32_t pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                            const uint8_t* frame);

    mutable std::mutex m_mutex;
    MessagingVideo_Screencast* m_provider = nullptr;
    // Each select is one generation: a late answer to an older one is
    // dropped (its device freed).
    uint64_t m_generation = 0;
    Phase m_phase = Phase::None;
    MessagingVideo_Device* m_device = nullptr;
    MessagingVideo_Session* m_session = nullptr;
    std::string m_name;
    std::vector<MessagingVideo_Format> m_formats;
    int64_t m_frames = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_pitch = 0;
    std::vector<uint8_t> m_latest;
};

} // namespace localcore
