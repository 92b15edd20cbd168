#include "app/platform/core_surface_provider.h"

#include "app/platform/video_texture_registry.h"
#include "messaging_abi.h"

#include <QDebug>

#include <bit>
#include <exception>

namespace mervanta {

namespace {

struct Provider {
    VideoTextureRegistry* registry;
    messaging_rendering_ui_surface_provider_allocate_callback_fn answer;
};

// One surface: a texture of the registry.
struct EngineSurface {
    VideoTextureRegistry* registry;
    int64_t texture;
};

void destroySurface(void* surface)
{
    if (surface == nullptr)
        return;
    auto* engineSurface = static_cast<EngineSurface*>(surface);
    try {
        engineSurface->registry->unregisterTexture(engineSurface->texture);
    } catch (const std::exception& error) {
        qWarning("A video surface could not be unregistered: %s", error.what());
    }
    delete engineSurface;
}

void updateSurface(void* surface, uint32_t width, uint32_t height, const uint8_t* pixels)
{
    if (surface == nullptr)
        return;
    const auto* engineSurface = static_cast<const EngineSurface*>(surface);
    try {
        engineSurface->registry->publishFrame(engineSurface->texture, width, height, pixels);
    } catch (const std::exception& error) {
        qWarning("A video frame was dropped: %s", error.what());
    }
}

void allocateSurface(void* provider, void* request)
{
    const auto* self = static_cast<const Provider*>(provider);
    EngineSurface* surface = nullptr;
    try {
        surface = new EngineSurface{self->registry, self->registry->registerTexture()};
    } catch (const std::exception& error) {
        qWarning("No video surface could be made: %s", error.what());
        return;
    }
    // From here on the core library owns the surface.
    self->answer(request, surface, surface->texture, 0, &destroySurface, &updateSurface);
}

} // namespace

void CoreSurfaceProvider::registerWith(VideoTextureRegistry& registry, const std::function<void*(const char*)>& lookup)
{
    const auto registerProvider = std::bit_cast<messaging_rendering_ui_surface_provider_register_fn>(
        lookup("messaging_rendering_ui_surface_provider_register"));
    const auto answer = std::bit_cast<messaging_rendering_ui_surface_provider_allocate_callback_fn>(
        lookup("messaging_rendering_ui_surface_provider_allocate_callback"));
    // Never freed: the core library may call into it until the process ends.
    auto* provider = new Provider{&registry, answer};
    registerProvider(provider, &allocateSurface);
}

} // namespace mervanta
