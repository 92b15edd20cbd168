#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace localcore {

// One texture of a video surface, made by the rendering-surface provider.
// Every frame of the surface goes to it; destroying it gives the texture
// back to its provider.
class RenderingTexture {
public:
    virtual ~RenderingTexture() = default;

    // What RenderWidget.textureId answers.
    virtual int64_t id() const = 0;
    // One frame of RGBA pixels, rows of width x 4 bytes, top row first. The
    // texture keeps the buffer until the next frame or its own end, since
    // the provider may read the pixels until then.
    virtual void deliverFrame(int32_t width, int32_t height, std::vector<uint8_t> rgba) = 0;
};

// Where call video is drawn: each surface of a call asks the provider for a
// texture. The native media plug-in registers the provider of the product
// (RegisteredSurfaceProvider); until one is registered, the test provider
// stands in (TestSurfaceProvider).
class RenderingSurfaceProvider {
public:
    virtual ~RenderingSurfaceProvider() = default;

    virtual std::unique_ptr<RenderingTexture> allocate() = 0;

    // The provider in use (the test provider until another is installed).
    static std::shared_ptr<RenderingSurfaceProvider> current();
    static void install(std::shared_ptr<RenderingSurfaceProvider> provider);
};

} // namespace localcore
