#pragma once

#include <QSizeF>

namespace mervanta {

// How a video frame fills its box: `cover` scales it to fill the whole box
// and cuts off what overflows; `contain` scales it to lie wholly inside and
// leaves the rest black.
enum class VideoFit { cover, contain };

// `contain` for a frame without size (a side of 0 or less) and for a box
// without a usable size (infinite, not a number, 0 or less); otherwise
// `cover` when box and frame have the same orientation (a square counts as
// landscape) and `contain` when they differ.
VideoFit resolveVideoFit(double viewWidth, double viewHeight, double videoWidth, double videoHeight);

// The box of the floating own-video preview for a frame size: 200 wide and
// as high as the frame's proportions give, at most 175 high (then narrower);
// 200 by 175 for a frame without size.
QSizeF floatingPreviewSize(double videoWidth, double videoHeight);

} // namespace mervanta
