#pragma once

#include <functional>

namespace mervanta {

class VideoTextureRegistry;

// The rendering-surface provider this program registers with the core
// library, over the process's video texture registry: every surface the core
// library asks for is a texture of the registry, each frame of the surface
// that texture's latest frame, and the surface's end unregisters it. The
// provider always passes the flag false. Nothing thrown here reaches the
// core library: a failing entry logs its cause and returns.
class CoreSurfaceProvider {
public:
    // Looks the provider exports up with `lookup` (throws what it throws)
    // and registers a provider over `registry`, which must outlive every
    // surface. The provider lives until the process ends.
    static void registerWith(VideoTextureRegistry& registry, const std::function<void*(const char*)>& lookup);
};

} // namespace mervanta
