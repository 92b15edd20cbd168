#pragma once

#include <QSize>

#include <optional>

namespace mervanta {

// How a call's video surface is laid into its view, from the latest frame
// size of the surface.
class VideoSurfaceFit {
public:
    enum class Mode {
        // The own preview is not shown.
        hidden,
        // The bare texture, unscaled.
        bare,
        // Scaled to fill the view, cropping what overflows.
        cover,
        // Scaled to fit inside the view, whole.
        contain,
    };

    // Without a frame size, or with a width or height of 0 or less, the own
    // preview is hidden and the peer's video is shown bare. Otherwise the
    // own preview covers its frame; the peer's video covers the view when
    // both are landscape or both portrait (width not less than height is
    // landscape) and is contained otherwise.
    static Mode mode(bool ownView, std::optional<QSize> frame, QSize view);
};

} // namespace mervanta
