#pragma once

#include "messaging_abi.h"
#include "rendering_surface_provider.h"

namespace localcore {

// The surface provider that the native media plug-in registers: every
// texture is a surface that the plug-in's allocate entry makes and answers
// through the allocate callback export. The plug-in reads the pixels of a
// frame until the next frame or the surface's destroy, so each texture keeps
// its latest buffer until then.
class RegisteredSurfaceProvider : public RenderingSurfaceProvider {
public:
    RegisteredSurfaceProvider(void* provider, MessagingSurfaceAllocateFn allocate);

    // A texture whose request the plug-in left unanswered has this
    // identifier and drops its frames.
    static constexpr int64_t kNoTexture = -1;

    std::unique_ptr<RenderingTexture> allocate() override;

    // The allocate callback export: answers a request that an allocate entry
    // is handling now. An answer to any other request (unknown, already
    // answered) is logged and ignored: the core takes no surface it did not
    // ask for.
    static void answer(void* request, void* surface, int64_t textureId, uint8_t flag,
                       MessagingSurfaceDestroyFn destroy, MessagingSurfaceUpdateFn update);

private:
    void* const m_provider;
    const MessagingSurfaceAllocateFn m_allocate;
};

} // namespace localcore
