/*
 * Picks how a video fills its box and sizes the floating preview, from the side lengths alone and
 * without keeping state.
 */
#include "app/utils/video_fit.h"

#include <cmath>

namespace mervanta {

namespace {
bool usable(double side)
{
    return std::isfinite(side) && side > 0;
}
} // namespace

VideoFit resolveVideoFit(double viewWidth, double viewHeight, double videoWidth, double videoHeight)
{
    // Written as negated comparisons so that NaN, for which every comparison is false, is also
    // caught.
    if (!(videoWidth > 0) || !(videoHeight > 0))
        return VideoFit::contain;
    if (!usable(viewWidth) || !usable(viewHeight))
        return VideoFit::contain;
    // A 1280x720 video in a 400x800 view compares true with false and gives contain; a 720x1280
    // one gives cover.
    return (videoWidth >= videoHeight) == (viewWidth >= viewHeight) ? VideoFit::cover : VideoFit::contain;
}

QSizeF floatingPreviewSize(double videoWidth, double videoHeight)
{
    constexpr double width = 200;
    constexpr double maxHeight = 175;
    if (!(videoWidth > 0) || !(videoHeight > 0))
        return {width, maxHeight};
    const double aspect = videoWidth / videoHeight;
    const double height = width / aspect;
    // 1280x720 gives 200 by 112.5 and stays; 720x1280 would be about 356 high, so it becomes about
    // 98 by 175.
    if (height > maxHeight)
        return {aspect * maxHeight, maxHeight};
    return {width, height};
}

} // namespace mervanta
