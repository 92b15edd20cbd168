#include "rendering_surface_provider.h"

#include "test_surface_provider.h"

#include <mutex>

namespace localcore {

namespace {
std::mutex s_providerMutex;
// Never freed: the workers make a call's surfaces through it, and a worker
// detached at exit while blocked in the application's post function goes on
// with its queue after this library's exit handlers have run.
auto* s_provider = new std::shared_ptr<RenderingSurfaceProvider>;
} // namespace

std::shared_ptr<RenderingSurfaceProvider> RenderingSurfaceProvider::current()
{
    std::lock_guard lock(s_providerMutex);
    if (!*s_provider)
        *s_provider = std::make_shared<TestSurfaceProvider>();
    return *s_provider;
}

void RenderingSurfaceProvider::install(std::shared_ptr<RenderingSurfaceProvider> provider)
{
    std::lock_guard lock(s_providerMutex);
    *s_provider = std::move(provider);
}

} // namespace localcore
