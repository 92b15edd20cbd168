#pragma once

#include "messaging_abi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace mervanta {
class VideoTextureRegistry;
}

namespace lynthorn {
struct CoreExports;
}

namespace messaging {

// A surface the core library draws video into: RGBA frames of width x
// height pixels, rows of width x 4 bytes, top row first.
class RgbaSurface {
public:
    virtual ~RgbaSurface() = default;
    // The texture the application shows the surface's frames from.
    virtual int64_t texture_id() const = 0;
    virtual bool flag() const = 0;
    // A new frame. The pixels are the core library's and may be freed as
    // soon as this returns.
    virtual void update(uint32_t width, uint32_t height, const uint8_t* pixels) = 0;
};

// Makes surfaces when the core library asks for one.
class SurfaceProvider {
public:
    // Takes ownership of one new surface; a surface it leaves unclaimed is
    // destroyed when it returns.
    using Callback = std::function<void(std::unique_ptr<RgbaSurface>&)>;

    virtual ~SurfaceProvider() = default;
    // Makes one surface and calls `callback` with it before returning.
    virtual void allocate(const Callback& callback) = 0;

    // Gives up ownership of `provider` (it lives until the process ends)
    // and registers it with the core library, whose surfaces it makes from
    // then on. Without the surface exports nothing is registered and a line
    // says so.
    static void register_provider(std::unique_ptr<SurfaceProvider> provider, const lynthorn::CoreExports& exports);

    // The C functions the core library calls (the allocate entry and the
    // functions an answer names); public for tests that play the core.
    static void allocateEntry(void* registration, void* request);
    static void destroySurface(void* surface);
    static void updateSurface(void* surface, uint32_t width, uint32_t height, const uint8_t* pixels);
    // What the core library is given as the provider pointer.
    static void* makeRegistration(std::unique_ptr<SurfaceProvider> provider,
                                  messaging_rendering_ui_surface_provider_allocate_callback_fn answer);
};

// Where the last update's pixels were, as the engine's pixel buffers are
// described. The pixels are copied into the texture registry during the
// update, so nothing reads through this pointer afterwards: the core library
// may free its buffer right after the update.
struct PixelBufferDescriptor {
    const uint8_t* buffer = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    void (*release_callback)(void* context) = nullptr;
    void* release_context = nullptr;
};

// A surface that is a texture of the application's video texture registry:
// each update is that texture's latest frame (copied under the registry's
// lock, so a frame that the scene graph still draws is its own shared copy,
// never the core library's buffer), and destroying the surface unregisters
// the texture; a frame the scene graph still holds lives on until it lets
// go of it. Frames with a side of 0 or above the registry's largest side
// (8192) are dropped.
class EngineRgbaSurface : public RgbaSurface {
public:
    // Registers a new texture with `registrar` (not owned; it must outlive
    // the surface).
    explicit EngineRgbaSurface(mervanta::VideoTextureRegistry& registrar);
    ~EngineRgbaSurface() override;

    EngineRgbaSurface(const EngineRgbaSurface&) = delete;
    EngineRgbaSurface& operator=(const EngineRgbaSurface&) = delete;

    int64_t texture_id() const override { return m_textureId; }
    bool flag() const override { return false; }
    void update(uint32_t width, uint32_t height, const uint8_t* pixels) override;

    const PixelBufferDescriptor& descriptor() const { return m_descriptor; }

private:
    mervanta::VideoTextureRegistry& m_registrar;
    const int64_t m_textureId;
    PixelBufferDescriptor m_descriptor;
};

// The provider the plug-in registers: its surfaces are EngineRgbaSurfaces
// over the engine's texture registry (not owned).
class EngineSurfaceProvider : public SurfaceProvider {
public:
    explicit EngineSurfaceProvider(mervanta::VideoTextureRegistry& registrar) : m_registrar(registrar) {}

    void allocate(const Callback& callback) override;

private:
    mervanta::VideoTextureRegistry& m_registrar;
};

} // namespace messaging
