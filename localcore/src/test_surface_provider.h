#pragma once

#include "json_value.h"
#include "rendering_surface_provider.h"

#include <map>
#include <mutex>

namespace localcore {

// The rendering-surface provider of this core's own tests: texture
// identifiers count up from 1, and each texture remembers how many frames it
// got, the size and the first pixel of the latest one.
class TestSurfaceProvider : public RenderingSurfaceProvider,
                            public std::enable_shared_from_this<TestSurfaceProvider> {
public:
    std::unique_ptr<RenderingTexture> allocate() override;

    // {"textures":[{"id":1,"frames":3,"width":640,"height":480,"dropped":false}, ...]}
    JsonValue json() const;

private:
    class Texture;
    struct Record {
        int64_t frames = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t firstPixel = 0;
        bool dropped = false;
    };

    void record(int64_t texture, int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
    void drop(int64_t texture);

    mutable std::mutex m_mutex;
    int64_t m_next = 1;
    std::map<int64_t, Record> m_textures;
};

} // namespace localcore
