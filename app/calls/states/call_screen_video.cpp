// The call screen's video views: the large view and the preview, their
// subscriptions to the video call's views, and the swap between them.

#include "app/calls/states/call_screen_state.h"

#include "api/async/uncaught_error_hook.h"
#include "api/devices/render_widget_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_detail.h"
#include "app/utils/video_fit.h"

namespace mervanta {

using namespace call_screen_detail;

// Flips only the flag; both subscriptions and their textures stay where they are, since largeView
// and previewView read the flag on each call.
void CallScreenState::swapViews()
{
    m_swapped = !m_swapped;
    emit swappedChanged();
    emit videoViewsChanged();
}

void CallScreenState::ensureVideoViews()
{
    // Repeated calls are harmless, as a view that holds a subscription is skipped. One that got
    // none, for lack of a source or because listening threw, is tried again.
    if (!m_selfView.subscription)
        subscribeVideoView(true);
    if (!m_peerView.subscription)
        subscribeVideoView(false);
}

void CallScreenState::subscribeVideoView(bool own)
{
    if (!m_source || !m_source->videoView)
        return;
    VideoView& view = own ? m_selfView : m_peerView;
    QPointer<CallScreenState> self(this);
    try {
        view.subscription = m_source->videoView(own).listen(
            [self, own](RenderWidget surface) {
                if (!self || !self->m_shown)
                    return;
                // The view is picked again through the checked pointer; capturing the outer
                // reference would leave it dangling once the screen is destroyed.
                VideoView& target = own ? self->m_selfView : self->m_peerView;
                // A later surface replaces the earlier one, with its size.
                target.sizeSubscription.reset();
                // A default size fails the test in previewShown, so the preview stays hidden until
                // the new surface reports its size.
                target.size = QSize();
                target.texture = RenderWidgetCalls::textureId(surface);
                target.surface = surface;
                target.sizeSubscription = RenderWidgetCalls::size(surface).listen(
                    [self, own](std::pair<int32_t, int32_t> size) {
                        if (!self || !self->m_shown)
                            return;
                        (own ? self->m_selfView : self->m_peerView).size = QSize(size.first, size.second);
                        emit self->videoViewsChanged();
                    },
                    [](std::exception_ptr) {});
                emit self->videoViewsChanged();
            },
            [](std::exception_ptr failure) { reportUncaught(std::move(failure)); });
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void CallScreenState::onVideoDeviceChanged()
{
    // Another camera, or the muted one: the own picture follows it.
    if (!calling().hasVideoDevice())
        return;
    // Clearing both subscriptions and the surface data first keeps the old camera's texture from
    // being shown while the new surface is awaited.
    m_selfView.sizeSubscription.reset();
    m_selfView.subscription.reset();
    m_selfView.surface.reset();
    m_selfView.texture = -1;
    m_selfView.size = QSize();
    subscribeVideoView(true);
    // The own view was just subscribed again, so this normally adds only the peer's view, if it
    // has none yet.
    if (m_state && m_state->callInfo().isVideoCall)
        ensureVideoViews();
    emit videoViewsChanged();
}

const CallScreenState::VideoView& CallScreenState::largeView() const
{
    // Before the call is connected the swap flag makes no difference here; once connected, a flag
    // still set keeps the own picture large.
    return m_isConnected && !m_swapped ? m_peerView : m_selfView;
}

const CallScreenState::VideoView& CallScreenState::previewView() const
{
    // Connection is not tested here: unconnected and unswapped, this is the same view as the large
    // one, and previewShown keeps it hidden.
    return m_swapped ? m_peerView : m_selfView;
}

qint64 CallScreenState::largeTextureId() const
{
    return largeView().texture;
}

int CallScreenState::largeVideoWidth() const
{
    return largeView().size.width();
}

int CallScreenState::largeVideoHeight() const
{
    return largeView().size.height();
}

bool CallScreenState::previewShown() const
{
    const VideoView& view = previewView();
    // Texture 0 counts as a surface, while -1 does not; a size of 640 x 0 still hides the preview.
    return m_isConnected && calling().hasVideoDevice() && view.texture >= 0 && view.size.width() > 0 &&
           view.size.height() > 0;
}

qint64 CallScreenState::previewTextureId() const
{
    return previewShown() ? previewView().texture : -1;
}

int CallScreenState::previewVideoWidth() const
{
    return previewView().size.width();
}

int CallScreenState::previewVideoHeight() const
{
    return previewView().size.height();
}

QSizeF CallScreenState::previewBox() const
{
    const QSize size = previewView().size;
    return floatingPreviewSize(size.width(), size.height());
}

} // namespace mervanta
