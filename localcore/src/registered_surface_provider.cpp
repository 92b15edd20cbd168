/*
 * Obtains drawing surfaces from the application's allocate function and wraps each as a
 * RenderingTexture. allocate() lists a Request, calls the application, and expects answer() to
 * fill that Request before the call returns. It then takes the Request off the list and copies the
 * result into a PluginTexture, which forwards frames and destroys the surface at its end. The list
 * lets answer() recognise requests that are no longer waiting.
 */
#include "registered_surface_provider.h"

#include "core.h"

#include <mutex>
#include <set>

namespace localcore {

namespace {

// Lives on the stack of allocate(); its fields are written under s_requestMutex.
struct Request {
    bool answered = false;
    void* surface = nullptr;
    int64_t textureId = RegisteredSurfaceProvider::kNoTexture;
    MessagingSurfaceDestroyFn destroy = nullptr;
    MessagingSurfaceUpdateFn update = nullptr;
};

// The requests that allocate entries are handling now. Never freed: a worker
// detached at exit while inside the application's allocate entry leaves it
// (and the application answers it) after this library's exit handlers have
// run.
std::mutex s_requestMutex;
auto* s_pending = new std::set<Request*>;

void logWarning(std::string_view message)
{
    Core::instance().log().write("localcore::surfaces", CoreLog::Warn, message);
}

class PluginTexture : public RenderingTexture {
public:
    explicit PluginTexture(const Request& answer)
        : m_surface(answer.surface), m_id(answer.textureId), m_destroy(answer.destroy), m_update(answer.update)
    {
    }
    // Runs before m_frame is freed, so the surface is destroyed while the last pixels handed to it
    // still exist. An unanswered request has no destroy function.
    ~PluginTexture() override
    {
        if (m_destroy != nullptr)
            m_destroy(m_surface);
    }

    int64_t id() const override { return m_id; }

    void deliverFrame(int32_t width, int32_t height, std::vector<uint8_t> rgba) override
    {
        // A buffer too short for its size is dropped, since the application gets only a pointer:
        // 640 x 480 needs 1,228,800 bytes.
        if (m_update == nullptr || width <= 0 || height <= 0 ||
            rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
            return;
        std::lock_guard lock(m_mutex);
        // The application may keep this pointer after the call: moving the vector into m_frame
        // keeps its buffer at the same address until the next frame replaces it.
        m_update(m_surface, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgba.data());
        // The previous frame's pixels may be read until this update came.
        m_frame = std::move(rgba);
    }

private:
    std::mutex m_mutex;
    void* const m_surface;
    const int64_t m_id;
    const MessagingSurfaceDestroyFn m_destroy;
    const MessagingSurfaceUpdateFn m_update;
    std::vector<uint8_t> m_frame;
};

} // namespace

RegisteredSurfaceProvider::RegisteredSurfaceProvider(void* provider, MessagingSurfaceAllocateFn allocate)
    : m_provider(provider), m_allocate(allocate)
{
}

std::unique_ptr<RenderingTexture> RegisteredSurfaceProvider::allocate()
{
    Request request;
    {
        std::lock_guard lock(s_requestMutex);
        s_pending->insert(&request);
    }
    // Called without the lock, because answer() takes the same mutex and may run inside this call.
    m_allocate(m_provider, &request);
    {
        std::lock_guard lock(s_requestMutex);
        // From here answer() can no longer find the request, so it is read below without the lock.
        s_pending->erase(&request);
    }
    if (!request.answered)
        logWarning("the surface provider did not answer an allocate request; the surface shows nothing");
    // Never null: without an answer the texture has kNoTexture as its id and ignores frames.
    return std::make_unique<PluginTexture>(request);
}

void RegisteredSurfaceProvider::answer(void* request, void* surface, int64_t textureId, uint8_t flag,
                                       MessagingSurfaceDestroyFn destroy, MessagingSurfaceUpdateFn update)
{
    (void)flag; // what the flag means is the provider's business; no use here
    std::lock_guard lock(s_requestMutex);
    // Compares addresses only, so a late pointer to a finished request is not read.
    const auto pending = s_pending->find(static_cast<Request*>(request));
    if (pending == s_pending->end()) {
        logWarning("an allocate answer for a request that is not pending was ignored");
        return;
    }
    Request& target = **pending;
    // The first answer wins; a later one changes nothing.
    if (target.answered) {
        logWarning("a second answer to one allocate request was ignored");
        return;
    }
    target.answered = true;
    target.surface = surface;
    target.textureId = textureId;
    target.destroy = destroy;
    target.update = update;
}

} // namespace localcore
