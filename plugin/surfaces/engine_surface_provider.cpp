#include "plugin/surfaces/engine_surface_provider.h"

#include "app/platform/video_texture_registry.h"
#include "plugin/entry/core_exports.h"
#include "plugin/entry/log_line.h"

#include <atomic>
#include <exception>

namespace messaging {

namespace {

// What the core library holds as the provider pointer: the provider and the
// function that answers its requests. Never freed: the core library may ask
// for surfaces until the process ends. Each stays listed from s_registrations
// (so that a leak check sees it kept, not lost).
struct Registration {
    std::unique_ptr<SurfaceProvider> provider;
    messaging_rendering_ui_surface_provider_allocate_callback_fn answer;
    Registration* next = nullptr;
};

std::atomic<Registration*> s_registrations{nullptr};

} // namespace

void* SurfaceProvider::makeRegistration(std::unique_ptr<SurfaceProvider> provider,
                                        messaging_rendering_ui_surface_provider_allocate_callback_fn answer)
{
    auto* registration = new Registration{std::move(provider), answer};
    registration->next = s_registrations.load();
    while (!s_registrations.compare_exchange_weak(registration->next, registration)) {
    }
    return registration;
}

void SurfaceProvider::register_provider(std::unique_ptr<SurfaceProvider> provider,
                                        const lynthorn::CoreExports& exports)
{
    if (exports.surfaceProviderRegister == nullptr || exports.surfaceAllocateCallback == nullptr) {
        lynthorn::LogLine(lynthorn::LogLine::failure)
            << "rendering surfaces not registered: the core library lacks the surface provider exports";
        return;
    }
    exports.surfaceProviderRegister(makeRegistration(std::move(provider), exports.surfaceAllocateCallback),
                                     &SurfaceProvider::allocateEntry);
}

void SurfaceProvider::allocateEntry(void* registration, void* request)
{
    auto* self = static_cast<Registration*>(registration);
    if (self == nullptr || !self->provider || self->answer == nullptr)
        return;
    try {
        self->provider->allocate([self, request](std::unique_ptr<RgbaSurface>& surface) {
            if (!surface)
                return;
            const int64_t texture = surface->texture_id();
            const uint8_t flag = surface->flag() ? 1 : 0;
            // From here on the core library owns the surface.
            RgbaSurface* const taken = surface.release();
            self->answer(request, taken, texture, flag, &SurfaceProvider::destroySurface,
                         &SurfaceProvider::updateSurface);
        });
    } catch (const std::exception& error) {
        lynthorn::LogLine(lynthorn::LogLine::failure) << "no rendering surface could be made: " << error.what();
    }
}

void SurfaceProvider::destroySurface(void* surface)
{
    if (surface == nullptr)
        return;
    delete static_cast<RgbaSurface*>(surface);
}

void SurfaceProvider::updateSurface(void* surface, uint32_t width, uint32_t height, const uint8_t* pixels)
{
    if (surface == nullptr)
        return;
    try {
        static_cast<RgbaSurface*>(surface)->update(width, height, pixels);
    } catch (const std::exception& error) {
        lynthorn::LogLine(lynthorn::LogLine::failure) << "a video frame was dropped: " << error.what();
    }
}

EngineRgbaSurface::EngineRgbaSurface(mervanta::VideoTextureRegistry& registrar)
    : m_registrar(registrar), m_textureId(registrar.registerTexture())
{
}

EngineRgbaSurface::~EngineRgbaSurface()
{
    // The registry lets go of the texture's frames; one that the scene graph
    // still draws is a shared copy and lives until it is no longer drawn.
    m_registrar.unregisterTexture(m_textureId);
}

void EngineRgbaSurface::update(uint32_t width, uint32_t height, const uint8_t* pixels)
{
    // Copies the frame now (the core library may free its pixels as soon as
    // this returns) and marks it available to the views. A frame the
    // registry refuses (no pixels, a side of 0 or too large) leaves the
    // descriptor as it was.
    if (m_registrar.publishFrame(m_textureId, width, height, pixels))
        m_descriptor = PixelBufferDescriptor{pixels, width, height, nullptr, nullptr};
}

void EngineSurfaceProvider::allocate(const Callback& callback)
{
    std::unique_ptr<RgbaSurface> surface = std::make_unique<EngineRgbaSurface>(m_registrar);
    callback(surface);
}

} // namespace messaging
