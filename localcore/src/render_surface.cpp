/*
 * Draws one side's call video into a texture over and over. start() queues a job on the Scheduler;
 * each run asks size() whether there is something to show, lets drawFrame() deliver one picture
 * and queues the next run. The job holds the surface weakly, so the chain ends once the last owner
 * drops the surface or the session closes.
 */
#include "render_surface.h"

#include "call_media.h"
#include "plugin_cameras.h"
#include "rendering_surface_provider.h"
#include "scheduler.h"

#include <array>

namespace localcore {

namespace {
// Counted from the end of one drawing to the start of the next, so the rate stays a little under
// ten a second.
constexpr std::chrono::milliseconds kFrameInterval{100};
} // namespace

RenderSurface::RenderSurface(std::shared_ptr<Session> session, std::shared_ptr<CallSwitchboard> board, bool ownView)
    : m_session(std::move(session)), m_board(std::move(board)), m_ownView(ownView),
      m_texture(RenderingSurfaceProvider::current()->allocate())
{
}

RenderSurface::~RenderSurface()
{
    // Pairs with the one acquire() that drawFrame() may have made.
    if (m_usesCamera)
        PluginCameras::instance().release();
}

std::pair<int32_t, int32_t> RenderSurface::size() const
{
    const std::optional<CallView> call = m_board->view(m_session->account());
    if (!call)
        return {0, 0};
    if (m_ownView) {
        if (!call->ownVideo)
            return {0, 0};
        return PluginCameras::instance().captureSize().value_or(std::pair{320, 240});
    }
    if (!call->peerVideo)
        return {0, 0};
    if (const std::optional<PluginCameras::Frame> frame = CallMedia::instance().peerFrame(m_session->account(), call->callId))
        return {frame->width, frame->height};
    return {640, 480};
}

void RenderSurface::start()
{
    // The weak pointer is empty until a shared_ptr owns the surface, so this cannot be done in the
    // constructor: the first run would find nothing and stop.
    drawNext(weak_from_this());
}

void RenderSurface::drawNext(const std::weak_ptr<RenderSurface>& weak)
{
    Scheduler::instance().after(kFrameInterval, [weak] {
        const std::shared_ptr<RenderSurface> surface = weak.lock();
        if (!surface || surface->m_session->isClosed())
            return;
        const auto [width, height] = surface->size();
        if (width > 0 && height > 0)
            surface->drawFrame(width, height);
        // Queued even when nothing was drawn, so video that begins later is picked up.
        drawNext(weak);
    });
}

void RenderSurface::drawFrame(int32_t width, int32_t height)
{
    if (m_ownView) {
        PluginCameras& cameras = PluginCameras::instance();
        // Tried again at each frame until a capture size is known; the flag keeps it to one
        // acquire() per surface.
        if (!m_usesCamera && cameras.captureSize()) {
            cameras.acquire();
            m_usesCamera = true;
        }
        if (m_usesCamera) {
            if (std::optional<PluginCameras::Frame> frame = cameras.latest()) {
                // The frame's own size goes with its pixels, as it may differ from the size asked
                // for a moment ago.
                m_texture->deliverFrame(frame->width, frame->height, std::move(frame->rgba));
                return;
            }
        }
    } else if (const std::optional<CallView> call = m_board->view(m_session->account())) {
        // The other side's camera, once a picture of it arrived.
        if (std::optional<PluginCameras::Frame> frame = CallMedia::instance().peerFrame(m_session->account(), call->callId)) {
            m_texture->deliverFrame(frame->width, frame->height, std::move(frame->rgba));
            return;
        }
    }
    m_texture->deliverFrame(width, height, testPattern(width, height, m_frame++));
}

std::vector<uint8_t> RenderSurface::testPattern(int32_t width, int32_t height, int64_t frame)
{
    // White, yellow, cyan, green, magenta, red, blue, black; the bars move
    // one place to the left at every frame.
    static constexpr std::array<std::array<uint8_t, 3>, 8> kBars = {{
        {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
        {255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0},
    }};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t x = 0; x < width; ++x) {
        // At width 320 a bar is 40 pixels wide: x = 40 gives 40 * 8 / 320 = 1, yellow, in frame 0
        // and cyan in frame 1. The 64-bit product cannot overflow.
        const auto& bar = kBars[static_cast<size_t>((int64_t(x) * 8 / width + frame) % 8)];
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            pixel[0] = bar[0];
            pixel[1] = bar[1];
            pixel[2] = bar[2];
            pixel[3] = 255;
        }
    }
    return pixels;
}

} // namespace localcore
