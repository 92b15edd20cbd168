/*
 * Chooses a video layout from orientation alone, without comparing exact aspect ratios.
 */
#include "api/devices/video_surface_fit.h"

namespace mervanta {

namespace {
bool isLandscape(QSize size)
{
    return size.width() >= size.height();
}
} // namespace

VideoSurfaceFit::Mode VideoSurfaceFit::mode(bool ownView, std::optional<QSize> frame, QSize view)
{
    // Must come first, because the code below dereferences frame.
    if (!frame || frame->width() <= 0 || frame->height() <= 0) {
        return ownView ? Mode::hidden : Mode::bare;
    }
    if (ownView) {
        return Mode::cover;
    }
    // A 640x480 frame in a 300x600 view is contained.
    return isLandscape(*frame) == isLandscape(view) ? Mode::cover : Mode::contain;
}

} // namespace mervanta
