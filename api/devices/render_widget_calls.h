#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"

#include <cstdint>
#include <utility>

namespace mervanta {

// The operations of a video surface of the running call.
class RenderWidgetCalls {
public:
    // The engine texture that shows the surface (synchronous).
    static int64_t textureId(const RenderWidget& surface);
    // Live: width, then height, in pixels, of the frames drawn into the
    // surface.
    static Stream<std::pair<int32_t, int32_t>> size(const RenderWidget& surface);
};

} // namespace mervanta
