/*
 * Reads a video surface's texture id with one synchronous call, but delivers its size as a stream
 * because that can change.
 */
#include "api/devices/render_widget_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t RenderWidgetCalls::textureId(const RenderWidget& surface)
{
    return CoreCalls::sync<int64_t>(fn::RenderWidget_textureId, surface);
}

Stream<std::pair<int32_t, int32_t>> RenderWidgetCalls::size(const RenderWidget& surface)
{
    return CoreCalls::stream<std::pair<int32_t, int32_t>>(fn::RenderWidget_size, surface);
}

} // namespace mervanta
