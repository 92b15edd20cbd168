#pragma once

#include "call_switchboard.h"
#include "rendering_surface_provider.h"
#include "session.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace localcore {

// One video surface of a call: the own camera's preview or the peer's
// video, drawn into a texture of the rendering-surface provider, ten frames
// a second. While video flows the own preview shows the frames of the
// plug-in's camera when a video driver is registered and has delivered one,
// and the peer's video the other side's camera pictures once one arrived
// (CallMedia); otherwise the surface gets a moving test pattern of colour
// bars: 320 x 240 for the own preview, 640 x 480 for the peer's video. While nothing flows (no
// established call, or that side's camera is turned off) its size is 0 x 0
// and no frames are drawn.
class RenderSurface : public std::enable_shared_from_this<RenderSurface> {
public:
    RenderSurface(std::shared_ptr<Session> session, std::shared_ptr<CallSwitchboard> board, bool ownView);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    int64_t textureId() const { return m_texture->id(); }
    const std::shared_ptr<Session>& session() const { return m_session; }
    // Width and height of the frames drawn now.
    std::pair<int32_t, int32_t> size() const;
    // Starts drawing frames; they stop when the surface goes.
    void start();

    // The frame of the test pattern with this number.
    static std::vector<uint8_t> testPattern(int32_t width, int32_t height, int64_t frame);

private:
    static void drawNext(const std::weak_ptr<RenderSurface>& surface);
    void drawFrame(int32_t width, int32_t height);

    const std::shared_ptr<Session> m_session;
    const std::shared_ptr<CallSwitchboard> m_board;
    const bool m_ownView;
    // Given back to its provider (the one that made it) when the surface goes.
    const std::unique_ptr<RenderingTexture> m_texture;
    int64_t m_frame = 0;
    // This surface keeps the plug-in's camera capturing.
    bool m_usesCamera = false;
};

} // namespace localcore
