#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace localcore {

// Where call video is drawn: each surface of a call is an engine texture
// that the provider makes, and every frame of the surface goes to it. The
// native media plug-in is the provider of the product; until it registers
// one, the test provider stands in (TestSurfaceProvider).
class RenderingSurfaceProvider {
public:
    virtual ~RenderingSurfaceProvider() = default;

    // A new texture; its identifier is what RenderWidget.textureId answers.
    virtual int64_t createTexture() = 0;
    // One frame of RGBA pixels, row by row.
    virtual void deliverFrame(int64_t texture, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) = 0;
    // The surface is gone.
    virtual void dropTexture(int64_t texture) = 0;

    // The provider in use (the test provider until another is installed).
    static std::shared_ptr<RenderingSurfaceProvider> current();
    static void install(std::shared_ptr<RenderingSurfaceProvider> provider);
};

} // namespace localcore
